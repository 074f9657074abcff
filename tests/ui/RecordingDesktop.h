#pragma once

#include "ui/widgets/Desktop.h"

#include <QStringList>

// Keeps the files the windows asked the desktop to open or to mail; `refuse`
// plays a desktop with no program for them.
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
    struct Mail
    {
        QString subject;
        QString attachment;
    };
    QList<Mail> mailed;
    bool mail(const QString &subject, const QString &attachment) override
    {
        mailed.append({subject, attachment});
        return !refuse;
    }
};
