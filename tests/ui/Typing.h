#pragma once

#include "ui/widgets/DataGrid.h"

#include <QApplication>
#include <QTest>

// Makes `w` the window that receives the keys, as a click on it would.
inline bool activate(QWidget *w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w) && QApplication::activeWindow() == w;
}

// Key presses of any text, Cyrillic too, to whatever has the focus.
inline void type(const QString &text)
{
    for (QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, target, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), key, QString(c), Qt::NoModifier);
    }
}

// Opens the cell's editor by typing into it, as a user does, and leaves it
// open; the editor, or none when no editor opened.
inline QWidget *typeIntoCell(DataGrid *g, int row, int column, const QString &text)
{
    g->setFocus();
    g->setCurrentIndex(g->model()->index(row, column));
    type(text);
    QWidget *editor = QApplication::focusWidget();
    return editor && editor != g ? editor : nullptr;
}
