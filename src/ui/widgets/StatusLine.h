#pragma once

#include <QObject>

class QLabel;
class QStatusBar;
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
    QString text(int panel) const;

private:
    QLabel *m_panels[4] = {};
};
