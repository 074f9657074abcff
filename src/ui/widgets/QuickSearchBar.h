#pragma once

#include <QFrame>
#include <QPointer>

class QAbstractItemView;
class QLineEdit;
class QToolButton;

// The search bar at the foot of a grid: typing finds the text in the cells
// (letter case ignored, from the current cell on, wrapping at the end);
// "&Дальше" and "&Назад" move to the next and the previous match.
class QuickSearchBar : public QFrame
{
    Q_OBJECT

public:
    explicit QuickSearchBar(QAbstractItemView *grid, QWidget *parent = nullptr);
    void open(); // show and take the keyboard
    bool find(bool forward, bool includeCurrent);
    QLineEdit *field() const { return m_edit; }

private:
    QPointer<QAbstractItemView> m_grid;
    QLineEdit *m_edit;
};
