/*
 * Holds the parts every table window shares and ties them together. Each item the window declares
 * is wired to run(). With Commit, run() first posts unposted edits of every table shown in the
 * window's grids, through the prompter. It stops when that fails. Grids register through
 * addGrid(), which restores their widths, routes refused values to the error box and hooks their
 * tables' history. addHistory() builds undo and redo over the grid that last had focus. It keeps
 * their enabled state and hints current through connections owned by m_context.
 */
#include "TableFrame.h"

#include "DataGrid.h"
#include "FindDialog.h"
#include "Prompter.h"
#include "StatusLine.h"
#include "TableModel.h"
#include "core/data/Table.h"

#include <QAction>
#include <QApplication>
#include <QUndoStack>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>

TableFrame::TableFrame(QWidget *window, Prompter &prompter, SettingsStore &store)
    : m_window(window), m_prompter(prompter), m_store(store),
      m_items(window, [this](const std::function<void()> &command, WindowItem::Typed typed) { run(command, typed); })
{
}

TableFrame::~TableFrame()
{
    // Saving goes through the prompter like any command. QPointer skips grids already destroyed.
    m_prompter.run(m_window, [this] {
        for (const QPointer<DataGrid> &g : m_grids) {
            if (g)
                g->saveWidths(m_store);
        }
    });
}

TableFrame::Body TableFrame::body(const QString &ribbonCaption, Ribbon::Kind kind)
{
    auto *main = qobject_cast<QMainWindow *>(m_window);
    // A QMainWindow gets a new central widget for the column. Any other window receives the layout
    // directly.
    QWidget *widget = main ? new QWidget(m_window) : m_window;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *ribbon = new Ribbon(ribbonCaption, widget, kind);
    layout->addWidget(ribbon);
    if (main)
        main->setCentralWidget(widget);
    return {widget, layout, ribbon};
}

DataGrid *TableFrame::addGrid(DataGrid *grid)
{
    m_grids << grid;
    // Refusals caught in TableModel::setData arrive here as the table's message. The window is the
    // context, so the connection ends with it.
    QObject::connect(grid->tableModel(), &TableModel::editFailed, m_window,
                     [this](const QString &message) { m_prompter.error(m_window, message); });
    m_prompter.run(m_window, [this, grid] { grid->restoreWidths(m_store); });
    // watchHistory does nothing until addHistory has run; addHistory later catches up the grids
    // added before it.
    watchHistory(grid->tableModel()->table());
    updateHistory();
    return grid;
}

StatusLine *TableFrame::addStatus(QStatusBar *bar, const Table &table)
{
    m_status = new StatusLine(bar);
    m_statusTable = &table;
    // the counts follow the table whatever changed it
    const auto refresh = [this] { refreshStatus(); };
    // All six signals lead to the same refresh. The window is the context, so they end when it is
    // destroyed.
    for (auto signal : {&Table::currentChanged, &Table::reset, &Table::stateChanged})
        QObject::connect(&table, signal, m_window, refresh);
    for (auto signal : {&Table::rowInserted, &Table::rowRemoved, &Table::rowChanged})
        QObject::connect(&table, signal, m_window, refresh);
    return m_status;
}

void TableFrame::refreshStatus()
{
    if (m_status)
        m_status->show(*m_statusTable);
}

QString TableFrame::statusText(int panel) const
{
    return m_status ? m_status->text(panel) : QString();
}

QAction *TableFrame::action(const QString &objectName) const
{
    return m_window->findChild<QAction *>(objectName);
}

bool TableFrame::commitPending()
{
    QList<Table *> tables;
    for (const QPointer<DataGrid> &g : m_grids) {
        // Several grids may show the same table; each table is posted once.
        Table *t = g ? &g->tableModel()->table() : nullptr;
        if (t && !tables.contains(t))
            tables << t;
    }
    // The prompter's result is the answer; run() skips the command when it is false.
    return m_prompter.run(m_window, [&tables] {
        for (Table *t : tables)
            t->postEdits();
    });
}

void TableFrame::run(const std::function<void()> &command, WindowItem::Typed typed)
{
    // the wait cursor at once, whatever the command's size
    const OverrideCursor busy(Qt::WaitCursor);
    // Keep commands, such as undo and redo, skip the posting so they can act on the line still
    // being typed.
    if (typed == WindowItem::Commit && !commitPending())
        return;
    m_prompter.run(m_window, command);
}

void TableFrame::showFind(DataGrid *grid)
{
    // One dialog per window, made on first use and reattached to whichever grid asks.
    if (!m_find)
        m_find = new FindDialog(m_prompter, m_window);
    m_find->attach(grid);
    m_find->show();
    m_find->raise();
}

TableFrame::History TableFrame::addHistory()
{
    m_history.undo = m_items.add({u"actUndo", u"Отменить", nullptr, u"Отменяет последнее действие.",
                                  Icons::Undo, WindowItem::MenuOnly,
                                  [this] {
                                      DataGrid *g = historyGrid();
                                      if (!g)
                                          return;
                                      Table &t = g->tableModel()->table();
                                      // With an open editor, undo only drops the editor and
                                      // cancels the record's unposted edit. The history is not
                                      // stepped back.
                                      if (g->isEditing()) {
                                          // the typing goes, the steps stay
                                          g->discardEditor();
                                          if (t.isActive() && t.state() != Table::State::Browse)
                                              t.cancel();
                                          return;
                                      }
                                      // Otherwise it steps back once in the table's own history.
                                      t.undo();
                                  },
                                  WindowItem::Keep, QKeySequence::Undo});
    m_history.redo = m_items.add({u"actRedo", u"Вернуть", nullptr, u"Возвращает отменённое действие.",
                                  Icons::Redo, WindowItem::MenuOnly,
                                  [this] {
                                      if (DataGrid *g = historyGrid()) {
                                          // Redo first throws away any open editor's text, then
                                          // steps forward.
                                          g->discardEditor();
                                          g->tableModel()->table().redo();
                                      }
                                  },
                                  WindowItem::Keep});
    // Redo has two key sequences, so they are set here; the item passed to add() carries none.
    m_history.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // an open cell editor says nothing when it opens: the hints are made
    // anew when the pointer reaches a button
    for (QAction *a : {m_history.undo, m_history.redo})
        QObject::connect(a, &QAction::hovered, m_context.get(), [this] { updateHistory(); });
    // Grids added earlier were skipped by watchHistory, because m_history.undo was still null;
    // they are watched now.
    for (const QPointer<DataGrid> &g : m_grids) {
        if (g)
            watchHistory(g->tableModel()->table());
    }
    // Follows the grid that holds focus or contains the focused widget. Focus moving to a grid
    // whose table has no history leaves m_lastGrid as it was, so undo keeps its target.
    QObject::connect(qApp, &QApplication::focusChanged, m_context.get(), [this](QWidget *, QWidget *now) {
        for (const QPointer<DataGrid> &g : m_grids) {
            if (g && now && (g == now || g->isAncestorOf(now)) && g->tableModel()->table().history()) {
                if (m_lastGrid != g) {
                    m_lastGrid = g;
                    updateHistory();
                }
                return;
            }
        }
    });
    updateHistory();
    return m_history;
}

void TableFrame::watchHistory(Table &t)
{
    // Nothing is hooked before addHistory or for a table without a history. Each table is hooked
    // once, since several grids can share it.
    if (!m_history.undo || !t.history() || m_watched.contains(&t))
        return;
    m_watched << &t;
    const auto update = [this] { updateHistory(); };
    // Every connection uses m_context, so it ends with the frame even where the table outlives it.
    QObject::connect(t.history(), &QUndoStack::indexChanged, m_context.get(), update);
    QObject::connect(t.history(), &QUndoStack::canUndoChanged, m_context.get(), update);
    QObject::connect(t.history(), &QUndoStack::canRedoChanged, m_context.get(), update);
    for (auto signal : {&Table::stateChanged, &Table::reset})
        QObject::connect(&t, signal, m_context.get(), update);
    QObject::connect(&t, &Table::activeChanged, m_context.get(), update);
    QObject::connect(&t, &Table::rowChanged, m_context.get(), update);
}

DataGrid *TableFrame::historyGrid() const
{
    // m_lastGrid is a QPointer, so a destroyed grid falls through to the first grid whose table
    // has a history.
    if (m_lastGrid)
        return m_lastGrid;
    for (const QPointer<DataGrid> &g : m_grids) {
        if (g && g->tableModel()->table().history())
            return g;
    }
    return nullptr;
}

void TableFrame::updateHistory()
{
    if (!m_history.undo)
        return;
    DataGrid *g = historyGrid();
    const Table *t = g ? &g->tableModel()->table() : nullptr;
    const QUndoStack *h = t ? t->history() : nullptr;
    const bool editing = g && g->isEditing();
    // A line that has left Browse state with changes not yet posted counts as typing.
    const bool typing = t && t->isActive() && t->state() != Table::State::Browse && t->isModified();
    // An open editor enables undo even with an empty history, because undo then discards the
    // editor.
    const bool canUndo = editing || (t && t->canUndo());
    const bool canRedo = t && t->canRedo();
    m_history.undo->setEnabled(canUndo);
    m_history.redo->setEnabled(canRedo);
    // The hint is chosen in this order: an open editor, then an unposted line, then the history's
    // own step text. For example, with no editor, a Browse table and a step named "X" on top, the
    // hint reads "Отменить: X".
    const QString undoStep = editing ? QStringLiteral("Ввод в ячейке")
                             : typing ? QStringLiteral("Изменение строки")
                             : (canUndo ? h->undoText() : QString());
    Ribbon::setHint(m_history.undo, undoStep.isEmpty() ? QStringLiteral("Отменить") : QStringLiteral("Отменить: ") + undoStep,
                    m_history.undo->property("hintText").toString());
    Ribbon::setHint(m_history.redo,
                    canRedo ? QStringLiteral("Вернуть: ") + h->redoText() : QStringLiteral("Вернуть"),
                    m_history.redo->property("hintText").toString());
}
