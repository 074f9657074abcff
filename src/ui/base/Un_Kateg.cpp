/*
 * Runs the categories window: a one-column grid over the data module's categories table, a ribbon
 * whose commands call Categories functions on that table, and save and close paths that write the
 * list back through the data module's lock of its file. At construction the list is loaded without
 * any question, so a file held elsewhere stays read only; showModal asks about access once the
 * user opens the window, unless edits would be lost. Save and close both first commit an open cell
 * edit, and writeList checks for a newer file on disk before writing. Each load or write then
 * refreshes the title from the file's state.
 */
#include "Un_Kateg.h"

#include "core/base/Categories.h"
#include "core/data/Table.h"
#include "core/session/unDm.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/FindDialog.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/OwnerQuestions.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The table and the file lock are the data module's, so the window reads and changes the same list
// that other parts of the program use.
TUn_KategFrm::TUn_KategFrm(TDM &dm, const Folders &folders, SettingsStore &store, Prompter &prompter,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), CDKat(dm.CDKat), m_file(dm.categoriesFile), m_folders(folders), m_store(store), m_prompter(prompter),
      m_frame(this, prompter, store)
{
    setObjectName(u"Un_KategFrm"_s);
    setWindowTitle(u"Категории"_s);
    resize(600, 560);
    WindowPlace::follow(this, store, parent);
    // body() hands back the frame's body widget, its layout and its ribbon. Only the layout and
    // the ribbon are used here.
    const auto [body, layout, ribbon] = m_frame.body(u"Категории"_s);
    // Must be set before buildRibbon, which adds its tab and groups to this ribbon.
    m_ribbon = ribbon;
    // One column, on the field NameKat. addGrid registers the grid with the frame, which uses it
    // when committing a pending edit and in the find dialog.
    m_grid = m_frame.addGrid(new DataGrid(*CDKat, {{u"NameKat"_s, u"Категории"_s, Qt::AlignLeft, 300, 200, false}},
                                          u"GridKat"_s, this));
    m_grid->setObjectName(u"DBGridKat"_s);
    m_grid->horizontalHeader()->setFixedHeight(24);
    m_grid->verticalHeader()->show(); // the narrow indicator column
    m_grid->verticalHeader()->setFixedWidth(14);
    layout->addWidget(m_grid, 1);
    // Placed under the grid, and searches that grid. The ribbon's "Показать" command opens it.
    m_quickSearch = new QuickSearchBar(m_grid, this);
    layout->addWidget(m_quickSearch);
    buildRibbon();

    // at start nothing is asked: the lists only offer the names; a file
    // another copy holds is read only until the window is opened
    LoadKat(false);
}

TUn_KategFrm::~TUn_KategFrm() = default;

void TUn_KategFrm::buildRibbon()
{
    // Every lambda below captures t, which refers to the data module's table and not to a copy of
    // it.
    Table &t = *CDKat;
    const int tab = m_ribbon->addTab(u"Файл"_s);
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Буфер"_s), {
        {u"actKatPaste", u"Вставить", u"Вставить", u"из буфера", Icons::Paste, WindowItem::Large,
         [this, &t] {
             // Paste takes the name kept in Namekat, which copy and cut also receive. The focus
             // then moves to the first text cell so the user can type at once.
             Categories::paste(t, Namekat);
             m_grid->focusFirstTextCell();
         }},
        {u"actKatCut", u"Вырезать", u"Вырезать", u"запись", Icons::Cut, WindowItem::Small,
         [this, &t] { Categories::cut(t, Namekat); }},
        {u"actKatCopy", u"Копировать", u"Копировать", u"запись", Icons::Copy, WindowItem::Small,
         [this, &t] { Categories::copy(t, Namekat); }},
    });
    // Add and Insert move the focus the same way as Paste. First and Last are bound to Ctrl+Home
    // and Ctrl+End, and Find to the platform's find shortcut.
    m_frame.items().addTo(m_ribbon->addGroup(tab, u"Навигация"_s), {
        {u"actKatAdd", u"Добавить", nullptr, nullptr, QStyle::SP_FileIcon, WindowItem::Large,
         [this, &t] {
             Categories::add(t);
             m_grid->focusFirstTextCell();
         }},
        {u"actKatInsert", u"Вставить", nullptr, nullptr, QStyle::SP_FileDialogNewFolder, WindowItem::Large,
         [this, &t] {
             Categories::insert(t);
             m_grid->focusFirstTextCell();
         }},
        {u"actKatDelete", u"Удалить", nullptr, nullptr, Icons::Delete, WindowItem::Large,
         [&t] { Categories::remove(t); }},
        {u"actKatShowSearch", u"Показать", u"Показать панель быстрого поиска", nullptr,
         QStyle::SP_FileDialogDetailedView, WindowItem::Small, [this] { m_quickSearch->open(); }, WindowItem::Keep},
        {u"actKatFirst", nullptr, u"на первую запись", nullptr, QStyle::SP_MediaSkipBackward, WindowItem::Small,
         [&t] { t.first(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {u"actKatLast", nullptr, u"на последнюю запись", nullptr, QStyle::SP_MediaSkipForward, WindowItem::Small,
         [&t] { t.last(); }, WindowItem::Commit, QKeySequence(Qt::CTRL | Qt::Key_End)},
        {u"actKatFind", u"Поиск", nullptr, nullptr, QStyle::SP_FileDialogContentsView, WindowItem::Large,
         [this] { m_frame.showFind(m_grid); }, WindowItem::Commit, QKeySequence::Find},
    });
    // Save appears only in the quick-access bar and on the standard save shortcut, not on a ribbon
    // tab.
    m_ribbon->addQuickAccess(m_frame.items().add({u"actKatSave", nullptr, u"Сохранение", u"Быстрое сохранение",
                                          QStyle::SP_DialogSaveButton, WindowItem::MenuOnly, [this] { save(); },
                                          WindowItem::Commit, QKeySequence::Save}));
    // The same undo and redo actions are placed in two spots, the quick-access bar and the
    // application menu.
    const TableFrame::History history = m_frame.addHistory();
    for (QAction *a : {history.undo, history.redo}) {
        m_ribbon->addQuickAccess(a);
        m_ribbon->applicationMenu()->addAction(a);
    }
    // "Выход" calls close(), so it goes through closeEvent and its question about unsaved changes.
    m_ribbon->applicationMenu()->addAction(m_frame.items().add({u"actKatClose", u"Выход", nullptr, nullptr,
                                                        Icons::Exit, WindowItem::MenuOnly,
                                                        [this] { close(); }, WindowItem::Keep}));
}

void TUn_KategFrm::showModal()
{
    // read only since the start: now that the user means to edit, ask again,
    // unless edits made meanwhile would be lost by reading the file anew
    const bool untouched = !CDKat->isActive() || CDKat->changeCount() == 0;
    // A non-empty readOnlyFile means the start-up load left the file read only. With, say, 3
    // changes made since then, the question is skipped and the window opens on those edits.
    if (!m_file.readOnlyFile().isEmpty() && untouched) {
        const QString path = m_file.readOnlyFile();
        // When no other holder is reported, access is Own and no question is asked.
        const auto holder = m_file.heldElsewhere(path);
        const std::optional<OwnedFile::Access> access =
            holder ? OwnerQuestions::askAccess(m_prompter, this)(path, *holder) : OwnedFile::Access::Own;
        // The user cancelled the question, so the window is not shown.
        if (!access)
            return;
        // A ReadOnly answer keeps the list already loaded, so nothing is read again.
        if (*access != OwnedFile::Access::ReadOnly) {
            // The current lock is released first. The reload's callback returns the answer already
            // given, so the user is not asked twice.
            m_file.release();
            m_prompter.run(this, [this, access] {
                Categories::load(*CDKat, m_folders, &m_file,
                                 [access](const QString &, const FileOwner::Holder &) { return access; });
            });
            setWindowTitle(OwnerQuestions::title(u"Категории"_s, m_file));
        }
    }
    // Application-modal together with show() blocks the other windows but returns to the caller at
    // once, unlike exec().
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TUn_KategFrm::LoadKat(bool ask)
{
    // declined, the list stays as the data module created it: empty and unsaved
    m_prompter.run(this, [this, ask] {
        // With ask false, an empty OwnedFile::Ask goes to the load, and no question is put to the
        // user.
        Categories::load(*CDKat, m_folders, &m_file,
                         ask ? OwnerQuestions::askAccess(m_prompter, this) : OwnedFile::Ask());
    });
    setWindowTitle(OwnerQuestions::title(u"Категории"_s, m_file));
}

bool TUn_KategFrm::writeList()
{
    const QString path = Categories::savePath(m_folders);
    // Only a file changed on disk since it was read leads to a question. Declining it writes
    // nothing and returns false.
    if (m_file.changedOnDisk(path) && !OwnerQuestions::mayOverwrite(m_prompter, this, path))
        return false;
    Categories::save(*CDKat, m_folders, &m_file);
    // Saving can change the file's read-only state, so the title is rebuilt from m_file.
    setWindowTitle(OwnerQuestions::title(u"Категории"_s, m_file));
    return true;
}

void TUn_KategFrm::save()
{
    // A cell edit that cannot be committed stops the save before anything is written.
    if (!commitPending())
        return;
    bool written = false;
    // The notice appears only if the prompter's run returned true and writeList actually wrote the
    // file. It stays for 3000 ms.
    if (m_prompter.run(this, [this, &written] { written = writeList(); }) && written)
        Notification::show(this, Notification::savedHtml(), 3000);
}

// Closing only hides the window; changes not saved are offered for saving.
void TUn_KategFrm::closeEvent(QCloseEvent *event)
{
    // An edit that cannot be committed keeps the window open.
    if (!commitPending()) {
        event->ignore();
        return;
    }
    // A closed table counts as having no changes, so no question is asked.
    const int changes = CDKat->isActive() ? CDKat->changeCount() : 0;
    // With, say, 2 changes the question reads "(2)". writeList is the save answer. The empty
    // lambda is the discard answer, which leaves the table's changes in memory untouched.
    const bool close = changes == 0
                       || m_prompter.askBeforeLosing(
                           this, u"Категории"_s,
                           u"Сохранить изменения списка категорий (%1)?"_s.arg(changes),
                           [this] { return writeList(); },
                           [] {});
    if (close)
        event->accept();
    else
        event->ignore();
}
