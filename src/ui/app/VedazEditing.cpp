/*
 * Connects the main window's sorting, grouping and search to the document table. A click on a grid
 * cell copies that cell's text into the grouping field and picks its column's field. Typing in the
 * field then regroups the table by that field and text. Find and find-next share the frame's one
 * find dialog.
 */
#include "unVedaz.h"

#include "core/session/unDm.h"
#include "core/document/Grouping.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/FindDialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Sorting, grouping and search of the main window: each handler calls one
// operation on the document table.

void TVedazFr::connectEditing()
{
    // Sorting: the button sorts by the name, its menu by any column.
    m_frame.items().addSortMenu(m_sortButton,
                        {{u"\"№\" ", u"Nrec"}, {u"\"Наименование\"", u"Name"}, {u"\"Тип\" ", u"Tip"},
                         {u"\"Код оборудования\"", u"Cod"}, {u"\"Завод изготовитель\"", u"Zavod"},
                         {u"\"Ед. Измерения\"", u"EdIzm"}, {u"\"Кол-во\"", u"Kolvo"}, {u"\"Масса\"", u"MassaEd"},
                         {u"\"Примечание\"", u"Prim"}},
                        [this](const QString &column) { sortBy(column); });

    // Each change of the text regroups at once; FiltEdit and m_sortButton are created by
    // buildFileTab, so this must run after the ribbon is built.
    connect(FiltEdit, &QLineEdit::textChanged, this, &TVedazFr::applyGrouping);
    connect(DBGrid1, &DataGrid::cellClicked, this, &TVedazFr::chooseGroupingColumn);
}

void TVedazFr::sortBy(const QString &column)
{
    m_dm.CDSVedaz->setSortField(column);
}

void TVedazFr::showFind()
{
    m_frame.showFind(DBGrid1);
}

void TVedazFr::findNext()
{
    // An open dialog is pointed at this grid again before it searches; when there is none yet, the
    // first press opens it.
    if (FindDialog *find = m_frame.findDialog()) {
        find->attach(DBGrid1);
        find->findNext();
    } else {
        showFind();
    }
}

void TVedazFr::chooseGroupingColumn(int row, int column)
{
    const TableModel *m = DBGrid1->tableModel();
    // Blocked so that setting the text does not regroup: the click only chooses the column and the
    // value, and the next edit applies them.
    const QSignalBlocker quiet(FiltEdit);
    FiltEdit->setText(m->index(row, column).data().toString());
    filtr = m->table().fields().at(m->fieldOf(column)).name;
}

void TVedazFr::applyGrouping()
{
    m_frame.run([this] { Grouping::apply(*m_dm.CDSVedaz, filtr, FiltEdit->text()); }, WindowItem::Commit);
}
