#pragma once

#include "widgets/Desktop.h"

#include <QStringList>

// Keeps the files the windows asked the desktop to open; `refuse` plays a
// desktop with no program for them.
class RecordingDesktop : public Desktop
{
public:
    QStringList opened;
    bool refuse = false;
    bool open(const QString &path) override
    {
        opened << path;
        return !refuse;
    }
};
