/*
 * Shows the base table CDSBase as a separate window owned by the main window, with a ribbon, a
 * grid and a status line that counts marked lines. The constructor joins the shared base session
 * before building anything. closeEvent or the destructor later leaves that session, and m_left
 * records that leaving has been done or is not needed. Marked lines can be transferred to the end
 * of the specification table CDSVedaz or deleted. Clicking a cell picks the grouping field, and
 * the text in FiltEdit drives the grouping.
 */
#include "Un_Base.h"

#include "ui/app/unVedaz.h"
#include "core/base/Categories.h"
#include "core/base/BaseCommands.h"
#include "core/base/BaseFile.h"
#include "core/data/Lines.h"
#include "core/session/unDm.h"
#include "core/document/Grouping.h"
#include "core/shell/Folders.h"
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
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Using Qt::Window makes this a top-level window while it stays a child of the main window, so it
// is destroyed along with the main window.
TUn_BaseFrm::TUn_BaseFrm(TDM &dm, SettingsStore &store, const Folders &folders, Prompter &prompter, TVedazFr *main)
    : QMainWindow(main, Qt::Window), m_dm(dm), m_store(store), m_folders(folders), m_prompter(prompter), m_main(main),
      m_frame(this, prompter, store)
{
    setObjectName(u"Un_BaseFrm"_s);
    // The window deletes itself on close. closeEvent sets m_left, so the destructor that follows
    // does not leave the session a second time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"База спецификации"_s);
    resize(1200, 640);
    WindowPlace::follow(this, store, main);
    // what another base window is typing reaches the table before it reloads
    m_prompter.run(this, [this] { m_dm.CDSBase->postEdits(); });
    // joined first, so that a failed lookup still leaves a window to close
    bool joined = true;
    m_prompter.run(this, [this, &joined] {
        // If the run itself fails, joined stays true and the window is shown normally.
        joined = m_dm.baseSession.join(m_folders, OwnerQuestions::askAccess(m_prompter, this));
    });
    if (!joined) {
        // the user chose not to open the base: the window goes unseen
        m_left = true;
        setAttribute(Qt::WA_DontShowOnScreen);
        // The close is queued, so it runs from the event loop after the constructor has returned.
        // m_left lets closeEvent accept it and lets the destructor skip leaving.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    updateTitle();

    const auto [central, layout, ribbon] = m_frame.body(u"База спецификации"_s);
    m_ribbon = ribbon;
    // The category names are passed as a function, so the list is read from CDKat whenever the
    // grid calls it, not fixed at construction.
    const auto names = [this] { return categoryNames(); };
    const QList<GridColumn> columns = {
        {u"Otm"_s, QString(), Qt::AlignCenter, 24, 0, false, GridColumn::Editor::Check},
        {u"Kategoria"_s, u"Категория"_s, Qt::AlignLeft, 120, 50, false, GridColumn::Editor::List, names},
        {u"Name"_s, u"Наименование и техническая характеристика"_s, Qt::AlignLeft, 250, 200, false},
        {u"Tip"_s, u"Тип, марка"_s, Qt::AlignLeft, 130, 100, false},
        {u"Cod"_s, u"Код оборудования"_s, Qt::AlignLeft, 130, 30, false},
        {u"Zavod"_s, u"Завод изготовитель"_s, Qt::AlignLeft, 130, 100, false},
        {u"EdIzm"_s, u"Ед. измерения"_s, Qt::AlignLeft, 130, 10, false},
        {u"Kolvo"_s, u"Кол-во"_s, Qt::AlignLeft, 130, 10, false},
        {u"MassaEd"_s, u"Масса ед. кг."_s, Qt::AlignLeft, 130, 10, false},
        {u"Prim"_s, u"Примечание"_s, Qt::AlignLeft, 100, 100, false, GridColumn::Editor::Combo,
         [] { return QStringList{u"Стояки"_s, u"Магистрали"_s}; }},
    };
    DBGrid2 = m_frame.addGrid(new DataGrid(*dm.CDSBase, columns, u"GridBase"_s, central));
    DBGrid2->setObjectName(u"DBGrid2"_s);
    DBGrid2->setHeaderSorting(true);
    layout->addWidget(DBGrid2, 1);
    m_quickSearch = new QuickSearchBar(DBGrid2, central);
    layout->addWidget(m_quickSearch);
    // buildRibbon creates FiltEdit, which the connect below relies on.
    buildRibbon();
    buildStatusBar();
    ShapkaBase();

    connect(DBGrid2, &DataGrid::cellClicked, this, &TUn_BaseFrm::chooseGroupingColumn);
    connect(FiltEdit, &QLineEdit::textChanged, this, &TUn_BaseFrm::applyGrouping);
    m_frame.refreshStatus();
}

TUn_BaseFrm::~TUn_BaseFrm()
{
    // destroyed with the main window, never closed: the table is still left,
    // with what was being typed
    if (!m_left) {
        // The result is ignored here, because a destructor cannot keep the window open.
        commitPending();
        m_prompter.run(this, [this] { m_dm.baseSession.leave(); });
    }
}

void TUn_BaseFrm::ShapkaBase()
{
    // The header is 66 high so that the long captions can wrap over several lines.
    DBGrid2->horizontalHeader()->setFixedHeight(66);
    DBGrid2->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
}

void TUn_BaseFrm::buildStatusBar()
{
    statusBar()->setObjectName(u"StatusBarBase"_s);
    m_frame.addStatus(statusBar(), *m_dm.CDSBase)->countMarks([this] { return Lines::markedCount(*m_dm.CDSBase); });
}

QStringList TUn_BaseFrm::categoryNames() const
{
    return Categories::names(*m_dm.CDKat);
}

void TUn_BaseFrm::transfer()
{
    // the line typed in the specification goes before the transferred ones
    if (m_main && !m_main->commitPending())
        return;
    if (!confirmMarked(u"Перенести отмеченные записи в спецификацию: %1?"_s))
        return;
    // The count before the transfer tells the report where the newly added lines begin.
    const int shownBefore = m_dm.CDSVedaz->recordCount();
    const int added = BaseCommands::transfer(*m_dm.CDSBase, *m_dm.CDSVedaz);
    AddedLines::report(this, *m_dm.CDSVedaz, added, shownBefore, true);
}

void TUn_BaseFrm::deleteMarked()
{
    if (confirmMarked(u"Удалить отмеченные записи: %1?"_s))
        BaseCommands::deleteMarked(*m_dm.CDSBase);
}

// Marks outlive the session in the base file: a command over more than one
// marked line says how many before it acts.
bool TUn_BaseFrm::confirmMarked(const QString &question)
{
    const int marked = Lines::markedCount(*m_dm.CDSBase);
    // With 0 or 1 marked lines the command runs without asking. With 5 marked the question ends in
    // "5?", and larger counts get the Russian locale's grouping.
    return marked <= 1 || m_prompter.warning(this, question.arg(QLocale(QLocale::Russian).toString(marked)))
                              == Prompter::Answer::Ok;
}

void TUn_BaseFrm::updateTitle()
{
    setWindowTitle(OwnerQuestions::title(u"База спецификации"_s, m_dm.baseSession.file()));
}

bool TUn_BaseFrm::mayOverwrite(const QString &path)
{
    return !m_dm.baseSession.file().changedOnDisk(path) || OwnerQuestions::mayOverwrite(m_prompter, this, path);
}

void TUn_BaseFrm::quickSave()
{
    // The fixed base file in the user data folder is checked for outside writes before the quick
    // save replaces it.
    if (!mayOverwrite(m_folders.userDataFolder() + BaseFile::FileName))
        return;
    m_dm.baseSession.quickSave(m_folders);
    updateTitle();
    m_frame.refreshStatus();
    Notification::show(this, Notification::savedHtml(), 3000);
}

void TUn_BaseFrm::saveAs()
{
    FileDialogRequest r;
    r.title = u"Сохранить Файл спецификации..."_s;
    r.directory = m_folders.objectsFolder();
    r.filters = {u"База спецификации (*.sxml)"_s, u"*.xml (*.xml)"_s, u"Все файлы (*)"_s};
    r.defaultSuffix = u"xml"_s;
    const QString path = m_prompter.saveFileName(this, r);
    if (path.isEmpty() || !mayOverwrite(path))
        return;
    m_dm.baseSession.saveTo(path);
    updateTitle();
    m_frame.refreshStatus();
}

void TUn_BaseFrm::chooseGroupingColumn(int row, int column)
{
    const TableModel *m = DBGrid2->tableModel();
    // ticking a mark is no choice of a grouping column
    if (m->columns().at(column).editor == GridColumn::Editor::Check)
        return;
    // The blocker stops textChanged from firing applyGrouping. A click only chooses the field and
    // value; grouping runs when the text is edited or the group item is used.
    const QSignalBlocker quiet(FiltEdit);
    FiltEdit->setText(m->index(row, column).data(Qt::EditRole).toString());
    // The column is mapped to its table field through fieldOf, and filtr keeps that field's name.
    filtr = m->table().fields().at(m->fieldOf(column)).name;
    m_frame.refreshStatus();
}

void TUn_BaseFrm::applyGrouping()
{
    // Commit has what is typed in an open cell posted before the grouping reads the table.
    m_frame.run([this] { Grouping::apply(*m_dm.CDSBase, filtr, FiltEdit->text()); }, WindowItem::Commit);
}

void TUn_BaseFrm::showCategories()
{
    // The categories window belongs to the main window; once that is gone, the command does
    // nothing.
    if (m_main)
        m_main->showCategories();
}

// What is typed is posted first; a failed write of the last window keeps it
// open with its lines.
void TUn_BaseFrm::closeEvent(QCloseEvent *event)
{
    if (m_left) { // never joined
        event->accept();
        return;
    }
    if (!commitPending()) {
        event->ignore();
        return;
    }
    // writeBack stays true unless leaving would overwrite other writers. Then the user's answer
    // decides: no answer keeps the window open, and false is passed on to leave.
    std::optional<bool> writeBack = true;
    if (m_dm.baseSession.leavingOverwritesOthers())
        writeBack = OwnerQuestions::writeOver(m_prompter, this, m_dm.CDSBase->fileName());
    // If leave fails, the window stays open with its lines.
    if (!writeBack || !m_prompter.run(this, [this, &writeBack] { m_dm.baseSession.leave(*writeBack); })) {
        event->ignore();
        return;
    }
    // Set only after a successful leave, so the destructor does not leave again.
    m_left = true;
    event->accept();
}
