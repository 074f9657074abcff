#pragma once

#include <QString>

// The desktop's "open with the associated program" and its mail program,
// without waiting for them.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // False when no program took the file.
    virtual bool open(const QString &path) = 0;
    // A new message with `attachment` in the user's mail program; false when
    // none could be started.
    virtual bool mail(const QString &subject, const QString &attachment) = 0;
};

class SystemDesktop : public Desktop
{
public:
    bool open(const QString &path) override;
    bool mail(const QString &subject, const QString &attachment) override;
};
