#include "unVedaz.h"

#include "data/unDm.h"
#include "document/Grouping.h"
#include "document/LineCommands.h"
#include "widgets/DataGrid.h"
#include "widgets/FindDialog.h"
#include "widgets/Prompter.h"
#include "widgets/QuickSearchBar.h"
#include "widgets/TableModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The line commands, sorting, grouping, navigation and search of the main
// window: each handler calls one operation on the document table.

void TVedazFr::connectEditing()
{
    Table &t = *m_dm.CDSVedaz;
    auto bind = [this](const QString &name, std::function<void()> command) {
        QAction *a = action(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, command] { m_prompter.run(this, command); });
    };
    bind(u"actCopy"_s, [this, &t] { LineCommands::copy(t, m_buffer); });
    bind(u"actCut"_s, [this, &t] { LineCommands::cut(t, m_buffer); });
    bind(u"actPaste"_s, [this, &t] { LineCommands::paste(t, m_buffer); });
    bind(u"actAdd"_s, [&t] { LineCommands::add(t); });
    bind(u"actInsert"_s, [&t] { LineCommands::insert(t); });
    bind(u"actDelete"_s, [&t] { LineCommands::remove(t); });
    bind(u"actMoveDown"_s, [this, &t] { LineCommands::moveDown(t, m_buffer); });
    bind(u"actMoveUp"_s, [this, &t] { LineCommands::moveUp(t, m_buffer); });
    bind(u"actUndo"_s, [this, &t] {
        // what is still being typed in a cell goes too
        DBGrid1->discardEditor();
        LineCommands::cancelEdit(t);
    });
    bind(u"actFirst"_s, [&t] { t.first(); });
    bind(u"actLast"_s, [&t] { t.last(); });
    bind(u"actShowSearch"_s, [this] { m_quickSearch->open(); });
    bind(u"actFind"_s, [this] {
        if (!m_find)
            m_find = new FindDialog(m_prompter, this);
        m_find->attach(DBGrid1);
        m_find->show();
        m_find->raise();
    });

    // Sorting: the button sorts by the name, its menu by any column.
    bind(u"actSort"_s, [this] { sortBy(u"Name"_s); });
    auto *sortMenu = new QMenu(m_sortButton);
    sortMenu->setObjectName(u"SortMenu"_s);
    const struct { const char16_t *title; const char16_t *column; } columns[9] = {
        {u"\"№\" ", u"Nrec"}, {u"\"Наименование\"", u"Name"}, {u"\"Тип\" ", u"Tip"},
        {u"\"Код оборудования\"", u"Cod"}, {u"\"Завод изготовитель\"", u"Zavod"}, {u"\"Ед. Измерения\"", u"EdIzm"},
        {u"\"Кол-во\"", u"Kolvo"}, {u"\"Масса\"", u"MassaEd"}, {u"\"Примечание\"", u"Prim"}};
    for (int i = 0; i < 9; ++i) {
        QAction *a = sortMenu->addAction(u"Сортировка по полю "_s + QStringView(columns[i].title).toString());
        a->setObjectName(u"actSortBy%1"_s.arg(i));
        const QString column = QStringView(columns[i].column).toString();
        connect(a, &QAction::triggered, this, [this, column] { sortBy(column); });
    }
    m_sortButton->setMenu(sortMenu);
    m_sortButton->setPopupMode(QToolButton::MenuButtonPopup);

    // Grouping.
    FiltEdit = findChild<QLineEdit *>(u"FiltEdit"_s);
    FiltEdit->setEnabled(true);
    connect(FiltEdit, &QLineEdit::textChanged, this, &TVedazFr::applyGrouping);
    connect(DBGrid1, &DataGrid::cellClicked, this, &TVedazFr::chooseGroupingColumn);
    bind(u"actGroup"_s, [this, &t] { Grouping::regroup(t, filtr, FiltEdit->text()); });
    bind(u"actUngroup"_s, [&t] { Grouping::lift(t); });
}

void TVedazFr::sortBy(const QString &column)
{
    m_prompter.run(this, [this, &column] { m_dm.CDSVedaz->setSortField(column); });
}

void TVedazFr::chooseGroupingColumn(int row, int column)
{
    const TableModel *m = DBGrid1->tableModel();
    const QSignalBlocker quiet(FiltEdit);
    FiltEdit->setText(m->index(row, column).data().toString());
    filtr = m->table().fields().at(m->fieldOf(column)).name;
}

void TVedazFr::applyGrouping()
{
    m_prompter.run(this, [this] { Grouping::apply(*m_dm.CDSVedaz, filtr, FiltEdit->text()); });
}
