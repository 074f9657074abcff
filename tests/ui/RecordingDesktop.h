#pragma once

#include "widgets/Desktop.h"

#include <QStringList>

// Keeps the files the windows asked the desktop to open.
class RecordingDesktop : public Desktop
{
public:
    QStringList opened;
    void open(const QString &path) override { opened << path; }
};
