/*
 * Runs the import dialog over the data module's import table: a grid with a check column, a
 * toolbar of read, mark and import commands, and a status bar that also counts marked lines. Each
 * read command asks for a file, starting in the stored user folder, then has ImportCommands parse
 * it and append the lines to the import table. importMarked copies the marked lines into the base
 * table and reports how many were added. Closing commits any open edit, closes the import table
 * and, through WA_DeleteOnClose, destroys the window.
 */
#include "ImpUn.h"

#include "ImportDialogs.h"
#include "core/data/Lines.h"
#include "core/session/unDm.h"
#include "core/import/ImportCommands.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/AddedLines.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/RibbonGroup.h"
#include "ui/widgets/StatusLine.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the three open-file dialogs of this window.
const QString DialogTitle = u"Файлы для импорта"_s;

// The first column, Otm, is edited as a check box. Those marks select the lines for import and
// feed the marked count in the status bar.
QList<GridColumn> impColumns()
{
    return {
        {u"Otm"_s, u" "_s, Qt::AlignCenter, 28, 0, false, GridColumn::Editor::Check},
        // the name reads whole and the note gives way: a 102-pixel name column cut every line
        {u"Name"_s, u"Наименование и техническая характеристика"_s, Qt::AlignLeft, 300, 200},
        {u"Tip"_s, u"Тип, марка"_s, Qt::AlignLeft, 195, 100},
        {u"Cod"_s, u"Код оборудования"_s, Qt::AlignLeft, 140, 30},
        {u"Zavod"_s, u"Завод изготовитель"_s, Qt::AlignLeft, 43, 100},
        {u"EdIzm"_s, u"Ед. измерения"_s, Qt::AlignLeft, 40, 10},
        {u"Kolvo"_s, u"Кол-во"_s, Qt::AlignLeft, 40, 10},
        {u"MassaEd"_s, u"Масса ед. кг"_s, Qt::AlignLeft, 40, 10},
        {u"Prim"_s, u"Примечания"_s, Qt::AlignLeft, 120, 100},
    };
}

} // namespace

TImpFrm::TImpFrm(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_store(store), m_prompter(prompter),
      m_frame(this, prompter, store)
{
    setObjectName(u"ImpFrm"_s);
    // The dialog deletes itself once closed, so the pointer that showModal returns is not valid
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Импорт"_s);
    resize(1100, 560);
    WindowPlace::follow(this, store, parent);

    // A toolbar-style ribbon, unlike the categories window, which uses the default kind.
    const auto [body, layout, ribbon] = m_frame.body(u"Импорт"_s, Ribbon::Kind::Toolbar);
    m_ribbon = ribbon;
    DBGrid1 = m_frame.addGrid(new DataGrid(*dm.CDSImp, impColumns(), u"GridImport"_s, this));
    DBGrid1->setObjectName(u"DBGrid1"_s);
    // Clicking a header sorts the grid by that column.
    DBGrid1->setHeaderSorting(true);
    // With word wrap switched on, the 66-pixel header lets long captions such as the name column's
    // run over several lines.
    DBGrid1->horizontalHeader()->setFixedHeight(66);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    layout->addWidget(DBGrid1, 1);
    // The status bar goes below the grid in the same layout.
    auto *bar = new QStatusBar(this);
    bar->setObjectName(u"StatusBar1"_s);
    layout->addWidget(bar);
    buildToolbar();
    buildStatusBar(bar);

}

TImpFrm::~TImpFrm() = default;

// Returns as soon as the window is shown. Other windows stay blocked until it closes.
TImpFrm *TImpFrm::showModal(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *parent)
{
    auto *f = new TImpFrm(dm, store, prompter, parent);
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

void TImpFrm::buildToolbar()
{
    // The mark lambdas capture this reference to the data module's import table.
    Table &t = *m_dm.CDSImp;
    const int tab = m_ribbon->addTab(u"Импорт"_s);
    RibbonGroup *g = m_ribbon->addGroup(tab, u"Редактирование"_s, u"Оции"_s,
                                        u"Кнопки и инструменты для импорта данных из файла и редактирования"_s);
    m_frame.items().addTo(g, {
        {u"actImport", u"Импортировать", u"Импортировать", u"Импортировать в базу ", QStyle::SP_ArrowRight,
         WindowItem::Large, [this] { importMarked(); }, WindowItem::Commit, {},
         u"Добавить отмеченные записи в основную базу"},
        {u"actSpec", u"Cпецификацию", u"Открыть", u"файл спецификации", QStyle::SP_FileIcon, WindowItem::Large,
         [this] { readSpecification(); }, WindowItem::Commit, {}, u"Открыть файл спецификации (*.sxml, *.xml)"},
        {u"actExchange", u"Файл обмена Миравела", u"Открыть", u"файл обмена миравела", QStyle::SP_DriveNetIcon,
         WindowItem::Large, [this] { readExchange(); }, WindowItem::Commit, {},
         u"Открыть файл обмена ПС \"МИРАВЕЛ\" (*.obm)"},
        {u"actCsv", u"CSV", u"Открыть", u"файл Excell", QStyle::SP_FileDialogDetailedView, WindowItem::Large,
         [this] { readCsv(); }, WindowItem::Commit, {},
         u"Открыть текстовый файл, разделитель ' ; '   (*.csv)\nЭкспорт из MS Exel"},
        {u"actMarkAll", u"Отметить ВСЕ", u"Отметить ", u"все записи", QStyle::SP_DialogApplyButton,
         WindowItem::Large, [&t] { ImportCommands::setMarks(t, true); }, WindowItem::Commit, {},
         u"Отметить все записи"},
        {u"actUnmarkAll", u"Снять метку со ВСЕХ", u"Снять ", u"отметки со всех записей",
         QStyle::SP_DialogResetButton, WindowItem::Large, [&t] { ImportCommands::setMarks(t, false); }},
        {u"actClose", u"Закрыть", u"Закрыть", u"окно", QStyle::SP_DialogCloseButton, WindowItem::Large,
         [this] { close(); }, WindowItem::Keep, {}, u"Закрыть форму"},
    });
}

void TImpFrm::buildStatusBar(QStatusBar *bar)
{
    // The status line tracks the import table, and the callback supplies the number of marked
    // lines each time it is asked.
    m_frame.addStatus(bar, *m_dm.CDSImp)->countMarks([this] { return Lines::markedCount(*m_dm.CDSImp); });
    // These lookups depend on addStatus naming its first two labels StatusPanel0 and StatusPanel1.
    bar->findChild<QLabel *>(u"StatusPanel0"_s)->setToolTip(u"Номер выделенной записи"_s);
    bar->findChild<QLabel *>(u"StatusPanel1"_s)->setToolTip(u"Общее количество записей"_s);
}

QString TImpFrm::startFolder() const
{
    // An unset value gives an empty string as the dialog's folder.
    return m_store.readString(Registry::ProgramKey, Registry::Path_BaseUser).value_or(QString());
}

void TImpFrm::importMarked()
{
    // The count is taken before the import. For example, with 10 lines shown and 4 added, the
    // report receives both 4 and 10.
    const int shownBefore = m_dm.CDSBase->recordCount();
    const int added = ImportCommands::importMarked(*m_dm.CDSImp, *m_dm.CDSBase);
    AddedLines::report(this, *m_dm.CDSBase, added, shownBefore, true);
}

void TImpFrm::readSpecification()
{
    // An empty path means the dialog was cancelled. Unlike the other two reads, this one does not
    // open the table first.
    const QString path = m_prompter.openFileName(this, ImportDialogs::specification(DialogTitle, startFolder()));
    if (!path.isEmpty())
        ImportCommands::readSpecification(*m_dm.CDSImp, path);
}

void TImpFrm::readExchange()
{
    // A cancelled dialog leaves the import table as it is.
    const QString path = m_prompter.openFileName(this, ImportDialogs::exchange(DialogTitle, startFolder()));
    if (path.isEmpty())
        return;
    // open before the read, so a file that fails still brings the old lines back
    m_dm.CDSImp->open();
    ImportCommands::appendToImp(*m_dm.CDSImp, ImportCommands::readLines(ImportCommands::Format::Exchange, path));
}

void TImpFrm::readCsv()
{
    const QString path = m_prompter.openFileName(this, ImportDialogs::csv(DialogTitle, startFolder()));
    if (path.isEmpty())
        return;
    // a spreadsheet by its extension; any other file is read as CSV
    auto format = ImportCommands::formatForName(path);
    if (format != ImportCommands::Format::Xlsx && format != ImportCommands::Format::Ods)
        format = ImportCommands::Format::Csv;
    // open before the read, so a file that fails still brings the old lines back
    m_dm.CDSImp->open();
    ImportCommands::appendToImp(*m_dm.CDSImp, ImportCommands::readLines(format, path));
}

// What is typed is posted first; the table keeps its lines in memory.
void TImpFrm::closeEvent(QCloseEvent *event)
{
    // The window closes whatever commitPending returns.
    commitPending();
    // Closing the table runs under the prompter, like the other table operations in these windows.
    m_prompter.run(this, [this] { m_dm.CDSImp->close(); });
    event->accept();
}

// Routing Escape through close() makes it run closeEvent, so the table is closed as well.
void TImpFrm::reject()
{
    close();
}
