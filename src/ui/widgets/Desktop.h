#pragma once

#include <QString>

// The desktop's "open with the associated program", without waiting for it.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // False when no program took the file.
    virtual bool open(const QString &path) = 0;
};

class SystemDesktop : public Desktop
{
public:
    bool open(const QString &path) override;
};
