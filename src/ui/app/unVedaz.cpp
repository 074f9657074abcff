#include "unVedaz.h"

#include "core/session/unDm.h"
#include "ui/base/Un_Kateg.h"
#include "ui/profiles/unProf.h"
#include "core/profiles/Profiles.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "core/shell/Styles.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/CloseGuard.h"
#include "ui/widgets/ColorSelector.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/OwnerQuestions.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/StatusLine.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QLinearGradient>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The specification files' dialog: its filters, the offered name and folder.
FileDialogRequest specDialog(const QString &title, const QString &fileName, const QString &directory)
{
    FileDialogRequest r;
    r.title = title;
    r.fileName = fileName;
    r.directory = directory;
    r.filters = {u"Файлы спецификации (*.sxml)"_s, u"*.xml (*.xml)"_s, u"Все файлы (*)"_s};
    r.defaultSuffix = u"xml"_s;
    return r;
}

QList<GridColumn> vedazColumns()
{
    return {
        {u"NRec"_s, u"№"_s, Qt::AlignRight, 15, 0, false},
        {u"Name"_s, u"Наименование и техническая характеристика"_s, Qt::AlignLeft, 272, 200},
        {u"Tip"_s, u"Тип, марка"_s, Qt::AlignLeft, 118, 100},
        {u"Cod"_s, u"Код оборудования"_s, Qt::AlignLeft, 135, 30},
        {u"Zavod"_s, u"Завод изготовитель"_s, Qt::AlignLeft, 23, 100},
        {u"EdIzm"_s, u"Ед. измерения"_s, Qt::AlignLeft, 23, 10},
        {u"Kolvo"_s, u"Кол-во"_s, Qt::AlignRight, 23, 0, false},
        {u"MassaEd"_s, u"Масса ед. кг."_s, Qt::AlignRight, 356, 0, false},
        {u"Prim"_s, u"Примечание"_s, Qt::AlignLeft, 229, 100},
    };
}

} // namespace

TVedazFr::TVedazFr(TDM &dm, SettingsStore &store, Folders &folders, Prompter &prompter, Desktop &desktop,
                   QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_store(store), m_folders(folders), m_prompter(prompter), m_desktop(desktop),
      m_doc(*dm.CDSVedaz, store, folders),
      m_frame(this, prompter, store)
{
    setObjectName(u"VedazFr"_s);
    setWindowTitle(Title);
    WindowPlace::followMain(this, store, [this] { placeDesigned(); });

    const auto [central, layout, ribbon] = m_frame.body(u"Подготовка спецификации"_s);
    m_ribbon = ribbon;
    DBGrid1 = m_frame.addGrid(new DataGrid(*dm.CDSVedaz, vedazColumns(), u"GridSpech"_s, central));
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setCompletion(&m_completion);
    layout->addWidget(DBGrid1, 1);
    m_quickSearch = new QuickSearchBar(DBGrid1, central);
    layout->addWidget(m_quickSearch);
    buildRibbon();
    buildStatusBar();
    connectEditing();

    DBGrid1->tableModel()->setRowBrush([this](int row) { return rowBrush(row); });
    // the title follows the table whatever changed it; the frame keeps the status line
    for (auto signal : {&Table::currentChanged, &Table::reset, &Table::stateChanged})
        connect(dm.CDSVedaz, signal, this, &TVedazFr::updateTitle);
    for (auto signal : {&Table::rowInserted, &Table::rowRemoved, &Table::rowChanged})
        connect(dm.CDSVedaz, signal, this, &TVedazFr::updateTitle);

    runCreationSteps();
}

TVedazFr::~TVedazFr() = default;

void TVedazFr::buildStatusBar()
{
    statusBar()->setObjectName(u"StatusBar1"_s);
    m_frame.addStatus(statusBar(), *m_dm.CDSVedaz);
}

void TVedazFr::refreshStatus()
{
    updateTitle();
    m_frame.refreshStatus();
}

// The document's name in the title, so a quick save's target is never a
// surprise; "*" while something is not saved.
void TVedazFr::updateTitle()
{
    const Table &t = *m_dm.CDSVedaz;
    const QString readOnly = m_doc.readOnlyFile();
    const QString name = readOnly.isEmpty() ? QFileInfo(t.fileName()).fileName()
                                            : QFileInfo(readOnly).fileName() + u" (только чтение)"_s;
    const bool dirty =
        t.isActive() && (t.changeCount() > 0 || (t.state() != Table::State::Browse && t.isModified()));
    setWindowTitle((dirty ? u"*"_s : QString()) + (name.isEmpty() ? QString() : name + u" — "_s) + Title);
}

QVariant TVedazFr::rowBrush(int row) const
{
    const VedazSettings &s = m_doc.settings;
    const QColor sheet = ColorSelector::toQColor(row + 1 <= s.ColStr1 ? s.ColorRGB12 : s.ColorRGB11);
    if (!m_shade)
        return sheet;
    // after a colour choice each cell runs from its sheet colour to the chosen one
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, sheet);
    g.setColorAt(1, *m_shade);
    return QBrush(g);
}

void TVedazFr::Shapka()
{
    // the captions are the grid model's header; centred by the grid
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
}

void TVedazFr::runCreationSteps()
{
    // computing the per-user folder creates it
    if (!m_prompter.run(this, [this] { m_folders.userDataFolder(); }))
        return;
    Shapka();
    m_doc.FilName = VedazDocument::DefaultFilName;
    // A failed lookup leaves the profile table closed; what follows does not
    // depend on it, so it still runs and the rows keep their colours.
    m_prompter.run(this, [this] { Profiles::openAtStart(*m_dm.CDSShtamp, m_folders, m_store); });
    if (!m_prompter.run(this, [this] { m_doc.LoadColor(); }))
        return;
    if (!m_prompter.run(this, [this] { fillSettingsPage(); }))
        return;
    m_prompter.run(this, [this] {
        m_StyleFrm = m_store.readInteger(Registry::ProgramKey, Registry::StyleFrm, Styles::FirstStart);
        SetStyle(m_StyleFrm);
    });
}

// The designed size and place (the screen's width less 200, 647 high, at
// 300, 263), moved and shrunk where they would leave the screen's free area;
// once the user has moved or sized the window, that place wins.
void TVedazFr::placeDesigned()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    WindowPlace::placeInside(this, {300, 263}, {std::max(s->geometry().width() - 200, 200), 647});
}

// Another program wrote the document's file after it was read or saved
// here: the write-back of New and Open would replace what it wrote.
bool TVedazFr::keepOtherWrites()
{
    const QString path = m_dm.CDSVedaz->fileName();
    if (!m_doc.hasUnsavedChanges() || !m_doc.changedOnDisk(path))
        return true;
    const std::optional<bool> writeOver = OwnerQuestions::writeOver(m_prompter, this, path, u"к спецификации"_s);
    if (!writeOver)
        return false;
    return *writeOver || m_prompter.run(this, [this] { m_doc.discardChanges(); });
}

// A save over the document's own file that another program wrote meanwhile.
bool TVedazFr::mayOverwrite(const QString &path)
{
    return !m_doc.changedOnDisk(path) || OwnerQuestions::mayOverwrite(m_prompter, this, path);
}

bool TVedazFr::closeQuestionSave()
{
    m_doc.ReadPath_speh();
    const QString path = m_prompter.saveFileName(
        this, specDialog(u"Сохранить Файл спецификации..."_s, m_doc.FilName,
                         m_store.readString(Registry::ProgramKey, Registry::Path_BaseUser).value_or(m_saveDialogDir)));
    if (path.isEmpty() || !mayOverwrite(path))
        return false;
    m_doc.closeQuestionSave(path);
    return true;
}

bool TVedazFr::keepUnboundLines()
{
    if (!m_doc.wouldLoseLines())
        return true;
    return m_prompter.askBeforeLosing(this, u"Закрытие базы..."_s, m_doc.closeQuestionText(),
                                      [this] { return closeQuestionSave(); }, [] {});
}

void TVedazFr::showCategories()
{
    if (auto *kateg = findChild<TUn_KategFrm *>())
        kateg->showModal();
}

void TVedazFr::newDocument()
{
    if (!commitPending() || !keepUnboundLines() || !keepOtherWrites())
        return;
    m_prompter.run(this, [this] { m_doc.newDocument(); });
    refreshStatus();
}

void TVedazFr::openDocument()
{
    if (!commitPending() || !keepUnboundLines() || !keepOtherWrites())
        return;
    m_prompter.run(this, [this] {
        const QString folder = m_folders.objectsFolder();
        m_doc.LoadPath_speh();
        const QString path =
            m_prompter.openFileName(this, specDialog(u"Открыть Файл спецификации..."_s, m_doc.FilName, folder));
        if (path.isEmpty())
            return;
        openOwned(path, folder);
    });
    refreshStatus();
}

// A file another running copy holds is opened as the user says: read only,
// taken over, or not at all.
void TVedazFr::openOwned(const QString &path, const QString &folder)
{
    auto access = VedazDocument::Access::Own;
    if (const auto holder = m_doc.heldElsewhere(path)) {
        const auto chosen = OwnerQuestions::askAccess(m_prompter, this)(path, *holder);
        if (!chosen)
            return;
        access = *chosen;
    }
    m_doc.open(path, folder, access);
}

void TVedazFr::openFile(const QString &path)
{
    if (!commitPending() || !keepUnboundLines() || !keepOtherWrites())
        return;
    m_prompter.run(this, [this, &path] {
        const QFileInfo file(path);
        openOwned(file.absoluteFilePath(), file.absolutePath() + QDir::separator());
    });
    refreshStatus();
}

void TVedazFr::saveAs()
{
    if (!commitPending())
        return;
    m_prompter.run(this, [this] {
        const QString folder = m_folders.objectsFolder();
        m_saveDialogDir = folder;
        const QString path =
            m_prompter.saveFileName(this, specDialog(u"Сохранить Файл спецификации..."_s, m_doc.FilName, folder));
        if (path.isEmpty() || !mayOverwrite(path))
            return;
        m_doc.saveAs(path);
        refreshStatus();
    });
}

void TVedazFr::quickSave()
{
    if (!commitPending())
        return;
    const bool ok = m_prompter.run(this, [this] {
        if (m_ribbon->currentTab() == SettingsTab)
            storeSettingsPage();
        else
            m_doc.quickSave();
        refreshStatus();
    });
    if (ok)
        Notification::show(this, Notification::savedHtml(), 3000);
}

// Every question of every window is asked while every window is still
// there: the other windows' first, then the document's. Only when none was
// answered Cancel does any window give up what its answer gave up.
void TVedazFr::closeEvent(QCloseEvent *event)
{
    if (!commitPending()) {
        event->ignore();
        return;
    }
    const QList<CloseGuard *> guards = CloseGuard::below(*this);
    for (CloseGuard *g : guards) {
        if (!g->askToClose()) {
            event->ignore();
            return;
        }
    }
    bool discard = false;
    // a cancelled save dialog keeps the window and the lines
    if (m_doc.hasUnsavedChanges()
        && !m_prompter.askBeforeLosing(this, u"Закрытие базы..."_s, m_doc.closeQuestionText(),
                                       [this] { return closeQuestionSave(); }, [&discard] { discard = true; })) {
        event->ignore();
        return;
    }
    for (CloseGuard *g : guards) {
        g->closeAgreed();
        if (auto *window = dynamic_cast<QWidget *>(g))
            window->close();
    }
    if (discard)
        m_doc.discardChanges();
    event->accept();
    Q_EMIT closing();
}
