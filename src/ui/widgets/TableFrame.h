#pragma once

#include "Ribbon.h"
#include "WindowItems.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class DataGrid;
class FindDialog;
class Prompter;
class QAction;
class QStatusBar;
class QVBoxLayout;
class QWidget;
class SettingsStore;
class StatusLine;
class Table;

// What every table window is made of: the commands built from its tables of
// items, its grids with their width memory and error box, the status line,
// the find dialog, and the one runner through which every command first
// posts what is being typed into the window's tables, in any window. A
// window holds one and declares its items and its own commands only.
class TableFrame
{
public:
    TableFrame(QWidget *window, Prompter &prompter, SettingsStore &store);
    // Keeps the grids' widths; a window's grids still exist while its
    // members go.
    ~TableFrame();
    TableFrame(const TableFrame &) = delete;
    TableFrame &operator=(const TableFrame &) = delete;

    WindowItems &items() { return m_items; }
    // The window's body: a column that starts with the ribbon; on a main
    // window it is the central widget, else the window's own layout.
    struct Body
    {
        QWidget *widget;
        QVBoxLayout *layout;
        Ribbon *ribbon;
    };
    Body body(const QString &ribbonCaption, Ribbon::Kind kind = Ribbon::Kind::Full);
    // A grid of the window: its widths are restored now and kept when the
    // window goes, a value its table refuses is shown in the error box, and
    // its table's text counts for every command.
    DataGrid *addGrid(DataGrid *grid);
    // The status line in `bar`, following `table`'s counts.
    StatusLine *addStatus(QStatusBar *bar, const Table &table);
    void refreshStatus();
    QString statusText(int panel) const;
    QAction *action(const QString &objectName) const;

    // Posts what is typed into the window's tables, in this window or any
    // other; false, with the error box shown, when a table refuses the line.
    bool commitPending();
    // Runs a command; with Commit it posts the typed text first. A failure
    // reaches the user as the error box.
    void run(const std::function<void()> &command, WindowItem::Typed typed);
    // "Отменить" and "Вернуть" (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z) over the
    // history of the table whose grid the user works in (the last focused
    // one of the window's grids), enabled while there is a step to take,
    // their hints naming it. While a line is being typed, "Отменить" gives
    // the typing up first.
    struct History
    {
        QAction *undo;
        QAction *redo;
    };
    History addHistory();
    // The grid whose table "Отменить" goes back in.
    DataGrid *historyGrid() const;

    // The find dialog of the window, over `grid`.
    void showFind(DataGrid *grid);
    FindDialog *findDialog() const { return m_find; }

private:
    void updateHistory();
    void watchHistory(Table &t);

    QWidget *m_window;
    Prompter &m_prompter;
    SettingsStore &m_store;
    WindowItems m_items;
    QList<QPointer<DataGrid>> m_grids;
    StatusLine *m_status = nullptr;
    const Table *m_statusTable = nullptr;
    FindDialog *m_find = nullptr;
    History m_history = {nullptr, nullptr};
    QPointer<DataGrid> m_lastGrid;
    QList<const Table *> m_watched;
    // ends the connections to the shared tables with the frame, not later
    // with the window's QObject
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};
