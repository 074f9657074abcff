/*
 * Builds the block window's "Файл" ribbon tab (export, buffer, navigation with sorting, movement)
 * and then the quick-access bar, adding each group in the order it appears on screen. Every item
 * registers with m_frame.items(), which later lets action() find it by object name. Handlers act
 * on the block table CDBl. Cut, copy and paste share the buffer m_kept.
 */
#include "TBlockFrm.h"

#include "core/base/BaseCommands.h"
#include "core/session/unDm.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The block window's ribbon and quick-access bar, built from tables of items
// in the order the user sees them.

void TBlockFrm::buildRibbon()
{
    // Lambdas capturing &t capture the table object itself, not this local reference, so they stay
    // valid after the function returns.
    Table &t = *m_dm.CDBl;
    const int tab = m_ribbon->addTab(u"Файл"_s);
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Перенос в спецификацию"_s), {
        {u"actExport", u"Экспорт", u"Экспорт", u"блока перед текущей записью", QStyle::SP_ArrowLeft, WindowItem::Large,
         [this] { exportBlock(); }},
    });
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Буфер"_s), {
        {u"actPaste", u"Вставить", u"Вставить", u"строку из буфера блока", Icons::Paste, WindowItem::Large,
         [this, &t] { BlockCommands::pasteLine(t, m_kept); }},
        {u"actCut", u"Вырезать", u"Вырезать", u"строку в буфер блока", Icons::Cut, WindowItem::Small,
         [this, &t] { BlockCommands::cutLine(t, m_kept); }},
        {u"actCopy", u"Копировать", u"Копировать", u"строку в буфер блока", Icons::Copy, WindowItem::Small,
         [this, &t] { BlockCommands::copyLine(t, m_kept); }},
    });
    RibbonGroup *g = m_ribbon->addGroup(tab, u"Навигация"_s);
    m_frame.items().addTo(g, {
        {u"actAdd", u"Добавить", u"Добавить", u"запись в конец блока", QStyle::SP_FileIcon, WindowItem::Large,
         [&t] { BaseCommands::add(t); }},
        {u"actInsert", u"Вставить", u"Вставить", u"новую запись перед текущей", QStyle::SP_FileDialogNewFolder,
         WindowItem::Large, [&t] { t.insert(); }},
        {u"actDelete", u"Удалить", u"Удалить", u"текущую запись", Icons::Delete, WindowItem::Large, [&t] {
             // Delete does nothing on an empty block.
             if (!t.isEmpty())
                 t.remove();
         }},
        {u"actShowSearch", u"Показать", u"Показать панель быстрого поиска", nullptr,
         QStyle::SP_FileDialogDetailedView, WindowItem::Small, [this] { m_quickSearch->open(); }, WindowItem::Keep},
        {u"actFirst", nullptr, u"на первую запись", nullptr, QStyle::SP_MediaSkipBackward, WindowItem::Small,
         [&t] { t.first(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {u"actLast", nullptr, u"на последнюю запись", nullptr, QStyle::SP_MediaSkipForward, WindowItem::Small,
         [&t] { t.last(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_End)},
        {u"actFind", u"Поиск", u"Расширенный", u"поиск", QStyle::SP_FileDialogContentsView, WindowItem::Large,
         [this] { m_frame.showFind(m_grid); }, WindowItem::Commit, QKeySequence::Find},
    });
    // The sort item is added by itself because its button is kept in m_sortButton. A plain click
    // sorts by Name.
    m_sortButton = g->addLarge(m_frame.items().add({u"actSort", u"Сортировка", u"Сортировка", u"по наименованию",
                                            QStyle::SP_ToolBarVerticalExtensionButton, WindowItem::Large,
                                            [&t] { t.setSortField(u"Name"_s); }}));
    // Must follow the line above: buildSortMenu attaches its menu to m_sortButton.
    buildSortMenu();
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Перемещение"_s), {
        {u"actMoveUp", nullptr, u"Перемещение", u"записи на одну позицию выше", QStyle::SP_ArrowUp,
         WindowItem::Small, [&t] { BaseCommands::moveUp(t); }},
        {u"actMoveDown", nullptr, u"Перемещение", u"записи на одну позицию ниже", QStyle::SP_ArrowDown,
         WindowItem::Small, [&t] { BaseCommands::moveDown(t); }},
    });
    buildQuickAccess();
}

void TBlockFrm::buildSortMenu()
{
    Table &t = *m_dm.CDBl;
    // Each pair is a menu caption and the field it sorts by. Name is reachable both from the
    // button click and from the menu.
    m_frame.items().addSortMenu(m_sortButton,
                        {
                            {u"\"Наименование\"", u"Name"},
                            {u"\"Тип\" ", u"Tip"},
                            {u"\"Код оборудования\"", u"Cod"},
                            {u"\"Завод изготовитель\"", u"Zavod"},
                            {u"\"Ед. Измерения\"", u"EdIzm"},
                            {u"\"Кол-во\"", u"Kolvo"},
                            {u"\"Масса\"", u"MassaEd"},
                            {u"\"Примечание\"", u"Prim"},
                        },
                        [&t](const QString &field) { t.setSortField(field); });
}

void TBlockFrm::buildQuickAccess()
{
    // Undo and redo come first in the quick-access bar, in that order.
    const TableFrame::History history = m_frame.addHistory();
    m_ribbon->addQuickAccess(history.undo);
    m_ribbon->addQuickAccess(history.redo);
    // Exit is MenuOnly and closes the window through the usual close question.
    m_ribbon->addQuickAccess(m_frame.items().add({u"actExit", nullptr, u"Выход", nullptr, Icons::Exit,
                                          WindowItem::MenuOnly, [this] { close(); }, WindowItem::Keep}));
    m_ribbon->applicationButton()->setToolTip(u"Выход"_s);
    // action() finds the item by object name, so this must come after the item is added.
    m_ribbon->applicationMenu()->addAction(action(u"actExit"_s));
}
