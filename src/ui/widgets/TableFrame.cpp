#include "TableFrame.h"

#include "DataGrid.h"
#include "FindDialog.h"
#include "Prompter.h"
#include "StatusLine.h"
#include "TableModel.h"
#include "core/data/Table.h"

#include <QAction>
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
    QObject::connect(grid->tableModel(), &TableModel::editFailed, m_window,
                     [this](const QString &message) { m_prompter.error(m_window, message); });
    m_prompter.run(m_window, [this, grid] { grid->restoreWidths(m_store); });
    return grid;
}

StatusLine *TableFrame::addStatus(QStatusBar *bar, const Table &table)
{
    m_status = new StatusLine(bar);
    m_statusTable = &table;
    // the counts follow the table whatever changed it
    const auto refresh = [this] { refreshStatus(); };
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
        Table *t = g ? &g->tableModel()->table() : nullptr;
        if (t && !tables.contains(t))
            tables << t;
    }
    return m_prompter.run(m_window, [&tables] {
        for (Table *t : tables)
            t->postEdits();
    });
}

void TableFrame::run(const std::function<void()> &command, WindowItem::Typed typed)
{
    // the wait cursor at once, whatever the command's size
    const OverrideCursor busy(Qt::WaitCursor);
    if (typed == WindowItem::Commit && !commitPending())
        return;
    m_prompter.run(m_window, command);
}

void TableFrame::showFind(DataGrid *grid)
{
    if (!m_find)
        m_find = new FindDialog(m_prompter, m_window);
    m_find->attach(grid);
    m_find->show();
    m_find->raise();
}
