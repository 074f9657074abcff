/*
 * Drives the base window of the program, which AppFixture starts offscreen. Each test but one
 * first points the user data folder at a writable copy of the shipped base;
 * quickSaveAfterInstalledBase leaves only the installed copy. The test then starts the program and
 * opens base windows through the main window's actBase action. It checks layout, editing, marks,
 * transfer into the specification `doc`, filtering, sorting, saving and the questions asked. Every
 * base window works on the one base table returned by base(). Each test fills the scripted
 * prompter's answer and file-name queues before the action that asks, then checks what was shown.
 * namesInFile reads written files back from disk to count their lines.
 */
#include "AppFixture.h"
#include "TestTables.h"
#include "Typing.h"
#include "core/base/BaseFile.h"
#include "core/base/Categories.h"
#include "ui/base/Un_Base.h"
#include "ui/base/Un_Kateg.h"
#include "core/data/Schemas.h"
#include "core/document/FileOwner.h"
#include "FileBytes.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSysInfo>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Every test runs in a fresh temporary folder with fresh settings, because init() and cleanup()
// wrap AppFixture's setUp() and tearDown(). So no base file, setting or open window carries over
// between tests or between rows of a data-driven test.
class TstBaseWindow : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layout();
    void twoWindowsShareTheBase();
    void typedLineSurvivesClosingAndOpening_data();
    void typedLineSurvivesClosingAndOpening();
    void failedWriteOnCloseKeepsTheWindow();
    void markColumnIsACheckBox();
    void categoryEditorOffersExactlyTheList();
    void noteEditorTakesAnyText();
    void transferReachesTheMainGrid();
    void groupingAndSorting();
    void quickSaveAfterInstalledBase();
    void deleteMarkedAsksWithTheCount_data();
    void deleteMarkedAsksWithTheCount();
    void batchIsOneChangeForTheGrids_data();
    void batchIsOneChangeForTheGrids();
    void typingRightAfterAdd_data();
    void typingRightAfterAdd();
    void baseAnotherCopyHolds_data();
    void baseAnotherCopyHolds();
    void baseWrittenByAnotherProgram_data();
    void baseWrittenByAnotherProgram();

private:
    TUn_BaseFrm *openBase();
    // The user's own base file: the shipped one copied into the user data folder.
    QString ownBase();
    // Where the user's own base lies: BaseFile::FileName in the temporary folder, the same folder
    // ownBase() writes as Path_BaseUser.
    QString own() const { return m_dir->filePath(BaseFile::FileName); }
    // Reads the file with the base schema and returns field `field` of every line. Its size is the
    // file's line count, and field 2 is the one that grid column 2 edits.
    QStringList namesInFile(const QString &path, int field = 2) const;
    // The base table that all base windows share, reached through the session's data module. Tests
    // check that it stays active while any base window is open and goes inactive once the last one
    // exits.
    Table *base() const { return m_app->dm().CDSBase; }
};

void TstBaseWindow::init()
{
    setUp();
}

void TstBaseWindow::cleanup()
{
    tearDown();
}

TUn_BaseFrm *TstBaseWindow::openBase()
{
    // The windows already open are remembered, so that a second window opened while the first is
    // still shown can be told apart from it.
    const auto before = w->findChildren<TUn_BaseFrm *>();
    w->action(u"actBase"_s)->trigger();
    for (TUn_BaseFrm *b : w->findChildren<TUn_BaseFrm *>()) {
        if (!before.contains(b))
            return b;
    }
    // No new child window appeared after the trigger.
    return nullptr;
}

QString TstBaseWindow::ownBase()
{
    // Sets the user data folder first, so that the program looks for its base in the temporary
    // folder rather than only in the installed one.
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/');
    QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_baza.xml"), own());
    // Owner read-write is set so that the program can write the copy back, whatever mode the
    // shipped file has.
    QFile::setPermissions(own(), QFile::ReadOwner | QFile::WriteOwner);
    return own();
}

QStringList TstBaseWindow::namesInFile(const QString &path, int field) const
{
    const auto t = openFile(path, Schemas::base());
    return column(*t, t->fields().at(field).name);
}

void TstBaseWindow::layout()
{
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    QVERIFY(b && b->isVisible());
    // The first ribbon tab holds the base commands in seven groups, compared in order.
    QCOMPARE(b->ribbon()->tabTitle(0), u"База"_s);
    QStringList groups;
    for (RibbonGroup *g : b->ribbon()->groups(0))
        groups << g->title();
    QCOMPARE(groups, (QStringList{u"База"_s, u"Блоки"_s, u"Навигация"_s, u"Перемещение"_s, u"Настройки"_s,
                                  u"Сортировка"_s, u"Импорт"_s}));
    // Blocks and both import commands must be enabled as soon as the window opens.
    for (const QString &name : {u"actBlocks"_s, u"actImport"_s, u"actImportMenu"_s})
        QVERIFY2(b->action(name)->isEnabled(), qPrintable(name));
    QCOMPARE(b->action(u"actAdd"_s)->toolTip().contains(u"запись в конец базы"_s), true);
    QStringList menu;
    for (QAction *a : b->ribbon()->applicationMenu()->actions())
        if (!a->isSeparator())
            menu << a->text();
    QCOMPARE(menu, (QStringList{u"&Импорт"_s, u"&Сохранить"_s, u"Сохранить как"_s, u"Отменить"_s, u"Вернуть"_s,
                                u"Выход"_s}));
    auto *sortMenu = b->findChild<QMenu *>(u"SortMenu"_s);
    QStringList sorts;
    for (QAction *a : sortMenu->actions())
        sorts << a->text();
    // Nine sort entries. The first title has two spaces before the quote and the last has one, and
    // both are compared exactly as shown.
    QCOMPARE(sorts.size(), 9);
    QCOMPARE(sorts.first(), u"Сортировка по полю  \"Категория\""_s);
    QCOMPARE(sorts.last(), u"Сортировка по полю \"Примечания\""_s);
    const QAbstractItemModel *m = b->grid()->model();
    // Ten model columns: column 0 is the mark, with an empty header, and column 8 shows the unit
    // mass.
    QCOMPARE(m->columnCount(), 10);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(m->headerData(8, Qt::Horizontal).toString(), u"Масса ед. кг."_s);
    // The header height of 66 and the width of 250 for column 2 are the sizes a first window opens
    // with.
    QCOMPARE(b->grid()->horizontalHeader()->height(), 66);
    QCOMPARE(b->grid()->columnWidth(2), 250);
    // The second status part counts the loaded lines; more than ten proves that the shipped base
    // was actually read.
    QCOMPARE(b->statusText(1), u"Всего записей:"_s + QString::number(base()->recordCount()));
    QVERIFY(base()->recordCount() > 10);
    QCOMPARE(m_prompter->errors(), QStringList());

    // the widths the user leaves are the next window's
    b->grid()->setColumnWidth(2, 333);
    // The closed window goes away later rather than at once, so QTRY waits for it. The next
    // openBase() must then build a new window that takes the width 333 from settings.
    b->close();
    QTRY_VERIFY(w->findChildren<TUn_BaseFrm *>().isEmpty());
    QCOMPARE(openBase()->grid()->columnWidth(2), 333);
}

void TstBaseWindow::twoWindowsShareTheBase()
{
    ownBase();
    start();
    TUn_BaseFrm *first = openBase();
    // A second actBase opens another window on the same base table instead of bringing the first
    // one forward.
    TUn_BaseFrm *second = openBase();
    QVERIFY(first && second && first != second);
    const int lines = base()->recordCount();
    QVERIFY(base()->isActive());

    // Closing one of two windows must leave the table open and BaseShow set, because the other
    // window still shows every line.
    first->close();
    QTRY_VERIFY(!w->findChildren<TUn_BaseFrm *>().contains(first));
    QVERIFY(base()->isActive()); // the other window still has its lines
    QVERIFY(m_app->dm().baseSession.BaseShow());
    QCOMPARE(second->grid()->model()->rowCount(), lines);
    second->action(u"actAdd"_s)->trigger();
    QCOMPARE(base()->recordCount(), lines + 1);
    // The first status part names the new current line, counted from 1. With 12 lines, adding one
    // at the end reads "Запись № 13".
    QCOMPARE(second->statusText(0), u"Запись № "_s + QString::number(lines + 1));

    // Exiting the last window closes the table and writes it, so the file holds the added line as
    // well.
    second->action(u"actExit"_s)->trigger();
    QVERIFY(!base()->isActive());
    QVERIFY(!m_app->dm().baseSession.BaseShow());
    QCOMPARE(namesInFile(own()).size(), lines + 1);
    QCOMPARE(m_prompter->errors(), QStringList());
}

void TstBaseWindow::typedLineSurvivesClosingAndOpening_data()
{
    // Three ways the still-open cell editor's text must reach the file: closing this window,
    // opening a second window, or shutting the program down.
    QTest::addColumn<QString>("then");
    QTest::newRow("close the window") << u"close"_s;
    QTest::newRow("open another") << u"open"_s;
    QTest::newRow("end the program") << u"end"_s;
}

void TstBaseWindow::typedLineSurvivesClosingAndOpening()
{
    QFETCH(QString, then);
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    DataGrid *g = b->grid();
    const QModelIndex cell = g->model()->index(1, 2);
    g->setCurrentIndex(cell);
    // The editor is left open with text that was never committed; each route must commit it before
    // the table is shared, closed or written.
    g->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(cell));
    QVERIFY(editor);
    editor->setText(u"набрано, не сохранено"_s);
    if (then == u"close") {
        b->close();
    } else if (then == u"open") {
        // The new window reads row 1 from the same table, so the open editor must be committed
        // before it opens.
        openBase();
        QCOMPARE(base()->valueAt(1, 2).toString(), u"набрано, не сохранено"_s);
    } else {
        m_app->shutdown();
    }
    // Only the close route is sure to leave no base window, so only there must the table be
    // inactive.
    if (then == u"close")
        QVERIFY(!base()->isActive());
    QCOMPARE(namesInFile(own()).at(1), u"набрано, не сохранено"_s);
}

void TstBaseWindow::failedWriteOnCloseKeepsTheWindow()
{
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    const QString nowhere = m_dir->filePath(u"missing/baza.xml"_s);
    // A file name in a folder that does not exist makes every write of the base fail.
    base()->setFileName(nowhere);
    b->action(u"actAdd"_s)->trigger();
    const int lines = base()->recordCount();
    // close() returns false. The write error is shown, and the window, the added line and the
    // session all stay.
    QVERIFY(!b->close());
    QVERIFY(b->isVisible());
    QVERIFY(m_prompter->errors().last().startsWith(u"Cannot create file"_s));
    QCOMPARE(base()->recordCount(), lines);
    QVERIFY(m_app->dm().baseSession.BaseShow());
    // a failed save as leaves the name and the changes as well
    m_prompter->fileNames.enqueue(m_dir->filePath(u"missing/other.xml"_s));
    b->action(u"actSaveAs"_s)->trigger();
    QCOMPARE(base()->fileName(), nowhere);
    QCOMPARE(base()->changeCount(), 1);
    // a save as that works takes the base there; closing then succeeds
    const QString other = m_dir->filePath(u"other.xml"_s);
    m_prompter->fileNames.enqueue(other);
    // Save as into an existing folder uses the base's own dialog title and filter, takes the new
    // name, and clears the change count.
    b->action(u"actSaveAs"_s)->trigger();
    QCOMPARE(m_prompter->shown.last().request.title, u"Сохранить Файл спецификации..."_s);
    QCOMPARE(m_prompter->shown.last().request.filters.first(), u"База спецификации (*.sxml)"_s);
    QCOMPARE(base()->fileName(), other);
    QCOMPARE(base()->changeCount(), 0);
    QCOMPARE(doc->fileName(), QString()); // the specification's name is untouched
    // With nothing left to write, closing succeeds, and the other file holds every line, the added
    // one included.
    QVERIFY(b->close());
    QCOMPARE(namesInFile(other).size(), lines);
}

void TstBaseWindow::markColumnIsACheckBox()
{
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    QAbstractItemModel *m = b->grid()->model();
    // Only exactly "Y" shows as checked; "y", "N", empty and "Yes" all show unchecked, and the
    // cell never displays the stored text.
    for (const QString &mark : {u"Y"_s, u"y"_s, u"N"_s, QString(), u"Yes"_s}) {
        // setRecNo counts from 1 while model rows count from 0, so record 1 is model row 0.
        base()->setRecNo(1);
        base()->edit();
        base()->setValue(u"Otm", mark);
        base()->post();
        QCOMPARE(m->index(0, 0).data(Qt::CheckStateRole).toInt(), mark == u"Y" ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(m->index(0, 0).data(Qt::DisplayRole).toString(), QString());
    }
    // Ticking stores "Y" and unticking stores "N", each through the check-state role alone.
    QVERIFY(m->setData(m->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(base()->valueAt(2, 0).toString(), u"Y"_s);
    QCOMPARE(base()->state(), Table::State::Browse); // stored at once
    QVERIFY(m->setData(m->index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(base()->valueAt(2, 0).toString(), u"N"_s);
    // The mark cell can be changed only through its check box, never through a text editor.
    QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));

    // Mark all ticks every row. Unmark all clears them, and row 0 is checked as a sample.
    b->action(u"actMarkAll"_s)->trigger();
    for (int r = 0; r < m->rowCount(); ++r)
        QCOMPARE(m->index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    b->action(u"actUnmarkAll"_s)->trigger();
    QCOMPARE(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TstBaseWindow::categoryEditorOffersExactlyTheList()
{
    ownBase();
    start();
    TUn_KategFrm &kateg = m_app->categoriesWindow();
    // The category list, read from the categories window's own table, is what the base's category
    // editor is expected to offer.
    const QStringList shipped = Categories::names(*kateg.CDKat);
    QVERIFY(shipped.size() > 3);
    // a category added but not saved is offered too
    kateg.CDKat->last();
    Categories::add(*kateg.CDKat);
    kateg.CDKat->edit();
    kateg.CDKat->setValue(u"NameKat", u"Новая категория"_s);
    kateg.CDKat->post();

    TUn_BaseFrm *b = openBase();
    DataGrid *g = b->grid();
    base()->setRecNo(1);
    base()->edit();
    base()->setValue(u"Kategoria", shipped.at(1));
    base()->post();
    // Column 1 is the category. Its editor is a drop-down that cannot be edited, so only listed
    // names can be picked.
    const QModelIndex cell = g->model()->index(0, 1);
    g->setCurrentIndex(cell);
    g->edit(cell);
    auto *box = qobject_cast<QComboBox *>(g->indexWidget(cell));
    QVERIFY(box);
    QVERIFY(!box->isEditable());
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    // The offered items are the stored categories in order, with the unsaved one last.
    QCOMPARE(offered, shipped + QStringList{u"Новая категория"_s});
    QCOMPARE(box->currentText(), shipped.at(1));
    // Picking the last item and committing stores its text in the base line.
    box->setCurrentIndex(box->count() - 1);
    g->commitEditor();
    QCOMPARE(base()->valueAt(0, 1).toString(), u"Новая категория"_s);

    // a stored category no longer listed keeps its value until another is picked
    base()->edit();
    base()->setValue(u"Kategoria", u"Упразднённая"_s);
    base()->post();
    g->edit(cell);
    box = qobject_cast<QComboBox *>(g->indexWidget(cell));
    QVERIFY(box);
    // A value missing from the list selects no item and shows as the placeholder. Committing
    // without a pick writes the old value back unchanged.
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->placeholderText(), u"Упразднённая"_s);
    g->commitEditor();
    QCOMPARE(base()->valueAt(0, 1).toString(), u"Упразднённая"_s);
    QCOMPARE(m_prompter->errors(), QStringList());
}

void TstBaseWindow::noteEditorTakesAnyText()
{
    ownBase();
    start();
    DataGrid *g = openBase()->grid();
    // Column 9, the notes, offers two suggestions but takes any typed text, unlike the category
    // box.
    const QModelIndex cell = g->model()->index(0, 9);
    g->setCurrentIndex(cell);
    g->edit(cell);
    auto *box = qobject_cast<QComboBox *>(g->indexWidget(cell));
    QVERIFY(box && box->isEditable());
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), u"Стояки"_s);
    QCOMPARE(box->itemText(1), u"Магистрали"_s);
    box->setEditText(u"Подвал"_s);
    g->commitEditor();
    QCOMPARE(base()->valueAt(0, 9).toString(), u"Подвал"_s);
}

void TstBaseWindow::transferReachesTheMainGrid()
{
    ownBase();
    start();
    // Three specification lines, with the second left in edit mode and an unposted name.
    addLines({u"a"_s, u"b"_s, u"c"_s});
    doc->setRecNo(2);
    doc->edit();
    doc->setValue(u"Name", u"b typed"_s); // still being typed in the main window
    TUn_BaseFrm *b = openBase();
    QAbstractItemModel *m = b->grid()->model();
    // After all marks are cleared, only rows 1, 4 and 5 are marked; their names are kept, in row
    // order, to compare after the transfer.
    b->action(u"actUnmarkAll"_s)->trigger();
    for (int r : {1, 4, 5})
        QVERIFY(m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole));
    const QStringList names{m->index(1, 2).data().toString(), m->index(4, 2).data().toString(),
                            m->index(5, 2).data().toString()};
    // The transfer asks with the count of marked lines, so Ok is queued to agree.
    m_prompter->answers.enqueue(Prompter::Answer::Ok);
    b->action(u"actTransfer"_s)->trigger();
    QCOMPARE(m_prompter->shown.constLast().text, u"Перенести отмеченные записи в спецификацию: 3?"_s);

    // The pending edit is posted rather than lost, and the three transferred lines land at rows 3
    // to 5 in marked order.
    QCOMPARE(doc->recordCount(), 6);
    QCOMPARE(doc->valueAt(1, 1).toString(), u"b typed"_s);
    QCOMPARE(w->grid()->model()->rowCount(), 6);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(doc->valueAt(3 + i, 0).toInt(), 3 + i); // on from the current line's 2 + 1
        QCOMPARE(doc->valueAt(3 + i, 1).toString(), names.at(i));
    }
    // The last new line is current and there are six lines in all. The seven changes match one per
    // appended line, one for the posted edit and one per transferred line: 3 + 1 + 3.
    QCOMPARE(w->statusText(0), u"Запись № 6"_s);
    QCOMPARE(w->statusText(1), u"Всего записей:6"_s);
    QCOMPARE(w->statusText(2), u"Изменений:7"_s);
    QCOMPARE(m->index(4, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)); // marks stay
    // The base is left on its last line, since recNo counts from 1 up to recordCount.
    QCOMPARE(base()->recNo(), base()->recordCount());
}

void TstBaseWindow::groupingAndSorting()
{
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    DataGrid *g = b->grid();
    auto *field = b->findChild<QLineEdit *>(u"FiltEdit"_s);
    const int all = base()->recordCount();
    field->setText(u"Тр"_s); // before any click: filters nothing, says nothing
    QCOMPARE(base()->recordCount(), all);
    QCOMPARE(m_prompter->errors(), QStringList());

    const QString name = g->model()->index(0, 2).data().toString();
    // Clicking a name cell copies its text into the filter field and makes Name the grouping
    // column. Lines are not yet filtered, as the unchanged count below shows.
    Q_EMIT g->cellClicked(0, 2);
    QCOMPARE(field->text(), name);
    QCOMPARE(b->groupingColumn(), u"Name"_s);
    Q_EMIT g->cellClicked(0, 0); // a tick in the mark column chooses nothing
    QCOMPARE(field->text(), name);
    QCOMPARE(b->groupingColumn(), u"Name"_s);
    QCOMPARE(base()->recordCount(), all);
    // Typing now filters. Only lines whose name starts with the first three characters remain, and
    // the clicked line is one of them.
    field->setText(name.left(3));
    const int shown = base()->recordCount();
    QVERIFY(shown < all && shown > 0);
    for (int r = 0; r < shown; ++r)
        QVERIFY(base()->valueAt(r, 2).toString().startsWith(name.left(3)));
    QCOMPARE(b->statusText(1), u"Всего записей:"_s + QString::number(shown));
    field->setText(u"O'"_s); // an apostrophe is just a character
    QCOMPARE(base()->recordCount(), 0);
    QCOMPARE(m_prompter->errors(), QStringList());
    // Ungrouping drops the filter and brings every line back.
    b->action(u"actUngroup"_s)->trigger();
    QCOMPARE(base()->recordCount(), all);

    // a header click sorts by its column, the mark's header does nothing
    g->horizontalHeader()->sectionClicked(3);
    QCOMPARE(base()->sortField(), u"Tip"_s);
    g->horizontalHeader()->sectionClicked(0);
    QCOMPARE(base()->sortField(), u"Tip"_s);
    // The sort menu's first entry sorts by Kategoria, and actSort sorts by Name.
    b->findChild<QMenu *>(u"SortMenu"_s)->actions().at(0)->trigger();
    QCOMPARE(base()->sortField(), u"Kategoria"_s);
    b->action(u"actSort"_s)->trigger();
    QCOMPARE(base()->sortField(), u"Name"_s);
}

void TstBaseWindow::quickSaveAfterInstalledBase()
{
    // no base of the user's own: the shipped one is read, the user's written
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/');
    start();
    TUn_BaseFrm *b = openBase();
    // With no copy of the user's own, the base is read from the installed folder's copy.
    QCOMPARE(base()->fileName(), installed() + BaseFile::FileName);
    const int lines = base()->recordCount();
    // Quick save writes into the user folder, never over the installed file, and keeps that name
    // from then on.
    b->action(u"actInsert"_s)->trigger();
    b->action(u"actQuickSave"_s)->trigger();
    QCOMPARE(base()->fileName(), own());
    QCOMPARE(namesInFile(own()).size(), lines + 1);
    // The notification may appear after the save returns, so QTRY waits for it.
    QTRY_VERIFY(w->findChild<Notification *>());
    // A line added later reaches the same user file when the window closes, so the file ends up
    // with two more lines.
    b->action(u"actAdd"_s)->trigger();
    b->close();
    QCOMPARE(namesInFile(own()).size(), lines + 2);
}

void TstBaseWindow::deleteMarkedAsksWithTheCount_data()
{
    // The columns are the number of lines to mark, the answer to queue (-1 queues none), and
    // whether the lines go. One marked line is deleted without a question.
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("one: no question") << 1 << -1 << true;
    QTest::newRow("three, OK") << 3 << int(Prompter::Answer::Ok) << true;
    QTest::newRow("three, Cancel") << 3 << int(Prompter::Answer::Cancel) << false;
}

// Marks live on in the base file: deleting more than one marked line says
// how many first, and the status line counts them all along.
void TstBaseWindow::deleteMarkedAsksWithTheCount()
{
    QFETCH(int, marked);
    QFETCH(int, answer);
    QFETCH(bool, deletes);
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    QAbstractItemModel *m = b->grid()->model();
    // Clearing every mark first makes the count start from 0. The fourth status part may update
    // later, hence QTRY.
    b->action(u"actUnmarkAll"_s)->trigger();
    QTRY_COMPARE(b->statusText(4), u"Отмечено:0"_s);
    const int lines = base()->recordCount();
    for (int r = 0; r < marked; ++r)
        QVERIFY(m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole));
    QTRY_COMPARE(b->statusText(4), u"Отмечено:"_s + QString::number(marked));
    // The number of prompts already shown before the delete tells whether the delete asked
    // anything.
    const qsizetype shown = m_prompter->shown.size();
    if (answer >= 0)
        m_prompter->answers.enqueue(Prompter::Answer(answer));
    b->action(u"actDelete"_s)->trigger();
    QCOMPARE(m_prompter->shown.size(), shown + (answer >= 0 ? 1 : 0));
    if (answer >= 0) {
        QCOMPARE(m_prompter->shown.constLast().text, u"Удалить отмеченные записи: %1?"_s.arg(marked));
        QCOMPARE(m_prompter->shown.constLast().cursor, std::optional(Qt::WaitCursor)); // busy from the click on
    }
    // The wait cursor is gone again, whether the user agreed or cancelled.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(base()->recordCount(), deletes ? lines - marked : lines);
    // Deleted lines take their marks with them, so the count falls to 0; a cancel keeps it.
    QTRY_COMPARE(b->statusText(4), u"Отмечено:"_s + QString::number(deletes ? 0 : marked));
    if (!deletes)
        return;
    // one step, whatever the count
    QVERIFY(activate(b));
    // Keys go to the active window. Ctrl+Z brings back every deleted line with its mark, and
    // Ctrl+Y removes them all again.
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(base()->recordCount(), lines);
    QTRY_COMPARE(b->statusText(4), u"Отмечено:"_s + QString::number(marked));
    QTest::keyClick(b, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(base()->recordCount(), lines - marked);
}

void TstBaseWindow::typingRightAfterAdd_data()
{
    // Both commands that make a new line in the base.
    QTest::addColumn<QString>("action");
    QTest::newRow("Добавить") << u"actAdd"_s;
    QTest::newRow("Вставить") << u"actInsert"_s;
}

// The keys typed after a line command land in the new line's name.
void TstBaseWindow::typingRightAfterAdd()
{
    QFETCH(QString, action);
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    QVERIFY(activate(b));
    b->action(action)->trigger();
    // The grid's current row follows the table's new line, so the typed keys go into that row.
    const int row = base()->currentRow();
    QCOMPARE(b->grid()->currentIndex().row(), row);
    // The first key opens the cell's editor and Return commits it.
    type(u"Задвижка"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(base()->text(u"Name"), u"Задвижка"_s);
    // Committing must not move the table to another line.
    QCOMPARE(base()->currentRow(), row);
}

void TstBaseWindow::batchIsOneChangeForTheGrids_data()
{
    // intoSpecification selects the main window's grid, which the transfer fills, instead of the
    // base grid.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("intoSpecification");
    QTest::newRow("Перенос") << u"actTransfer"_s << true;
    QTest::newRow("Отметить Все") << u"actMarkAll"_s << false;
    QTest::newRow("Снять метку со всех") << u"actUnmarkAll"_s << false;
    QTest::newRow("Удалить") << u"actDelete"_s << false;
}

// However many lines a command touches, each grid hears of it once.
void TstBaseWindow::batchIsOneChangeForTheGrids()
{
    QFETCH(QString, action);
    QFETCH(bool, intoSpecification);
    ownBase();
    start();
    TUn_BaseFrm *b = openBase();
    // Every command but mark-all starts from all lines marked, so each touches every line;
    // mark-all itself starts from the marks in the file.
    if (action != u"actMarkAll")
        b->action(u"actMarkAll"_s)->trigger();
    const int lines = base()->recordCount();
    QVERIFY(lines > 3);
    DataGrid *g = intoSpecification ? w->grid() : b->grid();
    // The spies start here, so only the command's own signals are counted.
    Announced announced(g->model());
    // Ok answers the delete or transfer question; the mark commands ask nothing and leave it
    // unused.
    m_prompter->answers.enqueue(Prompter::Answer::Ok);
    b->action(action)->trigger();
    QVERIFY2(announced.once(), qPrintable(announced.counts()));
    if (intoSpecification) {
        // The specification starts empty here, so it receives exactly the base's line count.
        QCOMPARE(doc->recordCount(), lines);
        QCOMPARE(g->currentIndex().row(), lines - 1); // the grid is on the last added line
    }
}

void TstBaseWindow::baseAnotherCopyHolds_data()
{
    // Yes opens the file read only, No opens it anyway, and Cancel opens nothing.
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::newRow("read only") << Prompter::Answer::Yes;
    QTest::newRow("anyway") << Prompter::Answer::No;
    QTest::newRow("not opened") << Prompter::Answer::Cancel;
}

// The base file another running copy holds is opened as the user says; read
// only, this copy refuses to write it and leaves it as it was.
void TstBaseWindow::baseAnotherCopyHolds()
{
    QFETCH(Prompter::Answer, answer);
    const QString path = ownBase();
    start();
    // The file's bytes are kept so that it can be proved unwritten later. Holding the path with
    // FileOwner plays a second running copy.
    const QByteArray before = contents(path);
    FileOwner otherCopy;
    QVERIFY(otherCopy.hold(path, false));

    m_prompter->answers.enqueue(answer);
    QPointer<TUn_BaseFrm> b = openBase();
    QVERIFY(b);
    // Exactly one question is asked, naming the file's native path and this machine's host name.
    QCOMPARE(m_prompter->shown.size(), 1);
    const auto &asked = m_prompter->shown.constFirst();
    QCOMPARE(asked.kind, u"question"_s);
    QCOMPARE(asked.caption, u"Файл уже открыт"_s);
    QVERIFY2(asked.text.contains(QDir::toNativeSeparators(path)) && asked.text.contains(QSysInfo::machineHostName()),
             qPrintable(asked.text));
    if (answer == Prompter::Answer::Cancel) {
        // On Cancel, the window that was created goes away later and the session counts no base
        // window.
        QTRY_VERIFY(b.isNull());
        QCOMPARE(m_app->dm().baseSession.windows(), 0);
        QVERIFY(!w->findChild<TUn_BaseFrm *>());
        return;
    }
    const bool readOnly = answer == Prompter::Answer::Yes;
    QCOMPARE(b->windowTitle(), readOnly ? u"База спецификации (только чтение)"_s : u"База спецификации"_s);
    const int lines = base()->recordCount();
    base()->append();
    base()->setValue(u"Name", u"added here"_s);
    base()->post();
    // Quick save is where read-only mode must refuse to write.
    b->action(u"actQuickSave"_s)->trigger();
    if (readOnly) {
        QCOMPARE(m_prompter->errors().size(), 1);
        QVERIFY2(m_prompter->errors().constFirst().contains(u"только для чтения"_s),
                 qPrintable(m_prompter->errors().constFirst()));
        QCOMPARE(contents(path), before);
        QCOMPARE(base()->recordCount(), lines + 1); // the line stays in the window
    } else {
        QCOMPARE(m_prompter->errors(), QStringList());
        QCOMPARE(namesInFile(path).size(), lines + 1);
    }
    b->close();
    QTRY_VERIFY(b.isNull());
    // At close too, read-only mode writes nothing.
    if (readOnly)
        QCOMPARE(contents(path), before); // nor at the close
    // taken over, the lock went with the window
    QCOMPARE(QFile::exists(FileOwner::lockPath(path)), readOnly);
}

void TstBaseWindow::baseWrittenByAnotherProgram_data()
{
    // how: quick save or close; answer: the reply to the changed-file question; written: whether
    // this copy's lines reach the file.
    QTest::addColumn<QString>("how"); // quick save or close
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("quick save, replace") << u"save"_s << Prompter::Answer::Ok << true;
    QTest::newRow("quick save, keep the other") << u"save"_s << Prompter::Answer::Cancel << false;
    QTest::newRow("close, write over") << u"close"_s << Prompter::Answer::Yes << true;
    QTest::newRow("close, keep the other") << u"close"_s << Prompter::Answer::No << false;
    QTest::newRow("close, back to the window") << u"close"_s << Prompter::Answer::Cancel << false;
}

// What another program wrote into the base file after it was read here is not
// written over without a question.
void TstBaseWindow::baseWrittenByAnotherProgram()
{
    QFETCH(QString, how);
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, written);
    const QString path = ownBase();
    start();
    QPointer<TUn_BaseFrm> b = openBase();
    QVERIFY(b);
    const int lines = base()->recordCount();
    base()->append();
    base()->setValue(u"Name", u"added here"_s);
    base()->post();
    // Appending a newline after the read changes the file from outside. theirs keeps its bytes for
    // comparison.
    QFile other(path);
    QVERIFY(other.open(QIODevice::Append));
    other.write("\n");
    other.close();
    const QByteArray theirs = contents(path);

    m_prompter->answers.enqueue(answer);
    if (how == u"save")
        b->action(u"actQuickSave"_s)->trigger();
    else
        b->close();
    // Either route asks exactly once and shows no error.
    QCOMPARE(m_prompter->shown.size(), 1);
    QVERIFY2(m_prompter->shown.constFirst().text.contains(u"изменён другой программой"_s),
             qPrintable(m_prompter->shown.constFirst().text));
    QCOMPARE(m_prompter->errors(), QStringList());
    // Close with Yes or No ends the window, while Cancel and every quick save leave it open.
    if (how == u"close" && answer != Prompter::Answer::Cancel)
        QTRY_VERIFY(b.isNull());
    else
        QVERIFY(b && b->isVisible());
    // If written, the file holds this copy's lines, the added one included. Otherwise the other
    // program's bytes stay unchanged byte for byte.
    if (written)
        QCOMPARE(namesInFile(path).size(), lines + 1);
    else
        QCOMPARE(contents(path), theirs);
    if (b)
        QCOMPARE(base()->recordCount(), lines + 1); // the changes stay here
}

// QTEST_MAIN builds the application object that the widgets need and runs each private slot as a
// test, with init() and cleanup() around it.
QTEST_MAIN(TstBaseWindow)
#include "tst_basewindow.moc"
