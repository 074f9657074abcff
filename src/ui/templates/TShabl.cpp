/*
 * Shows the template list (CDMainShab) beside the lines of its current template (CDShab), two
 * tables shared with every other templates window. The constructor posts edits typed in other
 * templates windows, loads the template files and builds the grids, search bar, status line and
 * ribbon. The link box is handed to TemplateCommands::applyLink whenever the list's current line
 * changes, the box is toggled or the window becomes active, so the last window used decides how
 * the shared lines are shown. Ribbon record commands go through onActive to whichever grid last
 * received a mouse press. transfer copies the lines into the specification table CDSVedaz, and
 * quickSave writes the files after asking about any that changed on disk.
 */
#include "TShabl.h"

#include "ui/app/unVedaz.h"
#include "core/base/BaseCommands.h"
#include "core/session/unDm.h"
#include "core/templates/TemplateCommands.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/AddedLines.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/FindDialog.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/OwnerQuestions.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/StatusLine.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The main window is the Qt parent, so this window is deleted with it, while Qt::Window keeps it a
// separate top-level window.
TShabl::TShabl(TDM &dm, SettingsStore &store, const Folders &folders, Prompter &prompter, TVedazFr *main)
    : QMainWindow(main, Qt::Window), m_dm(dm), m_store(store), m_folders(folders),
      m_prompter(prompter), m_main(main), m_frame(this, prompter, store)
{
    setObjectName(u"Shabl"_s);
    setWindowTitle(u"Шаблоны"_s);
    resize(1100, 560);
    WindowPlace::follow(this, store, main);
    // what another templates window is typing reaches the shared tables first
    m_prompter.run(this, [this] {
        m_dm.CDMainShab->postEdits();
        m_dm.CDShab->postEdits();
    });
    // load reports each problem as a message, and each one is shown. A refusal in the access
    // question comes back through `declined`, not as a message.
    bool declined = false;
    for (const QString &message : m_dm.templates.load(m_folders, OwnerQuestions::askAccess(m_prompter, this), &declined))
        m_prompter.error(this, message);
    if (declined) {
        // the user chose not to open the templates: the window goes unseen
        setAttribute(Qt::WA_DontShowOnScreen);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    // Runs after load, so the read-only state of both files is already known.
    updateTitle();

    const auto [central, layout, ribbon] = m_frame.body(u"Шаблоны "_s);
    m_ribbon = ribbon;
    CheckBox1 = new QCheckBox(u"CheckBox1"_s, central);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    // A new window starts with the link on.
    CheckBox1->setChecked(true);
    layout->insertWidget(0, CheckBox1); // above the ribbon

    // the list starts at its designed 230 px; the user may widen it to read long names
    auto *grids = new QSplitter(Qt::Horizontal, central);
    grids->setObjectName(u"ShablSplitter"_s);
    grids->setChildrenCollapsible(false);
    grids->setHandleWidth(4);
    DBGrid1 = m_frame.addGrid(new DataGrid(*dm.CDMainShab,
                           {{u"Otm"_s, u"№"_s, Qt::AlignLeft, 30, 20, false},
                            {u"Name"_s, u"Наименование"_s, Qt::AlignLeft, 174, 200, false}},
                           u"GridShab1"_s, central));
    DBGrid1->setObjectName(u"DBGrid1"_s);
    grids->addWidget(DBGrid1);
    DBGrid2 = m_frame.addGrid(new DataGrid(*dm.CDShab,
                           {{u"Name"_s, u"Наименование"_s, Qt::AlignLeft, 250, 150, false},
                            {u"Tip"_s, u"Тип,марка"_s, Qt::AlignLeft, 110, 100, false},
                            {u"Kod"_s, u"Код оборудования"_s, Qt::AlignLeft, 110, 100, false},
                            {u"Zavod"_s, u"Завод изготовитель"_s, Qt::AlignLeft, 110, 100, false},
                            {u"EdIzm"_s, u"Еденица измерения"_s, Qt::AlignLeft, 70, 100, false},
                            {u"Kolvo"_s, u"Количество"_s, Qt::AlignLeft, 70, 20, false},
                            {u"Massa"_s, u"Масса ед. кг"_s, Qt::AlignLeft, 70, 20, false},
                            {u"Prim"_s, u"Примечание"_s, Qt::AlignLeft, 120, 150, false}},
                           u"GridShab2"_s, central));
    DBGrid2->setObjectName(u"DBGrid2"_s);
    DBGrid2->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    grids->addWidget(DBGrid2);
    // Only the lines grid takes extra width. The starting sizes add up to the window's width of
    // 1100.
    grids->setStretchFactor(1, 1);
    grids->setSizes({230, 870});
    layout->addWidget(grids, 1);
    // Quick search works on the lines grid, not the list.
    m_quickSearch = new QuickSearchBar(DBGrid2, central);
    layout->addWidget(m_quickSearch);
    statusBar()->setObjectName(u"StatusBarShab"_s);
    // The status line counts the lines table.
    m_frame.addStatus(statusBar(), *dm.CDShab);
    buildRibbon();

    // Mouse presses land on each grid's viewport, not on the grid itself, so the filter goes on
    // the viewports to track which table is active.
    for (DataGrid *g : {DBGrid1, DBGrid2})
        g->viewport()->installEventFilter(this);
    connect(CheckBox1, &QCheckBox::toggled, this, &TShabl::applyLink);
    // the lines follow the current template's number whenever it changes,
    // also while it is typed; a closed window's box no longer counts
    const auto follow = [this] {
        if (isVisible())
            applyLink();
    };
    // Moving in the list, reloading it or typing in its current line each reapplies the link, so
    // the lines always belong to the template shown.
    for (auto signal : {&Table::currentChanged, &Table::reset})
        connect(dm.CDMainShab, signal, this, follow);
    connect(dm.CDMainShab, &Table::rowChanged, this, follow);
    connect(dm.CDShab, &Table::rowChanged, this, [this] {
        // numbering the line announces it again
        if (m_numbering)
            return;
        // The rollback sets m_numbering back to false even if numbering throws. Without the flag,
        // the rowChanged emitted by numbering itself would start numbering again.
        const QScopedValueRollback guard(m_numbering, true);
        m_prompter.run(this, [this] {
            TemplateCommands::numberTypedLine(*m_dm.CDMainShab, *m_dm.CDShab, CheckBox1->isChecked());
        });
    });
    // Applied once at start, so the lines match the current template before any change arrives.
    applyLink();
    m_frame.refreshStatus();
}

TShabl::~TShabl() = default;

// The link state comes from this window's own box, even when another templates window is open on
// the same tables.
void TShabl::applyLink()
{
    // each window's box speaks for the one pair of tables while it is used
    m_prompter.run(this, [this] {
        TemplateCommands::applyLink(*m_dm.CDMainShab, *m_dm.CDShab, CheckBox1->isChecked());
    });
}

// m_active stays null until the first press on a grid. A table that is no longer active gets no
// command.
void TShabl::onActive(const std::function<void(Table &)> &command)
{
    if (m_active && m_active->isActive())
        command(*m_active);
}

bool TShabl::eventFilter(QObject *watched, QEvent *event)
{
    // Only the press is noted. The event is passed on, so the grid still handles the click.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == DBGrid1->viewport())
            m_active = m_dm.CDMainShab;
        else if (watched == DBGrid2->viewport())
            m_active = m_dm.CDShab;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The windows share the lines' filter: the window the user turns to shows
// them as its own box says.
void TShabl::changeEvent(QEvent *event)
{
    // ActivationChange arrives both when the window gains and when it loses activation; only
    // gaining reapplies this box.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyLink();
    QMainWindow::changeEvent(event);
}

// When the main window is gone, the guarded pointer is null, so nothing is committed and the
// transfer still runs.
void TShabl::transfer()
{
    // the line typed in the specification goes in before the template
    if (m_main && !m_main->commitPending())
        return;
    // The count is taken before the transfer, so AddedLines::report can tell whether a grouping
    // hides the new lines. `appended` stays false because the lines go in before the current
    // record.
    const int shownBefore = m_dm.CDSVedaz->recordCount();
    const int added = TemplateCommands::transfer(*m_dm.CDShab, *m_dm.CDSVedaz);
    AddedLines::report(this, *m_dm.CDSVedaz, added, shownBefore);
}

void TShabl::updateTitle()
{
    const TemplateStore &t = m_dm.templates;
    // A non-empty read-only file name on either the list file or the lines file puts the read-only
    // mark in the title.
    setWindowTitle(t.listFile().readOnlyFile().isEmpty() && t.linesFile().readOnlyFile().isEmpty()
                       ? u"Шаблоны"_s
                       : u"Шаблоны (только чтение)"_s);
}

void TShabl::quickSave()
{
    // Each changed file gets its own question. The first refusal stops the save, so neither file
    // is written.
    for (const QString &path : m_dm.templates.changedOnDisk(m_folders))
        if (!OwnerQuestions::mayOverwrite(m_prompter, this, path))
            return;
    m_dm.templates.save(m_folders);
    updateTitle();
    m_frame.refreshStatus();
    // The saved notice stays for 3000 ms.
    Notification::show(this, Notification::savedHtml(), 3000);
}

void TShabl::buildRibbon()
{
    const int tab = m_ribbon->addTab(u"База"_s);
    const auto link = [this] { return CheckBox1->isChecked(); };
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"База"_s), {
        {u"actTransfer", u"Перенос", u"Перенос", u"шаблона в спецификацию перед текущей записью", QStyle::SP_ArrowRight,
         WindowItem::Large, [this] { transfer(); }},
        {u"actAdd", u"Добавить", u"Добавить", u"запись в конец", QStyle::SP_FileIcon, WindowItem::Large,
         [this, link] {
             // On the lines table a new line is added through TemplateCommands with the window's
             // link state. On the list, the plain base command is used.
             onActive([this, link](Table &t) {
                 if (&t == m_dm.CDShab)
                     TemplateCommands::addLine(*m_dm.CDMainShab, t, link());
                 else
                     BaseCommands::add(t);
             });
         }},
        {u"actInsert", u"Вставить", u"Вставить", u"запись перед текущей", QStyle::SP_FileDialogNewFolder,
         WindowItem::Large, [this] {
             onActive([this](Table &t) {
                 if (&t == m_dm.CDShab)
                     TemplateCommands::insertLine(t);
                 else
                     BaseCommands::insert(t);
             });
         }},
        {u"actDelete", u"Удалить", u"Удалить", u"текущую запись", Icons::Delete, WindowItem::Large, [this] {
             onActive([](Table &t) {
                 // Nothing is removed from an empty table.
                 if (!t.isEmpty())
                     t.remove();
             });
         }},
        {u"actShowSearch", u"Показать", u"Показать панель быстрого поиска", nullptr,
         QStyle::SP_FileDialogDetailedView, WindowItem::Small, [this] { m_quickSearch->open(); }, WindowItem::Keep},
    });
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Навигация"_s), {
        {u"actFirst", nullptr, u"Перейти не первую запись", nullptr, QStyle::SP_MediaSkipBackward, WindowItem::Small,
         [this] { onActive([](Table &t) { t.first(); }); }},
        {u"actLast", nullptr, u"Перейти на последнюю запись", nullptr, QStyle::SP_MediaSkipForward,
         WindowItem::Small, [this] { onActive([](Table &t) { t.last(); }); }},
        {u"actFind", u"Поиск", u"Расширенный", u"поиск", QStyle::SP_FileDialogContentsView, WindowItem::Large,
         [this] { m_frame.showFind(DBGrid2); }, WindowItem::Commit, QKeySequence::Find},
    });
    // Quick save is reached from the quick access bar and by the standard Save shortcut.
    m_ribbon->addQuickAccess(m_frame.items().add({u"actQuickSave", nullptr, u"Сохранить", u"Быстрое сохранение",
                                          QStyle::SP_DialogSaveButton, WindowItem::MenuOnly, [this] { quickSave(); },
                                          WindowItem::Commit, QKeySequence::Save}));
    // the list and the lines each go back in their own history: the one
    // whose grid was used last
    const TableFrame::History history = m_frame.addHistory();
    // Undo and redo each appear twice: in the quick access bar and in the application menu.
    for (QAction *a : {history.undo, history.redo}) {
        m_ribbon->addQuickAccess(a);
        m_ribbon->applicationMenu()->addAction(a);
    }
    // Exit closes only this window, through the normal close.
    QAction *exit = m_frame.items().add({u"actExit", nullptr, u"Выход", nullptr, Icons::Exit,
                                 WindowItem::MenuOnly, [this] { close(); }, WindowItem::Keep});
    m_ribbon->addQuickAccess(exit);
    m_ribbon->applicationMenu()->addAction(exit);
}
