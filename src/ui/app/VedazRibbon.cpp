/*
 * Builds the main window's commands: the three ribbon tabs, the quick-access bar, the application
 * menu and the grid's line menu. Each command is described as a WindowItem row and registered with
 * the frame's item list, which returns the QAction that is placed on the ribbon or in a menu. The
 * line menu and the application menu look registered actions up again by name. Most line commands
 * act on the document table through LineCommands, and cut, copy, paste and the moves share
 * m_buffer.
 */
#include "unVedaz.h"

#include "ui/base/Un_Base.h"
#include "core/session/unDm.h"
#include "core/document/Grouping.h"
#include "ui/import/ImportDialogs.h"
#include "core/shell/Styles.h"
#include "ui/templates/TBlockFrm.h"
#include "ui/templates/TShabl.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The ribbon, the quick-access bar and the application menu of the main
// window, built from tables of items in the order the user sees them.

namespace {

// Turns an optional UTF-16 literal into a QString; a null pointer gives an empty string and is
// never read.
QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

void TVedazFr::buildRibbon()
{
    // The tabs are added in the order shown. The file and export tabs keep their index for their
    // builders, while the settings page reaches its tab through SettingsTab.
    const int file = m_ribbon->addTab(u"Файл"_s);
    const int exportTab = m_ribbon->addTab(u"Экспорт"_s);
    m_ribbon->addTab(u"Настройка"_s);
    buildFileTab(file);
    buildExportTab(exportTab);
    buildSettingsPage();
    buildQuickAccess();
    // Runs after buildExportTab because its export submenu takes m_exportActions, which that tab
    // fills.
    buildApplicationMenu();
    buildLineMenu();
}

// The three clipboard commands of the file tab's clipboard group; the line menu finds them again
// by the names actPaste, actCut and actCopy.
QList<WindowItem> TVedazFr::lineItems()
{
    Table &t = *m_dm.CDSVedaz;
    return {
        {u"actPaste", u"Вставить", u"из буфера обмена", nullptr, Icons::Paste, WindowItem::Large,
         [this, &t] { LineCommands::paste(t, m_buffer); }},
        {u"actCut", u"Вырезать", nullptr, nullptr, Icons::Cut, WindowItem::Small,
         [this, &t] { LineCommands::cut(t, m_buffer); }},
        {u"actCopy", u"Копировать", nullptr, nullptr, Icons::Copy, WindowItem::Small,
         [this, &t] { LineCommands::copy(t, m_buffer); }},
    };
}

void TVedazFr::buildFileTab(int tab)
{
    Table &t = *m_dm.CDSVedaz;
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Буфер"_s, u"Функции буфера обмена"_s,
                                u"Функции копирования, вырезания и вставки ... "_s),
             lineItems());

    // The edit commands act on the current line of the document table; the two moves also use
    // m_buffer.
    RibbonGroup *g = m_ribbon->addGroup(tab, u"Редактирование"_s, u"Кнопки и инструменты для редактирования"_s);
    m_frame.items().addTo(g, {
        {u"actAdd", u"Добавить", u"запись в конец базы", nullptr, QStyle::SP_FileIcon, WindowItem::Large,
         [&t] { LineCommands::add(t); }},
        {u"actInsert", u"Вставить", u"запись в указанное место", nullptr, QStyle::SP_FileDialogNewFolder, WindowItem::Large,
         [&t] { LineCommands::insert(t); }},
        {u"actDelete", u"Удалить", u"выделенную запись", nullptr, Icons::Delete, WindowItem::Large,
         [&t] { LineCommands::remove(t); }},
        {u"actMoveDown", nullptr, u"Перемещение", u"записи на одну позицию ниже", QStyle::SP_ArrowDown, WindowItem::Small,
         [this, &t] { LineCommands::moveDown(t, m_buffer); }},
        {u"actMoveUp", nullptr, u"Перемещение", u"записи на одну позицию выше", QStyle::SP_ArrowUp, WindowItem::Small,
         [this, &t] { LineCommands::moveUp(t, m_buffer); }},
        // icon-only beside the moves: a caption would fold the group on a 1366-pixel screen
        {u"actRenumber", nullptr, u"Перенумеровать",
         u"Номера показанных строк по порядку: 1, 2, 3… Строка без количества и единицы измерения (заголовок "
         u"раздела) остаётся без номера.",
         Icons::Renumber, WindowItem::Small, [&t] { LineCommands::renumber(t); }},
        {u"actShowSearch", u"Показать", u"Показать панель быстрого поиска", nullptr,
         QStyle::SP_FileDialogDetailedView, WindowItem::Small, [this] { m_quickSearch->open(); }, WindowItem::Keep},
    });
    // Sorting is registered by itself so that its button can be kept: connectEditing hangs the
    // column menu on m_sortButton, while the button itself sorts by Name.
    QAction *sort = m_frame.items().add({u"actSort", u"Сортировка", u"Сортировка", u"по возрастанию",
                             QStyle::SP_ToolBarVerticalExtensionButton, WindowItem::Large, [this] { sortBy(u"Name"_s); }});
    m_sortButton = g->addLarge(sort);

    g = m_ribbon->addGroup(tab, u"Блоки"_s);
    // The field holds the value to group by, and filtr, set by a grid click, names the field;
    // Group uses both, and its neighbour lifts the grouping.
    FiltEdit = new QLineEdit;
    FiltEdit->setObjectName(u"FiltEdit"_s);
    FiltEdit->setFixedWidth(120);
    g->addWidget(FiltEdit);
    m_frame.items().addTo(g, {
        {u"actGroup", u"Группировка", u"Будет произведена выборка всех записей имеющих данное значение", nullptr,
         QStyle::SP_FileDialogListView, WindowItem::Small, [this, &t] { Grouping::regroup(t, filtr, FiltEdit->text()); }},
        {u"actUngroup", u"Отмена группировки", u"отменить действие групировки", nullptr, QStyle::SP_DialogResetButton,
         WindowItem::Small, [&t] { Grouping::lift(t); }},
        {u"actBlocks", u"Блоки", nullptr, nullptr, QStyle::SP_DirIcon, WindowItem::Large, [this] {
             TBlockFrm::cutInto(m_dm, m_store, m_prompter, this, this, BlockCommands::Source::Specification);
         }},
    });

    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Навигация"_s), {
        {u"actLast", u"Переход", u"Переход", u"на последнюю запись", QStyle::SP_MediaSkipForward, WindowItem::Small,
         [&t] { t.last(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_End)},
        {u"actFirst", u"Переход ", u"Переход ", u"на первую запись", QStyle::SP_MediaSkipBackward, WindowItem::Small,
         [&t] { t.first(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {u"actFind", u"Поиск", u"Расширенный", u"поиск", QStyle::SP_FileDialogContentsView, WindowItem::Large,
         [this] { showFind(); }, WindowItem::Commit, QKeySequence::Find},
    });
    // Find next appears only in menus and behind the standard FindNext key; when no dialog is open
    // yet, findNext opens one.
    m_frame.items().add({u"actFindNext", u"Найти далее", nullptr, nullptr, QStyle::SP_FileDialogContentsView, WindowItem::MenuOnly,
             [this] { findNext(); }, WindowItem::Commit, QKeySequence::FindNext});

    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Импорт"_s, u"Загрузить данные из файла обмена миравела"_s), {
        {u"actImport", u"Импорт Файла обмена", u"Импорт", u"Добавить из файла обмена Миравела", QStyle::SP_ArrowRight,
         WindowItem::Large, [this] { ImportDialogs::importIntoSpecification(this, m_prompter, *m_dm.CDSVedaz); }},
    });
    // Each press creates a new base window parented to this one; Startup::shutdown deletes these
    // children before the categories window goes.
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Открыть базу спецификации"_s), {
        {u"actBase", u"Открыть Базу Спец.", nullptr, nullptr, QStyle::SP_DriveHDIcon, WindowItem::Large,
         [this] { (new TUn_BaseFrm(m_dm, m_store, m_folders, m_prompter, this))->show(); }},
    });
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Инструменты"_s), {
        {u"actCategories", u"Категории", nullptr, nullptr, QStyle::SP_DirOpenIcon, WindowItem::Large,
         [this] { showCategories(); }},
        {u"actTemplates", u"Шаблоны", nullptr, nullptr, QStyle::SP_FileDialogStart, WindowItem::Large,
         [this] { (new TShabl(m_dm, m_store, m_folders, m_prompter, this))->show(); }},
    });

    g = m_ribbon->addGroup(tab, u"Стили"_s);
    // The style action has no command of its own: its button opens the style menu at once, and its
    // caption starts as Styles::DesignedCaption until SetStyle names the chosen look.
    QAction *styleAct = m_frame.items().add({u"actStyle", nullptr, u"Стили", u"изменение визуального стиля",
                                 QStyle::SP_DesktopIcon, WindowItem::Large, {}});
    styleAct->setText(Styles::DesignedCaption);
    styleAct->setEnabled(true);
    m_styleButton = g->addLarge(styleAct);
    auto *styleMenu = new QMenu(m_styleButton);
    styleMenu->setObjectName(u"StyleMenu"_s);
    // The entries follow Styles::menuOrder; each is named actStyle plus its number, for example
    // actStyle3, and chooses that number.
    for (int n : Styles::menuOrder()) {
        QAction *a = styleMenu->addAction(Styles::look(n).name);
        a->setObjectName(u"actStyle%1"_s.arg(n));
        connect(a, &QAction::triggered, this, [this, n] { chooseStyle(n); });
    }
    m_styleButton->setMenu(styleMenu);
    m_styleButton->setPopupMode(QToolButton::InstantPopup);

    buildProfileGroup(m_ribbon->addGroup(tab, u"Профиль"_s, u"Профиль пользователя"_s,
                                         u"Профиль пользователя, содержит индивидуальные настройки штампа"_s));

    // On a narrow window the everyday groups stay open longest.
    const QHash<QString, int> keep = {{u"Редактирование"_s, 5}, {u"Буфер"_s, 4}, {u"Навигация"_s, 3},
                                      {u"Блоки"_s, 2}, {u"Профиль"_s, 1}, {u"Импорт"_s, 1}};
    // A group whose title is not in the table, such as Инструменты or Стили, gets priority 0 and
    // folds first; Редактирование, at 5, folds last.
    for (RibbonGroup *group : m_ribbon->groups(tab))
        group->setKeepPriority(keep.value(group->title(), 0));
}

// The line menu of the grid: the line commands, named apart where two share
// a caption on the ribbon.
void TVedazFr::buildLineMenu()
{
    // The menu is rebuilt on every right-click, so each entry takes the current icon and enabled
    // state of its ribbon command.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.setObjectName(u"LineMenu"_s);
        const struct
        {
            const char16_t *action;
            const char16_t *caption;
        } entries[] = {
            {u"actAdd", u"Добавить строку в конец"}, {u"actInsert", u"Вставить новую строку"},
            {u"actDelete", u"Удалить строку"},       {nullptr, nullptr},
            {u"actCut", u"Вырезать строку"},         {u"actCopy", u"Копировать строку"},
            {u"actPaste", u"Вставить из буфера"},    {nullptr, nullptr},
            {u"actMoveUp", u"Переместить выше"},     {u"actMoveDown", u"Переместить ниже"},
            {u"actRenumber", u"Перенумеровать"},
        };
        for (const auto &e : entries) {
            // A null row marks a separator; a name the frame does not know also gives a separator
            // instead of an entry.
            QAction *command = e.action ? m_frame.action(QString::fromUtf16(e.action)) : nullptr;
            if (!command) {
                menu.addSeparator();
                continue;
            }
            // Choosing an entry triggers the ribbon action itself, so the same command runs as it
            // does from the ribbon.
            QAction *entry = menu.addAction(command->icon(), QString::fromUtf16(e.caption), command, &QAction::trigger);
            // The entry is named after its command with Menu appended, for example actAddMenu.
            entry->setObjectName(command->objectName() + u"Menu"_s);
            entry->setEnabled(command->isEnabled());
        }
        // exec blocks until the menu closes; the menu lives on the stack and is destroyed when
        // this handler returns.
        menu.exec(DBGrid1->viewport()->mapToGlobal(at));
    });
}

void TVedazFr::buildProfileGroup(RibbonGroup *g)
{
    m_frame.items().addTo(g, {
        {u"actProfiles", u"Профили", u"Профиль",
         u"Здесь хранятся штампы пользователя, при формировании экспорта, автоматически экспортирует текущий профиль - штамп",
         QStyle::SP_FileDialogInfoView, WindowItem::Large, [this] { openProfiles(); }},
    });
    // The active profile box is a label above an editable combo whose text is the NameProf of the
    // current stamp row.
    auto *profBox = new QWidget;
    auto *pl = new QVBoxLayout(profBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(u"Активный профиль"_s));
    DBComboBox1 = new QComboBox;
    DBComboBox1->setObjectName(u"DBComboBox1"_s);
    DBComboBox1->setEditable(true);
    DBComboBox1->setFixedWidth(170);
    DBComboBox1->lineEdit()->setMaxLength(50);
    pl->addWidget(DBComboBox1);
    pl->addStretch();
    g->addWidget(profBox);
    // the current profile's name, shown and edited in place
    auto showProfile = [this] {
        const Table &t = *m_dm.CDSShtamp;
        const QString name = t.isActive() && !t.isEmpty() ? t.text(u"NameProf") : QString();
        // The text is set only when the name differs, so a refresh while the user types does not
        // replace the text being typed.
        if (DBComboBox1->currentText() != name)
            DBComboBox1->setEditText(name);
        // With the table closed or holding no rows there is no profile: the box is emptied and
        // disabled.
        DBComboBox1->setEnabled(t.isActive() && !t.isEmpty());
    };
    // The box refreshes when the current row moves, when the table resets and when a row's values
    // change.
    connect(m_dm.CDSShtamp, &Table::currentChanged, DBComboBox1, showProfile);
    connect(m_dm.CDSShtamp, &Table::reset, DBComboBox1, showProfile);
    connect(m_dm.CDSShtamp, &Table::rowChanged, DBComboBox1, showProfile);
    // textEdited fires only for the user's typing, not for setEditText in showProfile, so a
    // refresh never writes back. Each keystroke puts the row into edit and stores the whole text.
    connect(DBComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_prompter.run(this, [this, &text] {
            m_dm.CDSShtamp->edit();
            m_dm.CDSShtamp->setValue(u"NameProf", text);
        });
    });
    // Fills the box once now, from the table as it is at start.
    showProfile();
}

void TVedazFr::buildExportTab(int tab)
{
    // Each row gives the action, the format number that is passed on and stored as the action's
    // data, and its status tip; -1 marks the print row, which has no format.
    const struct
    {
        WindowItem item;
        int format;
        const char16_t *statusTip;
    } exports[] = {
        {{u"a4KnAct", u"А4-книжка", u"Экспорт ", u"в формат DWG А4 - Книжка", QStyle::SP_FileIcon, WindowItem::Large,
          [this] { SaveToDxf(1); }}, 1, u"Передать в AutoCAD (лист А4 книжка)"},
        {{u"a4AlAct", u"А4-альбом", u"Экспорт", u"в формат DWG А4 - альбом", QStyle::SP_FileIcon, WindowItem::Large,
          [this] { SaveToDxf(0); }}, 0, u"Передать в AutoCAD (лист А4 альбом)"},
        {{u"a3Act", u"А3 ", u"Экспорт", u"в формат DWG А3", QStyle::SP_FileIcon, WindowItem::Large,
          [this] { SaveToDxf(2); }}, 2, u"Передать в AutoCAD (лист А3)"},
        {{u"actPrint", u"Печать", u"Экспорт", u"более чем в десять форматов, печать ", QStyle::SP_ComputerIcon,
          WindowItem::Large, [this] { print(); }}, -1, u"Предварительный просмотр, печать и экспорт листов А3"},
    };
    RibbonGroup *g = m_ribbon->addGroup(tab, u"Экспорт"_s);
    for (const auto &e : exports) {
        QAction *a = m_frame.items().add(e.item);
        a->setStatusTip(text(e.statusTip));
        g->addLarge(a);
        // The print row stays only on the ribbon; the export menu gets printMenu in its place.
        if (e.format < 0)
            continue;
        a->setData(e.format);
        // m_exportActions later fills the application menu's export submenu, in this order.
        m_exportActions << a;
    }
    // the menu's own item: the same command under its own hint
    QAction *printMenu = m_frame.items().add({u"actPrintMenu", u"Печать", nullptr,
                                      u"Печать и экспорт в различные форматы (более десяти) ",
                                      QStyle::SP_ComputerIcon, WindowItem::MenuOnly, [this] { print(); }});
    // The status tip copies the hint that the item list stored on the action as hintText.
    printMenu->setStatusTip(printMenu->property("hintText").toString());
    m_exportActions << printMenu;
}

void TVedazFr::buildQuickAccess()
{
    // Undo and redo come from the frame's history and lead the bar, ahead of save and exit.
    const TableFrame::History history = m_frame.addHistory();
    m_ribbon->addQuickAccess(history.undo);
    m_ribbon->addQuickAccess(history.redo);
    const QList<WindowItem> items = {
        {u"actQuickSave", u"Сохранение", nullptr, nullptr, QStyle::SP_DialogSaveButton, WindowItem::MenuOnly,
         [this] { quickSave(); }, WindowItem::Commit, QKeySequence::Save},
        {u"actExit", u"Выход", nullptr, nullptr, Icons::Exit, WindowItem::MenuOnly, [this] { close(); },
         WindowItem::Keep},
    };
    for (const WindowItem &item : items)
        m_ribbon->addQuickAccess(m_frame.items().add(item));
    const QList<WindowItem> placement = {
        {u"actQuickAbove", u"Развернуть ", nullptr, nullptr, QStyle::SP_TitleBarShadeButton, WindowItem::MenuOnly,
         [this] { m_ribbon->setQuickAccessBelow(false); }, WindowItem::Keep},
        {u"actQuickBelow", u"Свернуть", nullptr, nullptr, QStyle::SP_TitleBarUnshadeButton, WindowItem::MenuOnly,
         [this] { m_ribbon->setQuickAccessBelow(true); }, WindowItem::Keep},
    };
    // The placement commands go only into the bar's own menu, where they move the bar above or
    // below the ribbon.
    for (const WindowItem &item : placement)
        m_ribbon->quickAccessMenu()->addAction(m_frame.items().add(item));
}

void TVedazFr::buildApplicationMenu()
{
    // actSave has no shortcut because the standard Save key already belongs to actQuickSave, which
    // runs the same quickSave.
    const QList<WindowItem> files = {
        {u"actNew", u"&Новый", nullptr, nullptr, QStyle::SP_FileIcon, WindowItem::MenuOnly, [this] { newDocument(); },
         WindowItem::Commit, QKeySequence::New},
        {u"actOpen", u"&Открыть", nullptr, nullptr, QStyle::SP_DialogOpenButton, WindowItem::MenuOnly,
         [this] { openDocument(); }, WindowItem::Commit, QKeySequence::Open},
        {u"actSave", u"&Сохранить", nullptr, nullptr, QStyle::SP_DialogSaveButton, WindowItem::MenuOnly,
         [this] { quickSave(); }},
        {u"actSaveAs", u"&Сохранить как", nullptr, nullptr, QStyle::SP_DialogSaveButton, WindowItem::MenuOnly,
         [this] { saveAs(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    };
    QMenu *menu = m_ribbon->applicationMenu();
    for (const WindowItem &item : files)
        menu->addAction(m_frame.items().add(item));
    menu->addSeparator();
    // Undo and redo are looked up by name, so they must already be registered; buildRibbon builds
    // the quick-access bar before this menu.
    menu->addAction(m_frame.action(u"actUndo"_s));
    menu->addAction(m_frame.action(u"actRedo"_s));
    menu->addSeparator();
    menu->addAction(m_frame.items().add({u"actImportMenu", u"Импорт файла обмена", nullptr, nullptr, QStyle::SP_ArrowRight,
                             WindowItem::MenuOnly,
                             [this] { ImportDialogs::importIntoSpecification(this, m_prompter, *m_dm.CDSVedaz); }}));
    // Like the ribbon's base button, each choice opens a new base window.
    menu->addAction(m_frame.items().add({u"actBaseMenu", u"База спецификации", nullptr, nullptr, QStyle::SP_DriveHDIcon,
                             WindowItem::MenuOnly,
                             [this] { (new TUn_BaseFrm(m_dm, m_store, m_folders, m_prompter, this))->show(); }}));
    QMenu *exportMenu = menu->addMenu(u"Экспорт"_s);
    exportMenu->setObjectName(u"ExportMenu"_s);
    exportMenu->menuAction()->setObjectName(u"actExportMenu"_s);
    exportMenu->addSection(u"Экспорт "_s);
    // Adds the three DXF exports and the print item, in the order buildExportTab added them.
    exportMenu->addActions(m_exportActions);
    menu->addSeparator();
    menu->addAction(m_frame.items().add({u"actExitMenu", u"Выход", nullptr, nullptr, QStyle::SP_DialogCloseButton, WindowItem::MenuOnly,
                             [this] { close(); }, WindowItem::Keep}));
    menu->addSeparator();
}
