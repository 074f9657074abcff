/*
 * Collects the visible guarded windows under a root and runs a window's own close through the
 * ask-then-give-up sequence.
 */
#include "CloseGuard.h"

#include <QCloseEvent>
#include <QWidget>

#include <utility>

QList<CloseGuard *> CloseGuard::below(const QObject &root)
{
    QList<CloseGuard *> guards;
    for (QWidget *w : root.findChildren<QWidget *>()) {
        if (!w->isWindow() || !w->isVisible())
            continue;
        if (auto *g = dynamic_cast<CloseGuard *>(w))
            guards << g;
    }
    return guards;
}

void CloseGuard::closeAsked(QCloseEvent *event)
{
    // std::exchange reads and clears the program-end agreement, so that agreement covers this one
    // close only.
    if (!std::exchange(m_agreed, false)) {
        if (!askToClose()) {
            event->ignore();
            return;
        }
        closeAgreed();
        m_agreed = false;
    }
    event->accept();
}
