#include "CloseGuard.h"

#include <QWidget>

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
