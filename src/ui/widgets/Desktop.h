#pragma once

#include <QString>

// The desktop's "open with the associated program", without waiting for it.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual void open(const QString &path) = 0;
};

class SystemDesktop : public Desktop
{
public:
    void open(const QString &path) override;
};
