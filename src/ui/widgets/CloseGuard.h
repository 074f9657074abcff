#pragma once

#include <QList>

class QCloseEvent;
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
    // The window's own close: asks and gives up as agreed, unless the
    // program's end already did; that agreement is used up by this close.
    void closeAsked(QCloseEvent *event);
    // closeAgreed() marks the program's end as agreed for the next close.
    void markAgreed() { m_agreed = true; }
    bool isAgreed() const { return m_agreed; }

private:
    bool m_agreed = false;
};
