#pragma once

#include <QList>

class QObject;

// A window whose work the end of the program could lose. At the end every
// guard is asked before any answer is acted on, so that Cancel at the last
// question still finds everything where it was.
class CloseGuard
{
public:
    // Asks the window's questions. Saving may happen here, since it loses
    // nothing; discarding waits for closeAgreed(). False on Cancel.
    virtual bool askToClose() = 0;
    // Every guard agreed: give up what the answers gave up, and let the
    // window close later without asking again.
    virtual void closeAgreed() = 0;

    // The guards among the windows below `root`, in creation order.
    static QList<CloseGuard *> below(const QObject &root);

protected:
    ~CloseGuard() = default;
};
