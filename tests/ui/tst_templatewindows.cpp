/*
 * Exercises the template window TShabl, the block window TBlockFrm and the base window TUn_BaseFrm
 * as opened from the main window w, and the placement rule WindowPlace::firstPlace. Most tests
 * call ownFiles() before start(), so the template and base files are writable copies in the test
 * folder. They open windows through newest(), which triggers an owner's action and returns the
 * window that appears, then act through actions, clicks and keys. The checks read the Table
 * objects shared through m_app->dm(). Answers are queued on m_prompter before the action that asks
 * for them, and warnings() counts how often the block-loss warning appeared.
 */
#include "AppFixture.h"
#include "Typing.h"
#include "ui/base/Un_Base.h"
#include "core/data/TableFile.h"
#include "ui/templates/TBlockFrm.h"
#include "ui/templates/TShabl.h"
#include "core/templates/TemplateStore.h"
#include "ui/widgets/AddedLines.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/TableModel.h"
#include "ui/widgets/WindowPlace.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Each slot runs between init() and cleanup(); each _data slot feeds the slot of the same name row
// by row through QFETCH and QTEST.
class TstTemplateWindows : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void templatesLayout();
    void firstPlace_data();
    void firstPlace();
    void toolWindowsKeepTheirPlace();
    void everyCommandIsNamed();
    void twoTemplateWindowsWriteBackOnce();
    void quickSave_data();
    void quickSave();
    void transferInsertsTheTemplateInOrder();
    void commandsWaitForAClickedTable();
    void undoFollowsTheUsedGrid();
    void blockCutIsUndoneInBoth();
    void blockLayout();
    void blockQuestion_data();
    void blockQuestion();
    void exportIntoTheSpecificationAsksNothing();
    void exportIntoTheShownBase();
    void ownerClosingWithAFullBlock_data();
    void ownerClosingWithAFullBlock();
    void lineTypedForATemplateWithoutNumber();
    void typedTextSurvivesTheOtherWindow_data();
    void typedTextSurvivesTheOtherWindow();
    void linesFollowATypedTemplateNumber();
    void programEndAsksEveryWindowFirst_data();
    void programEndAsksEveryWindowFirst();
    void exportChoosesItsTarget_data();
    void exportChoosesItsTarget();
    void transferSaysWhatItAdded();
    void batchIsOneChangeForTheGrids_data();
    void batchIsOneChangeForTheGrids();

private:
    template<typename W> W *newest(QWidget *owner, const QString &action);
    // Path of a file inside the test's temporary folder m_dir.
    QString own(const QString &name) const { return m_dir->filePath(name); }
    // The user's own data files, so that write-backs stay in the test's folder.
    void ownFiles();
    // Values of one field for each record that recordCount reports, in row order; with the
    // template link on, this covers only the lines of the current template.
    QStringList names(Table &t, QStringView field = u"Name") const;
    // The table behind every block window, whichever owner opened it.
    Table &block() { return *m_app->dm().CDBl; }
    // Number of block-loss warnings shown so far.
    int warnings() const;
};

void TstTemplateWindows::init()
{
    setUp();
}

void TstTemplateWindows::cleanup()
{
    tearDown();
}

template<typename W> W *TstTemplateWindows::newest(QWidget *owner, const QString &action)
{
    // Snapshot of the existing W windows, so the one the action creates can be told apart; the
    // owner must have a child QAction with that name.
    const auto before = owner->findChildren<W *>();
    owner->findChild<QAction *>(action)->trigger();
    // findChildren searches recursively; the first W missing from the snapshot is returned, and
    // nullptr if none appeared.
    for (W *x : owner->findChildren<W *>()) {
        if (!before.contains(x))
            return x;
    }
    return nullptr;
}

void TstTemplateWindows::ownFiles()
{
    // The trailing slash lets file names be appended directly, as quickSave's check of folder +
    // LinesFile relies on.
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/');
    for (const QString &n : {TemplateStore::ListFile, TemplateStore::LinesFile, u"ranveko_vedaz_baza.xml"_s}) {
        QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/") + n, own(n));
        // Owner read and write, so the copies can be overwritten on write-back whatever the
        // permissions of the installed files.
        QFile::setPermissions(own(n), QFile::ReadOwner | QFile::WriteOwner);
    }
}

QStringList TstTemplateWindows::names(Table &t, QStringView field) const
{
    QStringList out;
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.valueAt(row, t.field(field)).toString();
    return out;
}

int TstTemplateWindows::warnings() const
{
    int n = 0;
    for (const auto &s : m_prompter->shown)
        n += s.kind == u"warning" && s.text == u"Вы потеряете данные в блоке, закрыть?";
    return n;
}

void TstTemplateWindows::firstPlace_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("step");
    QTest::addColumn<QRect>("placed");

    // the screen's free area is 1600 × 1000 at 0, 0
    QTest::newRow("right of the main window, as high as designed")
        << QRect(0, 0, 900, 700) << QSize(600, 560) << 0 << QRect(900, 0, 600, 560);
    // Only 1600 − 1000 = 600 is free on the right, so the width of 1100 is narrowed to 600 and the
    // height kept.
    QTest::newRow("right, narrowed to the room there")
        << QRect(0, 0, 1000, 700) << QSize(1100, 560) << 0 << QRect(1000, 0, 600, 560);
    // Only 200 pixels are free on the right, so the window goes to the main window's bottom edge
    // at y 500, with its height cut to the remaining 500 and its width kept.
    QTest::newRow("below when the right has no usable room")
        << QRect(0, 0, 1400, 500) << QSize(1100, 560) << 0 << QRect(0, 500, 1100, 500);
    // With no room to the right or below, the window is offset 32, 32 from the main window's
    // corner.
    QTest::newRow("cascaded over a main window that fills the screen")
        << QRect(0, 0, 1600, 1000) << QSize(1100, 560) << 0 << QRect(32, 32, 1100, 560);
    // Step 1 doubles the offset to 64, 64.
    QTest::newRow("a second one a step further")
        << QRect(0, 0, 1600, 1000) << QSize(1100, 560) << 1 << QRect(64, 64, 1100, 560);
    // The height is cut to the area's 1000 and y pulled up to 0 so it fits; x is 200 + 32 = 232,
    // the main window's left plus the same offset.
    QTest::newRow("a window larger than the screen is shrunk to it")
        << QRect(200, 90, 1166, 678) << QSize(1200, 1200) << 0 << QRect(232, 0, 1200, 1000);
}

void TstTemplateWindows::firstPlace()
{
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    QFETCH(int, step);
    // The free area is fixed at 1600 × 1000, so only the columns vary.
    QTEST(WindowPlace::firstPlace(size, main, QRect(0, 0, 1600, 1000), step), "placed");
}

// A tool window opens where the user left it, and a second one of its kind
// does not hide the first.
void TstTemplateWindows::toolWindowsKeepTheirPlace()
{
    start();
    const QRect area = w->screen()->availableGeometry();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(QTest::qWaitForWindowExposed(t));
    // The first opening lands inside the screen's free area.
    QVERIFY(area.contains(t->frameGeometry()));
    const QRect chosen(area.left() + 40, area.top() + 50, 500, 300);
    t->setGeometry(chosen);
    // Closing stores the geometry, so the next window of this kind reopens exactly there.
    t->close();
    TShabl *again = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QCOMPARE(again->geometry(), chosen);
    TShabl *second = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    // A second window, open at the same time, is not placed on the first one's corner.
    QVERIFY(second->geometry().topLeft() != chosen.topLeft());
    // the main window too
    const QRect mainChosen(area.left() + 10, area.top() + 20, 640, 400);
    second->close();
    again->close();
    w->setGeometry(mainChosen);
    // Rebuilding the fixture shows that the main window's geometry is saved at teardown and
    // restored by start().
    tearDown();
    start();
    QCOMPARE(w->geometry(), mainChosen);
}

// Screen readers and automation find commands by name: every ribbon and
// quick-access button and every menu entry of every table window has one.
void TstTemplateWindows::everyCommandIsNamed()
{
    ownFiles();
    start();
    addLines({u"a"_s});
    const QList<QWidget *> windows = {w, newest<TShabl>(w, u"actTemplates"_s), newest<TBlockFrm>(w, u"actBlocks"_s),
                                      newest<TUn_BaseFrm>(w, u"actBase"_s)};
    for (QWidget *window : windows) {
        QVERIFY(window);
        int named = 0;
        for (const Ribbon *r : window->findChildren<Ribbon *>()) {
            for (const QToolButton *b : r->findChildren<QToolButton *>()) {
                // Only buttons bound to an action, and the collapsed-group button, are counted and
                // checked; all other tool buttons are skipped.
                if (!b->defaultAction() && b->objectName() != u"RibbonCollapsedGroup")
                    continue;
                ++named;
                // The failure message names the window and the button.
                QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(window->objectName() + u' ' + b->objectName()));
            }
            for (const QAction *a : r->applicationMenu()->actions())
                QVERIFY2(a->isSeparator() || !a->text().isEmpty(), qPrintable(window->objectName() + u' ' + a->objectName()));
        }
        // More than eight checked buttons per window, so a window with an empty ribbon cannot
        // pass.
        QVERIFY(named > 8);
    }
}

void TstTemplateWindows::templatesLayout()
{
    ownFiles();
    start();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(t && t->isVisible());
    // not above the main window's own dialogs
    QVERIFY(!(t->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(t->windowTitle(), u"Шаблоны"_s);
    QCOMPARE(t->ribbon()->tabTitle(0), u"База"_s);
    // The template link starts switched on.
    QVERIFY(t->linkBox()->isChecked());
    QCOMPARE(t->listGrid()->widthsKey(), u"GridShab1"_s);
    QCOMPARE(t->linesGrid()->widthsKey(), u"GridShab2"_s);
    QCOMPARE(t->listGrid()->model()->headerData(0, Qt::Horizontal).toString(), u"№"_s);
    QCOMPARE(t->linesGrid()->model()->columnCount(), 8);
    QCOMPARE(t->linesGrid()->model()->headerData(4, Qt::Horizontal).toString(), u"Еденица измерения"_s);
    QVERIFY(m_prompter->errors().isEmpty());
    // the shipped templates: the link shows the first template's lines only
    Table &list = *m_app->dm().CDMainShab;
    Table &lines = *m_app->dm().CDShab;
    // ownFiles() supplied the shipped templates, so neither table may be empty.
    QVERIFY(!list.isEmpty());
    QVERIFY(!lines.isEmpty());
    const QString first = list.text(u"Otm");
    const int linked = lines.recordCount();
    for (const QString &n : names(lines, u"Otm"))
        QCOMPARE(n, first);
    // a line of no template shows only while the link is off
    t->linkBox()->setChecked(false);
    // The line is appended with the link off and posted without a template number.
    lines.append();
    lines.setValue(u"Name", u"Без шаблона"_s);
    lines.post();
    QCOMPARE(lines.text(u"Otm"), QString());
    t->linkBox()->setChecked(true);
    // Turning the link back on hides it again, and the count returns to the linked lines.
    QCOMPARE(lines.recordCount(), linked);
    QVERIFY(t->statusText(1).startsWith(u"Всего записей:"));

    // a second press shows a further window without blocking
    TShabl *t2 = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(t2 && t2 != t && t2->isVisible());
    QVERIFY(!t2->isModal());
}

void TstTemplateWindows::twoTemplateWindowsWriteBackOnce()
{
    ownFiles();
    start();
    TShabl *a = newest<TShabl>(w, u"actTemplates"_s);
    TShabl *b = newest<TShabl>(w, u"actTemplates"_s);
    // Both windows share one lines table, so edits from either are kept in the same place.
    QCOMPARE(&a->linesGrid()->tableModel()->table(), &b->linesGrid()->tableModel()->table());

    Table &list = *m_app->dm().CDMainShab;
    Table &lines = *m_app->dm().CDShab;
    // Clicking the grid makes its table the active one, which actAdd needs before it does
    // anything.
    QTest::mouseClick(a->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    a->action(u"actAdd"_s)->trigger();
    lines.edit();
    lines.setValue(u"Name", u"Из окна A"_s);
    lines.post();
    QTest::mouseClick(b->listGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    b->action(u"actAdd"_s)->trigger();
    list.edit();
    list.setValue(u"Name", u"Из окна B"_s);
    list.post();
    a->close();
    b->close();

    // Destroying the application writes the tables back; the files are then read directly.
    m_app.reset();
    auto read = [](const QString &path, int field) {
        QStringList out;
        // Collects field 1 of every row stored in the file.
        for (const PacketRow &r : TableFile::read(path).rows)
            out << r.values.at(field).toString();
        return out;
    };
    QVERIFY(read(own(TemplateStore::LinesFile), 1).contains(u"Из окна A"_s));
    QVERIFY(read(own(TemplateStore::ListFile), 1).contains(u"Из окна B"_s));
}

void TstTemplateWindows::quickSave_data()
{
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("written") << true;
    QTest::newRow("folder missing") << false;
}

void TstTemplateWindows::quickSave()
{
    QFETCH(bool, folderThere);
    ownFiles();
    // The shipped row count is read before start(), so the saved file can be expected to hold one
    // row more.
    const size_t shipped = TableFile::read(own(TemplateStore::LinesFile)).rows.size();
    start();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    Table &lines = *m_app->dm().CDShab;
    QTest::mouseClick(t->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    t->action(u"actAdd"_s)->trigger();
    const QString before = lines.fileName();
    // The missing subfolder is never created.
    const QString folder = folderThere ? m_dir->path() + u'/' : m_dir->filePath(u"missing/"_s);
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, folder);
    t->action(u"actQuickSave"_s)->trigger();
    if (folderThere) {
        QVERIFY(m_prompter->errors().isEmpty());
        // A successful save clears the pending change and rebinds the table to the new folder.
        QCOMPARE(lines.changeCount(), 0);
        QCOMPARE(lines.fileName(), folder + TemplateStore::LinesFile);
        QCOMPARE(TableFile::read(lines.fileName()).rows.size(), shipped + 1);
    } else {
        QCOMPARE(m_prompter->errors().size(), 1);
        // The failure is reported once, naming the list file in the missing folder, and the lines
        // keep their change and old file name.
        QVERIFY(m_prompter->errors().constFirst().contains(folder + TemplateStore::ListFile));
        QCOMPARE(lines.changeCount(), 1);
        QCOMPARE(lines.fileName(), before);
    }
}

void TstTemplateWindows::transferInsertsTheTemplateInOrder()
{
    ownFiles();
    start();
    addLines({u"s1"_s, u"s2"_s});
    // With the first line current, the template's lines are inserted ahead of s1 and s2.
    doc->first();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    const QStringList shown = names(*m_app->dm().CDShab);
    QVERIFY(shown.size() > 1);
    t->action(u"actTransfer"_s)->trigger();
    QCOMPARE(names(*doc), shown + (QStringList{u"s1"_s, u"s2"_s}));
    QCOMPARE(doc->valueAt(0, doc->field(u"NRec")).toInt(), 2);
    QCOMPARE(doc->valueAt(1, doc->field(u"NRec")).toInt(), 3);
}

void TstTemplateWindows::commandsWaitForAClickedTable()
{
    ownFiles();
    start();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    Table &lines = *m_app->dm().CDShab;
    const int before = lines.recordCount();
    // Before any grid is clicked no table is active, so Delete and Add change nothing.
    QVERIFY(!t->activeTable());
    t->action(u"actDelete"_s)->trigger();
    t->action(u"actAdd"_s)->trigger();
    QCOMPARE(lines.recordCount(), before);
    QTest::mouseClick(t->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(t->activeTable(), &lines);
    t->action(u"actAdd"_s)->trigger();
    QCOMPARE(lines.recordCount(), before + 1);
    // with the link on the new line belongs to the current template
    QCOMPARE(lines.text(u"Otm"), m_app->dm().CDMainShab->text(u"Otm"));
}

// The list and the lines keep their own histories: the keys go back in the
// table whose grid was used last, and a "Перенос" goes back in the
// specification's.
void TstTemplateWindows::undoFollowsTheUsedGrid()
{
    ownFiles();
    start();
    addLines({u"s1"_s});
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(activate(t));
    Table &list = *m_app->dm().CDMainShab;
    Table &lines = *m_app->dm().CDShab;
    // every line, whichever template the link shows
    const auto count = [](const Table &table) { return table.packet(false).rows.size(); };
    const size_t listBefore = count(list);
    const size_t linesBefore = count(lines);
    QTest::mouseClick(t->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    t->action(u"actAdd"_s)->trigger();
    QTest::mouseClick(t->listGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    t->action(u"actAdd"_s)->trigger();
    QCOMPARE(count(list), listBefore + 1);
    QCOMPARE(count(lines), linesBefore + 1);
    // The list grid was used last, so Ctrl+Z undoes the list's addition and leaves the lines
    // alone.
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(list), listBefore);
    QCOMPARE(count(lines), linesBefore + 1);
    QTest::mouseClick(t->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Clicking the lines grid switches to their history, and the undo hint names the step that is
    // waiting.
    QCOMPARE(t->action(u"actUndo"_s)->property("hintTitle").toString(), u"Отменить: Добавление строки"_s);
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(count(lines), linesBefore);
    // The lines' history is now empty.
    QVERIFY(!t->action(u"actUndo"_s)->isEnabled());

    const QStringList spec = names(*doc);
    t->action(u"actTransfer"_s)->trigger();
    QVERIFY(names(*doc).size() > spec.size());
    // The transfer is undone from the main window, not from the template window.
    w->action(u"actUndo"_s)->trigger();
    QCOMPARE(names(*doc), spec);
}

// Lines moved into a block go back to the specification, and out of the
// block, from either window.
void TstTemplateWindows::blockCutIsUndoneInBoth()
{
    ownFiles();
    start();
    addLines({u"s1"_s, u"s2"_s, u"s3"_s});
    TBlockFrm *b = newest<TBlockFrm>(w, u"actBlocks"_s);
    // Opening the block window moves all three lines out of the specification.
    QCOMPARE(block().recordCount(), 3);
    QCOMPARE(doc->recordCount(), 0);
    QVERIFY(activate(w));
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(names(*doc), (QStringList{u"s1"_s, u"s2"_s, u"s3"_s}));
    QVERIFY(block().isEmpty());
    QVERIFY(activate(b));
    // After undoing in the main window, the block window offers the redo.
    QVERIFY(b->action(u"actRedo"_s)->isEnabled());
    QTest::keyClick(b, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(block().recordCount(), 3);
    QVERIFY(doc->isEmpty());
    QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->recordCount(), 3);
    QVERIFY(block().isEmpty());
}

void TstTemplateWindows::blockLayout()
{
    ownFiles();
    start();
    addLines({u"a"_s});
    TBlockFrm *b = newest<TBlockFrm>(w, u"actBlocks"_s);
    QVERIFY(b && b->isVisible());
    QVERIFY(!(b->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(b->grid()->widthsKey(), u"GridBlock"_s);
    QCOMPARE(b->grid()->model()->columnCount(), 10);
    // Column 0 is the mark column, with an empty header.
    QCOMPARE(b->grid()->model()->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(b->grid()->model()->headerData(9, Qt::Horizontal).toString(), u"Примечания"_s);
    auto *menu = b->findChild<QMenu *>(u"SortMenu"_s);
    QVERIFY(menu);
    // Eight entries; the exact texts are compared, including entry 1's trailing space.
    QCOMPARE(menu->actions().size(), 8);
    QCOMPARE(menu->actions().at(1)->text(), u"Сортировка по полю \"Тип\" "_s);
    QCOMPARE(menu->actions().at(4)->text(), u"Сортировка по полю \"Ед. Измерения\""_s);
    QCOMPARE(b->statusText(1), u"Всего записей:1"_s);

    // a header click sorts by its field; the mark column does not sort
    b->grid()->sortByColumn(0);
    // Sorting on the mark column leaves the sort field empty, while column 2 sorts by Name.
    QCOMPARE(block().sortField(), QString());
    b->grid()->sortByColumn(2);
    QCOMPARE(block().sortField(), u"Name"_s);
}

void TstTemplateWindows::blockQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("OK empties") << int(Prompter::Answer::Ok);
    QTest::newRow("Cancel keeps") << int(Prompter::Answer::Cancel);
}

void TstTemplateWindows::blockQuestion()
{
    QFETCH(int, answer);
    ownFiles();
    start();
    addLines({u"a"_s, u"b"_s, u"c"_s});
    TBlockFrm *b = newest<TBlockFrm>(w, u"actBlocks"_s);
    QCOMPARE(block().recordCount(), 3);
    QVERIFY(doc->isEmpty());
    // The answer is queued before close(), because the question is asked during the close.
    m_prompter->answers.enqueue(Prompter::Answer(answer));
    b->close();
    QCOMPARE(warnings(), 1);
    const bool ok = answer == int(Prompter::Answer::Ok);
    // OK closes the window and empties the block with no pending change; Cancel keeps both the
    // window and the three lines.
    QCOMPARE(b->isVisible(), !ok);
    QCOMPARE(block().recordCount(), ok ? 0 : 3);
    if (ok)
        QCOMPARE(block().changeCount(), 0);
}

void TstTemplateWindows::exportIntoTheSpecificationAsksNothing()
{
    ownFiles();
    start();
    addLines({u"s1"_s, u"x3"_s, u"s3"_s, u"s4"_s, u"x5"_s});
    // grouped as the user would: click a cell of the name column, type the prefix
    doc->first();
    // Selecting cell (1, 1) and emitting cellClicked chooses the name column for grouping by the
    // prefix typed below.
    w->grid()->setCurrentIndex(w->grid()->model()->index(1, 1));
    Q_EMIT w->grid()->cellClicked(1, 1);
    w->findChild<QLineEdit *>(u"FiltEdit"_s)->setText(u"x"_s);
    w->action(u"actGroup"_s)->trigger();
    // Grouping on "x" leaves x3 and x5.
    QCOMPARE(doc->recordCount(), 2);

    TBlockFrm *b = newest<TBlockFrm>(w, u"actBlocks"_s);
    // Opening the block cuts the grouped lines and drops the grouping.
    QVERIFY(!doc->isFiltered());
    QCOMPARE(names(*doc), (QStringList{u"s1"_s, u"s3"_s, u"s4"_s}));
    // The block holds them in reverse order.
    QCOMPARE(names(block()), (QStringList{u"x5"_s, u"x3"_s}));
    block().last(); // a click in the block does not scramble the order
    doc->setRecNo(3);
    b->action(u"actExport"_s)->trigger();
    // The lines land between s3 and s4, back in x3, x5 order, with no question asked.
    QCOMPARE(names(*doc), (QStringList{u"s1"_s, u"s3"_s, u"x3"_s, u"x5"_s, u"s4"_s}));
    QVERIFY(block().isEmpty());
    QVERIFY(!b->isVisible());
    QCOMPARE(warnings(), 0);
}

void TstTemplateWindows::exportIntoTheShownBase()
{
    ownFiles();
    start();
    addLines({u"s1"_s});
    TUn_BaseFrm *base = newest<TUn_BaseFrm>(w, u"actBase"_s);
    QVERIFY(base);
    Table &b = *m_app->dm().CDSBase;
    const int before = b.recordCount();
    // Record 2 of the base is current; its name is kept to check what follows the insertion.
    b.setRecNo(2);
    const QString second = b.text(u"Name");
    TBlockFrm *blk = newest<TBlockFrm>(w, u"actBlocks"_s);
    // The category set in the block has to survive the export.
    block().edit();
    block().setValue(u"Kategoria", u"Арматура"_s);
    block().post();
    // Yes sends the block into the base.
    m_prompter->answers.enqueue(Prompter::Answer::Yes);
    blk->action(u"actExport"_s)->trigger();
    QCOMPARE(b.recordCount(), before + 1);
    // The new record becomes current, and the former record 2 follows it.
    QCOMPARE(b.text(u"Name"), u"s1"_s);
    QCOMPARE(b.text(u"Kategoria"), u"Арматура"_s);
    b.next();
    QCOMPARE(b.text(u"Name"), second);
    // The block had cut s1 from the specification, so it stays empty.
    QVERIFY(doc->isEmpty());
}

void TstTemplateWindows::ownerClosingWithAFullBlock_data()
{
    QTest::addColumn<bool>("fromBase");
    QTest::newRow("program end") << false;
    QTest::newRow("base window") << true;
}

void TstTemplateWindows::ownerClosingWithAFullBlock()
{
    QFETCH(bool, fromBase);
    ownFiles();
    start();
    QWidget *owner = w;
    if (fromBase) {
        owner = newest<TUn_BaseFrm>(w, u"actBase"_s);
        QVERIFY(owner);
    } else {
        addLines({u"a"_s, u"b"_s});
    }
    // A block opened from the base takes every base record; from the main window it takes the two
    // added lines.
    const int lines = fromBase ? m_app->dm().CDSBase->recordCount() : 2;
    QVERIFY(newest<TBlockFrm>(owner, u"actBlocks"_s));
    QCOMPARE(block().recordCount(), lines);

    m_prompter->answers.enqueue(Prompter::Answer::Cancel);
    // Cancel at the warning makes close() refuse and keeps the block.
    QVERIFY(!owner->close());
    QVERIFY(owner->isVisible());
    QCOMPARE(block().recordCount(), lines);
    QCOMPARE(warnings(), 1);

    // OK, then No to the specification's own question
    m_prompter->answers.enqueue(Prompter::Answer::Ok);
    m_prompter->answers.enqueue(Prompter::Answer::No);
    // The warning is asked again and answered OK, then the specification's own question is
    // answered No.
    QVERIFY(owner->close());
    QCOMPARE(warnings(), 2);
    QVERIFY(block().isEmpty());
}

// A new template has no number yet: a line typed for it is posted once,
// without the numbering announcing the line to itself without end.
void TstTemplateWindows::lineTypedForATemplateWithoutNumber()
{
    ownFiles();
    start();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    QVERIFY(activate(t));
    Table &list = *m_app->dm().CDMainShab;
    Table &lines = *m_app->dm().CDShab;
    const int linesBefore = lines.recordCount();
    DataGrid *l = t->listGrid();
    // Clicking a list cell makes the list the active table.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(0, 1)).center());
    list.last();
    l->setFocus();
    QTest::keyClick(l, Qt::Key_Down); // a new template, its number empty
    QCOMPARE(list.state(), Table::State::Insert);
    // With the link on, the new template shows no lines.
    QVERIFY(lines.isEmpty());
    QTest::mouseClick(t->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    t->linesGrid()->setFocus();
    // Typing into the focused lines grid opens a cell editor.
    type(u"x"_s);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != t->linesGrid());
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY waits until the confirmed text has been posted.
    QTRY_COMPARE(lines.text(u"Name"), u"x"_s);
    QCOMPARE(lines.text(u"Otm"), QString());
    t->linkBox()->setChecked(false);
    // Exactly one line was added, so it was posted only once.
    QCOMPARE(lines.recordCount(), linesBefore + 1);
    QVERIFY(names(lines).contains(u"x"_s));
    QVERIFY(m_prompter->errors().isEmpty());
}

void TstTemplateWindows::typedTextSurvivesTheOtherWindow_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("click in the other window") << false;
    QTest::newRow("the other window's Перенос") << true;
}

// Text typed in window B and not yet confirmed is posted before window A
// does anything to the shared tables.
void TstTemplateWindows::typedTextSurvivesTheOtherWindow()
{
    QFETCH(bool, transfer);
    ownFiles();
    start();
    TShabl *a = newest<TShabl>(w, u"actTemplates"_s);
    TShabl *b = newest<TShabl>(w, u"actTemplates"_s);
    Table &lines = *m_app->dm().CDShab;
    QVERIFY(!lines.isEmpty());
    QVERIFY(activate(b));
    // Leaves an open, unconfirmed editor in B's cell (0, 0).
    QWidget *editor = typeIntoCell(b->linesGrid(), 0, 0, u"НабраноВB"_s);
    QVERIFY(editor);
    a->linkBox()->setChecked(false); // A shows other lines than B
    QVERIFY(activate(a));
    if (transfer) {
        a->action(u"actTransfer"_s)->trigger();
        QVERIFY(names(*doc).contains(u"НабраноВB"_s));
    } else {
        QTest::mouseClick(a->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    QVERIFY(names(lines).contains(u"НабраноВB"_s));
    // The text was posted and the table is back to browsing.
    QCOMPARE(lines.state(), Table::State::Browse);
    QVERIFY(m_prompter->errors().isEmpty());
}

// "Добавить" after a number typed for a new template makes a line of that
// template, in sight, and "Перенос" carries it.
void TstTemplateWindows::linesFollowATypedTemplateNumber()
{
    ownFiles();
    start();
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    Table &list = *m_app->dm().CDMainShab;
    Table &lines = *m_app->dm().CDShab;
    QTest::mouseClick(t->listGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Adds a new template; with the link on it has no lines yet.
    t->action(u"actAdd"_s)->trigger();
    QVERIFY(lines.isEmpty());
    list.edit();
    list.setValue(u"Otm", u"77"_s); // as the grid does while the number is typed
    QTest::mouseClick(t->linesGrid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The new line takes the number 77 from the list's edited but unposted record.
    t->action(u"actAdd"_s)->trigger();
    QCOMPARE(lines.recordCount(), 1);
    QCOMPARE(lines.text(u"Otm"), u"77"_s);
    lines.edit();
    lines.setValue(u"Name", u"Строка 77"_s);
    lines.post();
    // Only that line is shown, so the transfer carries only it.
    t->action(u"actTransfer"_s)->trigger();
    QCOMPARE(names(*doc), QStringList{u"Строка 77"_s});
}

void TstTemplateWindows::programEndAsksEveryWindowFirst_data()
{
    QTest::addColumn<int>("documentAnswer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Cancel at the document keeps the block") << int(Prompter::Answer::Cancel) << false;
    QTest::newRow("No at the document empties the block") << int(Prompter::Answer::No) << true;
}

// The block's question comes first, but its lines go only when the program
// really ends.
void TstTemplateWindows::programEndAsksEveryWindowFirst()
{
    QFETCH(int, documentAnswer);
    QFETCH(bool, ends);
    ownFiles();
    start();
    addLines({u"a"_s, u"b"_s, u"c"_s});
    doc->setRecNo(3);
    QVERIFY(newest<TBlockFrm>(w, u"actBlocks"_s));
    QCOMPARE(block().recordCount(), 3);
    // "d" is added after the block took a, b and c, and stays unsaved in the document.
    addLines({u"d"_s});
    // The queue order follows the questions: the block's warning first, then the document's
    // question.
    m_prompter->answers.enqueue(Prompter::Answer::Ok);
    m_prompter->answers.enqueue(Prompter::Answer(documentAnswer));
    // close() returns whether the program really ends.
    QCOMPARE(w->close(), ends);
    QCOMPARE(warnings(), 1);
    QCOMPARE(block().recordCount(), ends ? 0 : 3);
    // "Нет" gives up the document's unsaved lines too
    QCOMPARE(names(*doc), ends ? QStringList() : QStringList{u"d"_s});
    if (!ends) {
        // asked again, as if for the first time
        m_prompter->answers.enqueue(Prompter::Answer::Cancel);
        QVERIFY(!w->close());
        QCOMPARE(warnings(), 2);
        QCOMPARE(block().recordCount(), 3);
    }
}

void TstTemplateWindows::exportChoosesItsTarget_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("target"); // base, spec or none
    QTest::newRow("Да: the base") << int(Prompter::Answer::Yes) << u"base"_s;
    QTest::newRow("Нет: the specification") << int(Prompter::Answer::No) << u"spec"_s;
    QTest::newRow("Cancel: nowhere") << int(Prompter::Answer::Cancel) << u"none"_s;
}

// A block cut from the base reaches the specification although a base
// window is open, hidden or not.
void TstTemplateWindows::exportChoosesItsTarget()
{
    QFETCH(int, answer);
    QFETCH(QString, target);
    ownFiles();
    start();
    auto *base = newest<TUn_BaseFrm>(w, u"actBase"_s);
    QVERIFY(base);
    Table &b = *m_app->dm().CDSBase;
    // The name of record 1 is kept to check that the lines keep their order in the specification.
    b.setRecNo(1);
    const QString first = b.text(u"Name");
    const int inBase = b.recordCount();
    // A block opened from the base takes every base record.
    TBlockFrm *blk = newest<TBlockFrm>(base, u"actBlocks"_s);
    QVERIFY(blk);
    QCOMPARE(block().recordCount(), inBase);
    base->showMinimized();
    m_prompter->answers.enqueue(Prompter::Answer(answer));
    blk->action(u"actExport"_s)->trigger();
    // Exporting asks a question even while the base window is minimised.
    QCOMPARE(m_prompter->shown.constLast().kind, u"question"_s);
    // Yes returns every line to the base; No sends them to the specification; Cancel leaves them
    // in the block.
    QCOMPARE(b.recordCount(), target == u"base" ? inBase : 0);
    QCOMPARE(doc->recordCount(), target == u"spec" ? inBase : 0);
    QCOMPARE(block().recordCount(), target == u"none" ? inBase : 0);
    if (target == u"spec")
        QCOMPARE(names(*doc).constFirst(), first);
}

// "Перенос" says how many lines it added, and lines a grouping would hide
// come into sight.
void TstTemplateWindows::transferSaysWhatItAdded()
{
    ownFiles();
    start();
    addLines({u"s1"_s, u"x2"_s});
    // Row 1, column 1 chooses the name column for the grouping on "x".
    Q_EMIT w->grid()->cellClicked(1, 1);
    w->findChild<QLineEdit *>(u"FiltEdit"_s)->setText(u"x"_s);
    w->action(u"actGroup"_s)->trigger();
    QCOMPARE(doc->recordCount(), 1);
    TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
    const int shown = m_app->dm().CDShab->recordCount();
    QVERIFY(shown > 1);
    t->action(u"actTransfer"_s)->trigger();
    QVERIFY(!doc->isFiltered());
    // The grouping is dropped, so both of the document's own lines count along with the
    // transferred ones.
    QCOMPARE(doc->recordCount(), 2 + shown);
    const QStringList said = notifications(t);
    QCOMPARE(said.size(), 1);
    // The one notification states the number of added lines in AddedLines' wording.
    QVERIFY2(said.constFirst().contains(AddedLines::text(shown)), qPrintable(said.constFirst()));
}

void TstTemplateWindows::batchIsOneChangeForTheGrids_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("template Перенос") << u"transfer"_s;
    QTest::newRow("Блоки") << u"cut"_s;
    QTest::newRow("Экспорт") << u"export"_s;
}

// A batch of lines reaches the specification's grid, and the block's, as
// one change.
void TstTemplateWindows::batchIsOneChangeForTheGrids()
{
    QFETCH(QString, command);
    ownFiles();
    start();
    addLines({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    if (command == u"transfer") {
        TShabl *t = newest<TShabl>(w, u"actTemplates"_s);
        QVERIFY(m_app->dm().CDShab->recordCount() > 1);
        // The watcher is attached to the main grid's model before the transfer.
        Announced announced(w->grid()->model());
        t->action(u"actTransfer"_s)->trigger();
        QVERIFY2(announced.once(), qPrintable(announced.counts()));
        // The cut and export checks below do not apply to a transfer.
        return;
    }
    // Opening the block window is the cut, so it has to reach the specification's grid as one
    // change.
    Announced spec(w->grid()->model());
    TBlockFrm *b = newest<TBlockFrm>(w, u"actBlocks"_s);
    QVERIFY2(spec.once(), qPrintable(spec.counts()));
    QCOMPARE(block().recordCount(), 4);
    if (command == u"export") {
        Announced again(w->grid()->model());
        // The export is watched on both grids, since it empties the block and refills the
        // specification.
        Announced inBlock(b->grid()->model());
        b->action(u"actExport"_s)->trigger();
        QVERIFY2(again.once(), qPrintable(again.counts()));
        QVERIFY2(inBlock.once(), qPrintable(inBlock.counts()));
        QCOMPARE(names(*doc), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    }
}

QTEST_MAIN(TstTemplateWindows)
#include "tst_templatewindows.moc"
