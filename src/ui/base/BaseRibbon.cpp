/*
 * Fills the base window's ribbon with one "База" tab of groups for line commands, grouping by
 * blocks, navigation, moving, categories, sorting and import, then its quick-access bar and
 * application menu. Every command is a WindowItem handed to the frame's item list, which makes the
 * action and keeps it findable by object name. The commands act on the base table CDSBase or call
 * the window's own methods. The builders depend on each other's output, so buildRibbon calls them
 * in a fixed order: the sort button before its menu, and the quick-access bar before the
 * application menu.
 */
#include "Un_Base.h"

#include "ui/app/unVedaz.h"
#include "core/base/BaseCommands.h"
#include "core/session/unDm.h"
#include "core/document/Grouping.h"
#include "ui/import/ImpUn.h"
#include "ui/templates/TBlockFrm.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The base window's ribbon, quick-access bar and application menu, built
// from tables of items in the order the user sees them.

void TUn_BaseFrm::buildRibbon()
{
    // Every lambda below captures this reference, so all the ribbon's table commands act on the
    // base table and never on the specification.
    Table &t = *m_dm.CDSBase;
    const int tab = m_ribbon->addTab(u"База"_s);
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"База"_s), {
        {u"actTransfer", u"Перенос", u"Перенос", u"отмеченных записей в конец спецификации", QStyle::SP_ArrowRight,
         WindowItem::Large, [this] { transfer(); }},
        {u"actMarkAll", u"Отметить Все", nullptr, nullptr, QStyle::SP_DialogApplyButton, WindowItem::Small,
         [&t] { BaseCommands::setMarks(t, true); }},
        {u"actUnmarkAll", u"Снять метку со всех", nullptr, nullptr, QStyle::SP_DialogResetButton, WindowItem::Small,
         [&t] { BaseCommands::setMarks(t, false); }},
        {u"actShowSearch", u"Показать", u"Показать панель быстрого поиска", nullptr,
         QStyle::SP_FileDialogDetailedView, WindowItem::Small, [this] { m_quickSearch->open(); }, WindowItem::Keep},
        {u"actAdd", u"Добавить", u"Добавить", u"запись в конец базы", QStyle::SP_FileIcon, WindowItem::Large,
         [this, &t] {
             // After an add or an insert, focus moves to the new line's first text cell so that
             // typing can start at once.
             BaseCommands::add(t);
             DBGrid2->focusFirstTextCell();
         }},
        {u"actInsert", u"Вставить", u"Вставить", u"Вставить запись в указанную позицию",
         QStyle::SP_FileDialogNewFolder, WindowItem::Large, [this, &t] {
             BaseCommands::insert(t);
             DBGrid2->focusFirstTextCell();
         }},
        {u"actDelete", u"Удалить", u"Удалить", u"отмеченные записи", Icons::Delete, WindowItem::Large,
         [this] { deleteMarked(); }},
    });

    // FiltEdit is created here. The constructor connects to its textChanged only after buildRibbon
    // has returned, so that connect must keep coming after this call.
    RibbonGroup *g = m_ribbon->addGroup(tab, u"Блоки"_s);
    FiltEdit = new QLineEdit;
    FiltEdit->setObjectName(u"FiltEdit"_s);
    FiltEdit->setFixedWidth(120);
    g->addWidget(FiltEdit);
    // The grouping uses filtr, the field of the cell clicked last, together with the text in
    // FiltEdit. With no click yet, filtr is whatever it held before.
    m_frame.items().addTo(g, {
        {u"actGroup", nullptr, u"Группировка", nullptr, QStyle::SP_FileDialogListView, WindowItem::Small,
         [this, &t] { Grouping::apply(t, filtr, FiltEdit->text()); }},
        {u"actBlocks", nullptr, u"Блоки", nullptr, QStyle::SP_DirIcon, WindowItem::Small, [this] {
             // Blocks can be cut from the base into the main window. m_main.data() is passed as it
             // stands, so it may be null once the main window is gone.
             TBlockFrm::cutInto(m_dm, m_store, m_prompter, this, m_main.data(), BlockCommands::Source::Base);
         }},
        {u"actUngroup", nullptr, u"Отмена группировки", nullptr, QStyle::SP_DialogResetButton, WindowItem::Small,
         [&t] { Grouping::lift(t); }},
    });

    // Ctrl+Home and Ctrl+End move the base table to its first and last record. The find item opens
    // the frame's find dialog on this window's grid.
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Навигация"_s), {
        {u"actFirst", nullptr, u"на первую запись", nullptr, QStyle::SP_MediaSkipBackward, WindowItem::Small,
         [&t] { t.first(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {u"actLast", nullptr, u"на последнюю запись", nullptr, QStyle::SP_MediaSkipForward, WindowItem::Small,
         [&t] { t.last(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_End)},
        {u"actFind", u"Поиск", u"Расширенный", u"поиск", QStyle::SP_FileDialogContentsView, WindowItem::Large,
         [this] { m_frame.showFind(DBGrid2); }, WindowItem::Commit, QKeySequence::Find},
    });
    // Each move shifts the current record by one position in the table.
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Перемещение"_s), {
        {u"actMoveDown", nullptr, u"Перемещение записи на одну позицию ниже", nullptr, QStyle::SP_ArrowDown,
         WindowItem::Small, [&t] { BaseCommands::moveDown(t); }},
        {u"actMoveUp", nullptr, u"Перемещение записи на одну позицию выше", nullptr, QStyle::SP_ArrowUp,
         WindowItem::Small, [&t] { BaseCommands::moveUp(t); }},
    });
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Настройки"_s), {
        {u"actCategories", u"Категории", u"Категории", u"список категорий базы", QStyle::SP_DirOpenIcon,
         WindowItem::Large, [this] { showCategories(); }},
    });
    // g is reused: it now holds the sort group, and the block group above is already complete.
    g = m_ribbon->addGroup(tab, u"Сортировка"_s);
    // The button's own click always sorts by Name. The other columns are reached only through the
    // menu that buildSortMenu attaches to this button.
    m_sortButton = g->addLarge(m_frame.items().add({u"actSort", u"Сортировка", u"Сортировка", u"по наименованию",
                                            QStyle::SP_ToolBarVerticalExtensionButton, WindowItem::Large,
                                            [&t] { t.setSortField(u"Name"_s); }}));
    // This call reads m_sortButton, so it must stay after the assignment above.
    buildSortMenu();
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Импорт"_s), {
        {u"actImport", u"Импорт из файлов", nullptr, nullptr, QStyle::SP_ArrowLeft, WindowItem::Large,
         [this] { TImpFrm::showModal(m_dm, m_store, m_prompter, this); }},
    });
    // The application menu looks up actUndo and actRedo by name. Those come from the history that
    // buildQuickAccess adds, so the quick-access bar must be built first.
    buildQuickAccess();
    buildApplicationMenu();
}

void TUn_BaseFrm::buildSortMenu()
{
    Table &t = *m_dm.CDSBase;
    // Each pair maps a menu caption to a table field name. The chosen field goes straight to
    // setSortField, just as the button's own Name sort does.
    m_frame.items().addSortMenu(m_sortButton,
                        {
                            {u" \"Категория\"", u"Kategoria"},
                            {u"\"Наименование\"", u"Name"},
                            {u"\"Тип\"", u"Tip"},
                            {u"\"Код оборудования\"", u"Cod"},
                            {u"\"Завод изготовитель\"", u"Zavod"},
                            {u"\"Ед. измерения\"", u"EdIzm"},
                            {u"\"Кол-во\"", u"Kolvo"},
                            {u"\"Масса\"", u"MassaEd"},
                            {u"\"Примечания\"", u"Prim"},
                        },
                        [&t](const QString &field) { t.setSortField(field); });
}

void TUn_BaseFrm::buildQuickAccess()
{
    // Quick save is bound to the platform's Save shortcut. The menu's actSave below calls the same
    // quickSave, but with no shortcut.
    m_ribbon->addQuickAccess(m_frame.items().add({u"actQuickSave", nullptr, u"Быстрое сохранение", nullptr,
                                                  QStyle::SP_DialogSaveButton, WindowItem::MenuOnly,
                                                  [this] { quickSave(); }, WindowItem::Commit, QKeySequence::Save}));
    // addHistory yields the undo and redo actions. They are placed on the bar here and fetched
    // again by name for the application menu.
    const TableFrame::History history = m_frame.addHistory();
    m_ribbon->addQuickAccess(history.undo);
    m_ribbon->addQuickAccess(history.redo);
    // Exit calls close(), which goes through closeEvent, so the usual commit and leave of the base
    // session still happen.
    const QList<WindowItem> items = {
        {u"actExit", nullptr, u"Выход", nullptr, Icons::Exit, WindowItem::MenuOnly,
         [this] { close(); }, WindowItem::Keep},
    };
    for (const WindowItem &item : items)
        m_ribbon->addQuickAccess(m_frame.items().add(item));
}

void TUn_BaseFrm::buildApplicationMenu()
{
    QMenu *menu = m_ribbon->applicationMenu();
    // Import here opens the same modal import dialog as the ribbon's import item, and Save as gets
    // Ctrl+Shift+S.
    const QList<WindowItem> items = {
        {u"actImportMenu", u"&Импорт", u"Импорт из файлов", nullptr, QStyle::SP_ArrowLeft, WindowItem::MenuOnly,
         [this] { TImpFrm::showModal(m_dm, m_store, m_prompter, this); }},
        {u"actSave", u"&Сохранить", nullptr, nullptr, QStyle::SP_DialogSaveButton, WindowItem::MenuOnly,
         [this] { quickSave(); }},
        {u"actSaveAs", u"Сохранить как", nullptr, nullptr, QStyle::SP_DialogSaveButton, WindowItem::MenuOnly,
         [this] { saveAs(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    };
    for (const WindowItem &item : items)
        menu->addAction(m_frame.items().add(item));
    menu->addSeparator();
    // These lookups rely on the history made in buildQuickAccess; without it they would find
    // nothing.
    menu->addAction(m_frame.action(u"actUndo"_s));
    menu->addAction(m_frame.action(u"actRedo"_s));
    menu->addSeparator();
    // This item has its own object name, separate from the bar's actExit, so the two do not
    // collide in the frame's item list; both close the window.
    menu->addAction(m_frame.items().add({u"actExitMenu", u"Выход", nullptr, nullptr, QStyle::SP_DialogCloseButton,
                                 WindowItem::MenuOnly, [this] { close(); }, WindowItem::Keep}));
}
