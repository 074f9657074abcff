#pragma once

#include <QObject>
#include <functional>

class QLabel;
class QStatusBar;
class QTimer;
class Table;

// The four panels of a table window's status bar: "Запись № " with the
// current line's ordinal, "Всего записей:" with the shown lines,
// "Изменений:" with the change count, and a clock.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    explicit StatusLine(QStatusBar *bar);
    // The counts of the table; a closed table leaves them as they are.
    void show(const Table &table);
    // A panel "Отмечено:" with the count of marked lines, for the windows
    // whose commands act on marks; counted once a burst of changes is over,
    // so a batch is not counted line by line.
    void countMarks(std::function<int()> count);
    QString text(int panel) const;

private:
    QStatusBar *m_bar;
    QLabel *m_panels[4] = {};
    QLabel *m_marked = nullptr;
    QTimer *m_markTimer = nullptr;
    std::function<int()> m_countMarks;
};
