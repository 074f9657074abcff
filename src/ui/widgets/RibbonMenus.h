#pragma once

#include <QAction>
#include <QMenu>
#include <QToolButton>

// The menu a ribbon button opens: its own, or its action's.
inline QMenu *menuOf(const QToolButton *b)
{
    if (b->menu())
        return b->menu();
    return b->defaultAction() ? b->defaultAction()->menu<QMenu *>() : nullptr;
}
