/*
 * Drives the main specification window end to end through AppFixture. Each test starts the
 * application, acts through actions, keys, mouse clicks or direct calls on the document table doc,
 * then checks doc, the grid, the status panels, the title and the files written under m_dir.
 * m_prompter answers dialogs from queues filled beforehand, fileNames for file dialogs and answers
 * for questions, and records each dialog it shows in shown. So every answer a command will need
 * must be queued before the command is triggered. Settings written to m_store before start()
 * change what the window reads as it starts.
 */
#include "TestTables.h"
#include "AppFixture.h"
#include "core/document/FileOwner.h"
#include "Typing.h"
#include "ui/app/Startup.h"
#include "ui/app/unVedaz.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/common/Error.h"
#include "core/shell/Registry.h"
#include "ui/profiles/TitleBlockEditor.h"
#include "ui/profiles/unProf.h"
#include "ui/widgets/AddedLines.h"
#include "ui/widgets/ColorSelector.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/FindDialog.h"
#include "ui/widgets/QuickSearchBar.h"
#include "ui/widgets/TableModel.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QScreen>
#include <QStatusBar>
#include <QSysInfo>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Combines QObject, needed for the test slots, with AppFixture. The tests use the fixture's
// members w, doc, m_prompter, m_store, m_dir, m_app and m_desktop directly.
class TstMainWindow : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startWithEmptySettings();
    void startWithShippedData();
    void ribbonLayout();
    void typingPostsOnLeavingTheLine();
    void keyboardStartsNewLines();
    void closeQuestion_data();
    void closeQuestion();
    void yesThenCancelKeepsTheWindow();
    void newDocumentWritesBackTheOldOne();
    void newAsksBeforeLosingUnboundLines();
    void saveAsAndReopen();
    void quickSaveWritesTheCopy();
    void failedOpenKeepsTheDocument_data();
    void failedOpenKeepsTheDocument();
    void fileWrittenByAnotherProgram_data();
    void fileWrittenByAnotherProgram();
    void openingAFileAnotherCopyHolds_data();
    void openingAFileAnotherCopyHolds();
    void ctrlHomeEndPastAnOpenEditor_data();
    void ctrlHomeEndPastAnOpenEditor();
    void addedLinesText_data();
    void addedLinesText();
    void failedWriteIsReported();
    void statusLineFollowsTheTable();
    void sheetColours();
    void ribbonLineCommands();
    void sortMenu();
    void clickChoosesGroupingColumn();
    void groupingWithoutColumnSaysNothing();
    void findDialogMovesTheCurrentCell();
    void quickSearch();
    void undoDropsTheTypedText();
    void typedTextReachesEveryCommand_data();
    void typedTextReachesEveryCommand();
    void clickAndTypeAtOnce();
    void pastedLineBreaksStayVisible();
    void numberColumnsDoNotComplete();
    void spreadsheetClipboard();
    void deleteClearsTheSelectedCells();
    void keyboardShortcuts();
    void titleNamesTheDocument();
    void cutTextShowsWholeInATooltip();
    void placedInsideTheScreen();
    void exportSaysWhereTheDrawingIs();
    void endingAsksEveryWindowFirst_data();
    void endingAsksEveryWindowFirst();
    void statusLineAfterOpenUnderGrouping();
    void columnsKeepTheirCaptionsReadable();
    void gridFillsTheWindowAndShowsEveryNumber();
    void renumberIsOneStep();
    void fileDialogsStartInTheLastFolder();
    void sortedLinesStayPutAfterAnEdit();
    void exportWritesAndOpensTheDrawing();

};

void TstMainWindow::init()
{
    // Qt Test calls init before each test function and before each data row of a data-driven one,
    // so every row gets its own fixture.
    setUp();
}

void TstMainWindow::cleanup()
{
    tearDown();
}

void TstMainWindow::startWithEmptySettings()
{
    // With start(false) the install path variable is not found. Both the main window and the
    // hidden profile window look it up, which gives two identical errors.
    start(false);
    // the main window's lookup, then the hidden profile window's own
    QCOMPARE(m_prompter->errors(), QStringList(2, u"Нет переменной Path_BaseInstal"_s));
    // The per-user folder is still created.
    QVERIFY(QFileInfo(perUser()).isDir());
    // The profile table is not active.
    QVERIFY(!m_app->dm().CDSShtamp->isActive());
    // the rows keep their colours although the profile lookup failed
    QCOMPARE(w->document().settings.ColStr1, 23);
    QCOMPARE(w->document().settings.ColorRGB12, 10079487u);
    addLines({u"a"_s});
    // One line falls within the first sheet's 23, so its column 1 takes the first-sheet
    // background.
    const QVariant brush = w->grid()->model()->data(w->grid()->model()->index(0, 1), Qt::BackgroundRole);
    QCOMPARE(brush.value<QColor>(), QColor(0xFF, 0xCC, 0x99));
    QCOMPARE(w->windowTitle(), u"*RANVEKO - Подготовка спецификации"_s); // unsaved lines
}

void TstMainWindow::startWithShippedData()
{
    // Both values are written before start because they are read only while starting. Kol1List
    // shows up as ColStr1 (30), and KolStrACAD as the string ColStrACAD ("40").
    m_store->writeInteger(Registry::ProgramKey, Registry::Kol1List, 30);
    m_store->writeInteger(Registry::ProgramKey, Registry::KolStrACAD, 40);
    start();
    QCOMPARE(m_prompter->errors(), QStringList());
    Table *prof = m_app->dm().CDSShtamp;
    QVERIFY(prof->isActive());
    QCOMPARE(prof->text(u"NameProf"), u"Основной"_s);
    // The profile is read from the installed data folder. Separators are normalised so the
    // comparison works on any platform.
    QCOMPARE(QDir::fromNativeSeparators(prof->fileName()), installed() + u"ranveko_vedaz_shtamp.xml"_s);
    QCOMPARE(w->findChild<QComboBox *>(u"DBComboBox1"_s)->currentText(), u"Основной"_s);
    QCOMPARE(w->document().settings.ColStr1, 30);
    QCOMPARE(w->document().settings.ColStrACAD, u"40"_s);
    QCOMPARE(doc->recordCount(), 0);
    QVERIFY(doc->fileName().isEmpty());
    // With no records the panels show only their captions. The record number and total are blank,
    // and the changes panel has no colon.
    QCOMPARE(w->statusText(0), u"Запись №  "_s);
    QCOMPARE(w->statusText(1), u"Всего записей:  "_s);
    QCOMPARE(w->statusText(2), u"Изменений"_s);
    // The starting size is 200 pixels narrower than the screen, with a fixed height of 647.
    QCOMPARE(w->width(), w->screen()->geometry().width() - 200);
    QCOMPARE(w->height(), 647);
}

void TstMainWindow::ribbonLayout()
{
    start();
    Ribbon *r = w->ribbon();
    QCOMPARE(r->tabCount(), 3);
    // The three titles, joined in tab order, must give the expected string, so both the names and
    // the order are checked.
    QCOMPARE(r->tabTitle(0) + r->tabTitle(1) + r->tabTitle(2), u"ФайлЭкспортНастройка"_s);
    QStringList groups;
    // Groups of the file tab in display order.
    for (RibbonGroup *g : r->groups(TVedazFr::FileTab))
        groups << g->title();
    QCOMPARE(groups, (QStringList{u"Буфер"_s, u"Редактирование"_s, u"Блоки"_s, u"Навигация"_s, u"Импорт"_s,
                                  u"Открыть базу спецификации"_s, u"Инструменты"_s, u"Стили"_s, u"Профиль"_s}));
    QStringList menu;
    // Separators are written as "|", so the menu's whole structure, including the trailing
    // separator, is compared as one list.
    for (QAction *a : r->applicationMenu()->actions())
        menu << (a->isSeparator() ? u"|"_s : a->text());
    QCOMPARE(menu, (QStringList{u"&Новый"_s, u"&Открыть"_s, u"&Сохранить"_s, u"&Сохранить как"_s, u"|"_s,
                                u"Отменить"_s, u"Вернуть"_s, u"|"_s, u"Импорт файла обмена"_s, u"База спецификации"_s, u"Экспорт"_s, u"|"_s, u"Выход"_s,
                                u"|"_s}));
    QAction *a3 = w->action(u"a3Act"_s);
    QCOMPARE(a3->text(), u"А3 "_s);
    // Actions carry their hover hint as the dynamic properties hintTitle and hintText, read here
    // and in the undo test.
    QCOMPARE(a3->property("hintText").toString(), u"в формат DWG А3"_s);
    QAction *down = w->action(u"actMoveDown"_s);
    QCOMPARE(down->property("hintTitle").toString(), u"Перемещение"_s);
    QCOMPARE(down->property("hintText").toString(), u"записи на одну позицию ниже"_s);
    // Header height, the caption of column 8 and the width of column 1 are fixed design values.
    QCOMPARE(w->grid()->horizontalHeader()->height(), 66);
    QCOMPARE(w->grid()->model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), u"Примечание"_s);
    QCOMPARE(w->grid()->columnWidth(1), 272);
}

void TstMainWindow::typingPostsOnLeavingTheLine()
{
    start();
    addLines({u"a"_s, u"b"_s});
    // Each added line counts as one change.
    QCOMPARE(doc->changeCount(), 2);
    DataGrid *g = w->grid();
    g->setCurrentIndex(g->model()->index(0, 1));
    QVERIFY(g->model()->setData(g->model()->index(0, 1), u"Клапан"_s, Qt::EditRole));
    QVERIFY(g->model()->setData(g->model()->index(0, 2), u"КПУ"_s, Qt::EditRole));
    // Two cells of the same line are edited. The table is in Edit state but nothing is posted yet,
    // so the count stays at 2.
    QCOMPARE(doc->state(), Table::State::Edit);
    QCOMPARE(doc->changeCount(), 2);
    // Moving the current index to another row posts the pending edit. Both cells count as one
    // change, giving 3.
    g->setCurrentIndex(g->model()->index(1, 1));
    QCOMPARE(doc->state(), Table::State::Browse);
    QCOMPARE(doc->changeCount(), 3); // one line edited: one change
    // recNo is 1-based: row index 1 is record 2.
    QCOMPARE(doc->recNo(), 2);
    // a number column refuses what is not a whole number
    QVERIFY(!g->model()->setData(g->model()->index(1, 0), u"x1"_s, Qt::EditRole));
    // The message comes from the table's own type check of the NRec field.
    QCOMPARE(m_prompter->errors().last(), u"'x1' is not a valid integer value for field 'NRec'"_s);
}

void TstMainWindow::keyboardStartsNewLines()
{
    start();
    DataGrid *g = w->grid();
    g->setFocus();
    // A letter key on the grid of an empty table opens an editor on a new line. The editor
    // receives the letter too, unshifted, which gives "k" + "lapan" = "klapan".
    QTest::keyClick(g, Qt::Key_K);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != g);
    QTest::keyClicks(editor, u"lapan"_s);
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits on the next turn of the loop
    QTRY_COMPARE(doc->text(u"Name"), u"klapan"_s);
    QCOMPARE(doc->recordCount(), 1);
    // Down from the last line appends a new line, in Insert state.
    QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(doc->state(), Table::State::Insert);
    QTest::keyClick(g, Qt::Key_Down); // an untouched new line is not doubled
    QCOMPARE(doc->recordCount(), 2);
    // Escape cancels the untouched insert and removes that line. The change count of 1 shows it
    // was never counted.
    QTest::keyClick(g, Qt::Key_Escape);
    QCOMPARE(doc->recordCount(), 1);
    QCOMPARE(doc->text(u"Name"), u"klapan"_s);
    QCOMPARE(doc->changeCount(), 1);
}

void TstMainWindow::closeQuestion_data()
{
    // bound says whether the document was saved to a file first, so the question names its path.
    // lines is how many lines are added after that.
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("lines");
    QTest::newRow("nothing changed") << true << 0;
    QTest::newRow("three changes, bound") << true << 3;
    QTest::newRow("three changes, unbound") << false << 3;
}

void TstMainWindow::closeQuestion()
{
    QFETCH(bool, bound);
    QFETCH(int, lines);
    start();
    const QString path = m_dir->filePath(u"spec.sxml"_s);
    if (bound) {
        m_prompter->fileNames.enqueue(path);
        w->saveAs();
    }
    for (int i = 0; i < lines; ++i)
        addLines({u"строка %1"_s.arg(i)});
    // No is queued before closing. When no lines were added, no question is asked and this answer
    // is never taken.
    m_prompter->answers.enqueue(Prompter::Answer::No);
    QVERIFY(w->close());
    if (lines == 0) {
        // Either no dialog appeared at all, or the last one was not a question.
        QVERIFY(m_prompter->shown.isEmpty() || m_prompter->shown.last().kind != u"question");
        return;
    }
    const ScriptedPrompter::Shown &q = m_prompter->shown.last();
    QCOMPARE(q.kind, u"question"_s);
    QCOMPARE(q.caption, u"Закрытие базы..."_s);
    // The text gives the number of changes and the path (empty when unbound), and ends with CR LF.
    QCOMPARE(q.text, u"Сохранить сделанные изменения (3) перед закрытием файла "_s + (bound ? path : QString())
                         + u"?\r\n"_s);
    // No discards: the file on disk stays as it was
    QCOMPARE(doc->changeCount(), 0);
    m_app->shutdown();
    if (bound) {
        // The file is read back with a fresh table. Save as ran before any line was added, so the
        // file holds none.
        Table t(u"t"_s);
        t.loadPacket(TableFile::read(path));
        t.open();
        QCOMPARE(t.recordCount(), 0);
    }
}

void TstMainWindow::yesThenCancelKeepsTheWindow()
{
    start();
    addLines({u"a"_s, u"b"_s});
    m_prompter->answers.enqueue(Prompter::Answer::Yes);
    m_prompter->fileNames.enqueue(QString()); // the save dialog cancelled
    // Yes followed by a cancelled save dialog aborts the close, and both lines remain.
    QVERIFY(!w->close());
    QCOMPARE(doc->recordCount(), 2);
    // Yes and a name: saved there, Path_speh written, the window closes
    const QString path = m_dir->filePath(u"saved.sxml"_s);
    // Path_BaseUser is the folder the save dialog starts in; this is checked after the close.
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/');
    m_prompter->answers.enqueue(Prompter::Answer::Yes);
    m_prompter->fileNames.enqueue(path);
    QVERIFY(w->close());
    QCOMPARE(m_prompter->shown.last().request.directory, m_dir->path() + u'/');
    QCOMPARE(m_prompter->shown.last().request.title, u"Сохранить Файл спецификации..."_s);
    // A successful save writes Path_speh under the parent key.
    QVERIFY(m_store->valueExists(Registry::ParentKey, Registry::Path_speh));
    QVERIFY(QFile::exists(path));
}

void TstMainWindow::newDocumentWritesBackTheOldOne()
{
    start();
    const QString path = m_dir->filePath(u"old.sxml"_s);
    m_prompter->fileNames.enqueue(path);
    // The document is bound to old.sxml before the lines are added, so New has a file to write
    // back to.
    w->saveAs();
    addLines({u"a"_s, u"b"_s});
    // the third line is still being typed when New is chosen: it is kept
    doc->append();
    doc->setValue(u"Name", u"c"_s);
    // New writes the bound document back, including the line still in Insert state, and then
    // starts an empty document under the new-document name.
    w->newDocument();
    QCOMPARE(doc->fileName(), u"Новый.sxml"_s);
    QCOMPARE(doc->recordCount(), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), QByteArray("\x96\x19\xE0\xBD", 4)); // binary form, with its log
    f.close();
    // opened again it shows the three pending changes
    m_prompter->fileNames.enqueue(path);
    // The pending changes survive the write-back: three records, each still counted as a change.
    w->openDocument();
    QCOMPARE(doc->recordCount(), 3);
    QCOMPARE(doc->changeCount(), 3);
    // FilName now holds the path that was opened.
    QCOMPARE(w->document().FilName, path);
    QCOMPARE(m_prompter->shown.last().request.title, u"Открыть Файл спецификации..."_s);
    // the folder the specification was last saved in, not the objects folder
    QCOMPARE(m_prompter->shown.last().request.directory, m_dir->path());
    // leaving the new document wrote it, as the write-back rule does for a missing file
    QVERIFY(QFile::exists(m_dir->filePath(u"Новый.sxml"_s)));
}

void TstMainWindow::newAsksBeforeLosingUnboundLines()
{
    start();
    addLines({u"a"_s});
    // An unbound document with lines asks before New. Cancel keeps the lines and leaves the file
    // name empty.
    m_prompter->answers.enqueue(Prompter::Answer::Cancel);
    w->newDocument();
    QCOMPARE(doc->recordCount(), 1);
    QVERIFY(doc->fileName().isEmpty());
    // No discards the lines and starts the new document.
    m_prompter->answers.enqueue(Prompter::Answer::No);
    w->newDocument();
    QCOMPARE(doc->recordCount(), 0);
    QCOMPARE(doc->fileName(), u"Новый.sxml"_s);
}

void TstMainWindow::saveAsAndReopen()
{
    start();
    addLines({u"Клапан"_s, u"Кран"_s});
    const QString path = m_dir->filePath(u"spec.xml"_s);
    m_prompter->fileNames.enqueue(path);
    w->saveAs();
    // Save as posts everything. The change count returns to 0 and the table is bound to the chosen
    // path.
    QCOMPARE(doc->changeCount(), 0);
    QCOMPARE(doc->fileName(), path);
    QCOMPARE(w->document().FilName, u"Cпецификация.sxml"_s); // Save as keeps it
    // The save dialog is offered the name held in FilName.
    QCOMPARE(m_prompter->shown.last().request.fileName, u"Cпецификация.sxml"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Here the file is XML text with a standalone header and no change log.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    QVERIFY(!bytes.contains("CHANGE_LOG"));
    // Reopening the file gives two records and no changes.
    m_prompter->fileNames.enqueue(path);
    w->openDocument();
    QCOMPARE(doc->changeCount(), 0);
    QCOMPARE(doc->recordCount(), 2);
}

void TstMainWindow::quickSaveWritesTheCopy()
{
    start();
    addLines({u"a"_s});
    // Quick save writes the fixed copy file in the per-user folder and binds the document to it.
    w->quickSave();
    const QString copy = perUser() + u"ranveko_vedaz_Kopiay.sxml"_s;
    QVERIFY(QFile::exists(copy));
    QCOMPARE(doc->fileName(), copy);
    QCOMPARE(doc->changeCount(), 0);
    // The notification may appear only after an event-loop turn, hence QTRY.
    QTRY_VERIFY(w->findChild<Notification *>() != nullptr);
    QVERIFY(w->findChild<Notification *>()->text().contains(u"Успешно сохранено"_s));
    // It removes itself within five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<Notification *>() == nullptr, 5000);
    // on the export tab the document is saved as on the file tab
    addLines({u"b"_s});
    w->ribbon()->setCurrentTab(TVedazFr::ExportTab);
    w->quickSave();
    QCOMPARE(doc->changeCount(), 0);
}

void TstMainWindow::failedOpenKeepsTheDocument_data()
{
    // Four inputs that cannot be opened as a specification: plain text, a block of repeated bytes,
    // the shipped product base (a real file of another kind), and an empty array meaning no file
    // is written at all.
    QTest::addColumn<QByteArray>("bytes"); // empty: no such file
    QTest::newRow("garbage") << QByteArray("not a packet");
    QTest::newRow("an exchange file") << QByteArray(432, '\x01');
    QFile base(QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_baza.xml"));
    // A QVERIFY failing in a _data slot ends the data stage, and with it the whole test.
    QVERIFY(base.open(QIODevice::ReadOnly));
    QTest::newRow("the product base") << base.readAll();
    QTest::newRow("missing") << QByteArray();
}

// A file that is no readable specification is read and refused before the
// document is left: the window goes on with the document as it was.
void TstMainWindow::failedOpenKeepsTheDocument()
{
    QFETCH(QByteArray, bytes);
    start();
    const QString path = m_dir->filePath(u"spec.sxml"_s);
    m_prompter->fileNames.enqueue(path);
    w->saveAs();
    addLines({u"a"_s, u"b"_s});
    const QString title = w->windowTitle();
    const QString bad = m_dir->filePath(u"bad file.sxml"_s);
    // With empty bytes nothing is written, so opening fails because the file does not exist.
    if (!bytes.isEmpty()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    m_prompter->fileNames.enqueue(bad);
    w->openDocument();
    // Exactly one error is reported, and it names the bad file with native separators.
    QCOMPARE(m_prompter->errors().size(), 1);
    QVERIFY2(m_prompter->errors().constLast().contains(QDir::toNativeSeparators(bad)),
             qPrintable(m_prompter->errors().constLast()));
    // Everything about the current document is unchanged: still active, still bound to path, two
    // records, two changes, the same title and status.
    QVERIFY(doc->isActive());
    QCOMPARE(doc->fileName(), path);
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(doc->changeCount(), 2);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->statusText(1), u"Всего записей:2"_s);
    addLines({u"c"_s}); // typing still works, and so does saving
    m_prompter->fileNames.enqueue(path);
    // Saving afterwards adds no error and posts the three lines.
    w->saveAs();
    QCOMPARE(m_prompter->errors().size(), 1);
    QCOMPARE(doc->changeCount(), 0);
    // The refused file is left on disk exactly as it was written.
    if (!bytes.isEmpty())
        QCOMPARE(QFileInfo(bad).size(), bytes.size());
}

void TstMainWindow::failedWriteIsReported()
{
    start();
    addLines({u"a"_s, u"b"_s});
    // The folders on this path do not exist, so the write fails.
    const QString path = m_dir->filePath(u"no/folder/x.sxml"_s);
    m_prompter->fileNames.enqueue(path);
    w->saveAs();
    // The error text starts with the quoted path.
    QVERIFY(m_prompter->errors().last().startsWith(u"Cannot create file \""_s + path + u"\"."_s));
    // The document takes the new file name even though the write failed.
    QCOMPARE(doc->fileName(), path);
    QCOMPARE(doc->changeCount(), 2); // still unsaved, and the close question says so
    m_prompter->answers.enqueue(Prompter::Answer::Cancel);
    // Cancel on the close question keeps the window open.
    QVERIFY(!w->close());
    QCOMPARE(m_prompter->shown.last().kind, u"question"_s);
}

void TstMainWindow::statusLineFollowsTheTable()
{
    start();
    addLines({u"a"_s, u"b"_s, u"c"_s});
    // After adding, the last line is current.
    QCOMPARE(w->statusText(0), u"Запись № 3"_s);
    QCOMPARE(w->statusText(1), u"Всего записей:3"_s);
    QCOMPARE(w->statusText(2), u"Изменений:3"_s);
    doc->first();
    QCOMPARE(w->statusText(0), u"Запись № 1"_s);
    // Removing record 1 drops the total to 2 and counts as a fourth change.
    doc->remove();
    QCOMPARE(w->statusText(1), u"Всего записей:2"_s);
    QCOMPARE(w->statusText(2), u"Изменений:4"_s);
    // Panel 3 shows a time of day as hh:mm:ss.
    QVERIFY(QTime::fromString(w->statusText(3), u"hh:mm:ss"_s).isValid());
}

void TstMainWindow::sheetColours()
{
    m_store->writeInteger(Registry::ProgramKey, Registry::Kol1List, 5);
    start();
    addLines({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s});
    QAbstractItemModel *m = w->grid()->model();
    auto colour = [m](int row) { return m->data(m->index(row, 3), Qt::BackgroundRole).value<QColor>(); };
    QCOMPARE(colour(4), QColor(0xFF, 0xCC, 0x99)); // row 5: first sheet
    QCOMPARE(colour(5), QColor(0x99, 0x99, 0x99)); // row 6: the sheets after it
    // The header gets no background colour of its own.
    QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

void TstMainWindow::ribbonLineCommands()
{
    start();
    // Each Add appends one line and counts one change.
    w->action(u"actAdd"_s)->trigger();
    w->action(u"actAdd"_s)->trigger();
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(doc->changeCount(), 2);
    // The second line gets a name and number 7 directly through the table, before it is copied.
    doc->edit();
    doc->setValue(u"Name", u"Кран"_s);
    doc->setValue(u"NRec", 7);
    doc->post();
    // Copy fills the window's line buffer. The number is stored there as the string "7".
    w->action(u"actCopy"_s)->trigger();
    QCOMPARE(w->lineBuffer().VedazNRec, u"7"_s);
    // Move up swaps the line with the one above it; the current record follows it and becomes
    // record 1.
    w->action(u"actMoveUp"_s)->trigger();
    QCOMPARE(doc->recNo(), 1);
    QCOMPARE(doc->text(u"Name"), u"Кран"_s);
    // Paste inserts a third line that carries the buffered number.
    w->action(u"actPaste"_s)->trigger();
    QCOMPARE(doc->recordCount(), 3);
    QCOMPARE(doc->value(u"NRec").toInt(), 7);
    QCOMPARE(doc->text(u"Name"), QString()); // the move emptied the buffer's texts
    w->action(u"actLast"_s)->trigger();
    QCOMPARE(doc->recNo(), 3);
    w->action(u"actFirst"_s)->trigger();
    QCOMPARE(doc->recNo(), 1);
    // The grid's current index follows the table to row 0.
    QCOMPARE(w->grid()->currentIndex().row(), 0);
    w->action(u"actDelete"_s)->trigger();
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(w->statusText(1), u"Всего записей:2"_s);
}

void TstMainWindow::sortMenu()
{
    start();
    const QMenu *menu = w->findChild<QMenu *>(u"SortMenu"_s);
    QVERIFY(menu);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    // Nine sort commands. Captions are compared exactly, including the trailing space where there
    // is one.
    QCOMPARE(captions.size(), 9);
    QCOMPARE(captions[0], u"Сортировка по полю \"№\" "_s);
    QCOMPARE(captions[2], u"Сортировка по полю \"Тип\" "_s);
    QCOMPARE(captions[5], u"Сортировка по полю \"Ед. Измерения\""_s);
    addLines({u"b"_s, u"a"_s});
    // actSortBy1 sorts by Name, so "a" moves to the first row.
    w->findChild<QAction *>(u"actSortBy1"_s)->trigger();
    QCOMPARE(doc->sortField(), u"Name"_s);
    QCOMPARE(w->grid()->model()->index(0, 1).data().toString(), u"a"_s);
    w->findChild<QAction *>(u"actSortBy0"_s)->trigger();
    // actSortBy0 reports its field as "Nrec", spelled as shown.
    QCOMPARE(doc->sortField(), u"Nrec"_s);
}

void TstMainWindow::clickChoosesGroupingColumn()
{
    start();
    addLines({u"Клапан КПУ"_s, u"клапан обратный"_s, u"Клапан"_s, u"Кран"_s});
    DataGrid *g = w->grid();
    const QRect cell = g->visualRect(g->model()->index(0, 1));
    // A click in column 1 makes Name the grouping column and copies the cell's text into FiltEdit,
    // without filtering.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    auto *field = w->findChild<QLineEdit *>(u"FiltEdit"_s);
    QCOMPARE(field->text(), u"Клапан КПУ"_s);
    QCOMPARE(w->groupingColumn(), u"Name"_s);
    QVERIFY(!doc->isFiltered()); // the click alone does not filter
    // Typing filters by the start of the name, case-sensitively. "Клапан" keeps "Клапан КПУ" and
    // "Клапан", but not the lower-case "клапан обратный" or "Кран".
    field->setText(u"Клапан"_s);
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(doc->recNo(), 1);
    QCOMPARE(w->statusText(1), u"Всего записей:2"_s);
    // Ungroup shows all four lines again and keeps the field's text.
    w->action(u"actUngroup"_s)->trigger();
    QCOMPARE(doc->recordCount(), 4);
    QCOMPARE(field->text(), u"Клапан"_s);
    // With a trailing space only "Клапан КПУ" matches.
    field->setText(u"Клапан "_s);
    QCOMPARE(doc->recordCount(), 1);
    // Group applies the current text again: still one line.
    w->action(u"actGroup"_s)->trigger();
    QCOMPARE(doc->recordCount(), 1);
    // Clearing the field lifts the filter.
    field->clear();
    QCOMPARE(doc->recordCount(), 4);
}

void TstMainWindow::groupingWithoutColumnSaysNothing()
{
    start();
    addLines({u"a"_s, u"b"_s});
    auto *field = w->findChild<QLineEdit *>(u"FiltEdit"_s);
    field->setText(u"a"_s); // no cell clicked yet: nothing to filter by, nothing to say
    // No error is shown.
    QCOMPARE(m_prompter->errors(), QStringList());
    QCOMPARE(doc->recordCount(), 2);
    w->action(u"actAdd"_s)->trigger(); // the table stays usable
    QCOMPARE(doc->recordCount(), 3);
}

void TstMainWindow::findDialogMovesTheCurrentCell()
{
    start();
    addLines({u"Клапан"_s, u"Кран шаровой"_s, u"Кран"_s});
    doc->first();
    w->action(u"actFind"_s)->trigger();
    FindDialog *f = w->findDialog();
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->windowTitle(), u"Найти текст"_s);
    f->findChild<QLineEdit *>(u"FindText"_s)->setText(u"кран"_s);
    // The search ignores case. "кран" first finds "Кран шаровой" at row 1, and the grid's current
    // cell moves to that row in column 1.
    f->findNext();
    QCOMPARE(w->grid()->currentIndex(), w->grid()->model()->index(1, 1));
    QCOMPARE(doc->recNo(), 2);
    f->findNext();
    QCOMPARE(doc->recNo(), 3);
    // After the last match, a message says there are no more matches; its text is compared as the
    // window shows it.
    f->findNext();
    QCOMPARE(m_prompter->shown.last().text, u"Совпадений в тесте больше нет"_s);
    f->findChild<QLineEdit *>(u"FindText"_s)->setText(u"задвижка"_s);
    // A text found nowhere gives a different message.
    f->findNext();
    QCOMPARE(m_prompter->shown.last().text, u"Текст не найден"_s);
}

void TstMainWindow::quickSearch()
{
    start();
    addLines({u"Клапан"_s, u"Кран шаровой"_s, u"Кран"_s});
    doc->first();
    w->action(u"actShowSearch"_s)->trigger();
    QuickSearchBar *bar = w->quickSearch();
    QVERIFY(bar->isVisible());
    bar->field()->setText(u"кран"_s);
    QVERIFY(bar->find(true, true));
    QCOMPARE(doc->recNo(), 2);
    QVERIFY(bar->find(true, false));
    QCOMPARE(doc->recNo(), 3);
    QVERIFY(bar->find(true, false)); // wraps to the top
    QCOMPARE(doc->recNo(), 2);
    QVERIFY(bar->find(false, false));
    QCOMPARE(doc->recNo(), 3);
    // The close button hides the bar.
    bar->findChild<QToolButton *>(u"QuickSearchClose"_s)->click();
    QVERIFY(!bar->isVisible());
}

void TstMainWindow::undoDropsTheTypedText()
{
    start();
    // The window is activated so the Ctrl key shortcuts below reach it.
    QVERIFY(activate(w));
    QAction *undo = w->action(u"actUndo"_s);
    QAction *redo = w->action(u"actRedo"_s);
    const auto hint = [](QAction *a) { return a->property("hintTitle").toString(); };
    addLines({u"a"_s, u"b"_s});
    // text still in a cell's editor is the first thing to go
    QVERIFY(typeIntoCell(w->grid(), 1, 1, u"x"_s));
    undo->hover();
    QCOMPARE(hint(undo), u"Отменить: Ввод в ячейке"_s);
    undo->trigger();
    QVERIFY(!w->grid()->isEditing());
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(doc->valueAt(1, doc->field(u"Name")).toString(), u"b"_s);
    QAbstractItemModel *m = w->grid()->model();
    QVERIFY(m->setData(m->index(0, 1), u"typed"_s, Qt::EditRole));
    QCOMPARE(hint(undo), u"Отменить: Изменение строки"_s);
    // the typing goes first, the steps stay
    undo->trigger();
    // Undoing that edit restores "a" and leaves the count at 2. The next step is the added line.
    QCOMPARE(doc->text(u"Name"), u"a"_s);
    QCOMPARE(doc->changeCount(), 2);
    QCOMPARE(hint(undo), u"Отменить: Добавление строки"_s);

    doc->setRecNo(1);
    doc->edit();
    doc->setValue(u"NRec", 7);
    doc->post();
    w->action(u"actDelete"_s)->trigger();
    QCOMPARE(doc->recordCount(), 1);
    // Delete is now the step to undo, and nothing can be redone yet.
    QCOMPARE(hint(undo), u"Отменить: Удаление строки"_s);
    QCOMPARE(hint(redo), u"Вернуть"_s);
    QVERIFY(!redo->isEnabled());
    // Ctrl+Z brings the deleted line back in place with its number. The change count goes up to 3
    // rather than down.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->recordCount(), 2);
    QCOMPARE(doc->recNo(), 1);
    QCOMPARE(doc->text(u"NRec"), u"7"_s);
    QCOMPARE(doc->changeCount(), 3);
    QCOMPARE(w->statusText(2), u"Изменений:3"_s);
    QVERIFY(redo->isEnabled());
    QCOMPARE(hint(redo), u"Вернуть: Удаление строки"_s);
    // Ctrl+Y redoes the delete, and the count rises again, to 4.
    QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(doc->recordCount(), 1);
    QCOMPARE(doc->changeCount(), 4);
    // Ctrl+Z and then Ctrl+Shift+Z undo and redo once more, ending with one line.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(doc->recordCount(), 1);
    // back to the start: nothing left to undo
    for (int i = 0; i < 4; ++i) // delete, number, two lines
        undo->trigger();
    QCOMPARE(doc->recordCount(), 0);
    // With nothing left, Undo is disabled and its hint is the bare title.
    QVERIFY(!undo->isEnabled());
    QCOMPARE(hint(undo), u"Отменить"_s);
    // the quick-access buttons are found by their names
    for (const QString &name : {u"Отменить"_s, u"Вернуть"_s}) {
        bool found = false;
        // Looks among the ribbon's tool buttons for one with each accessible name.
        for (QToolButton *b : w->ribbon()->findChildren<QToolButton *>())
            found = found || b->accessibleName() == name;
        QVERIFY2(found, qPrintable(name));
    }
}

void TstMainWindow::exportWritesAndOpensTheDrawing()
{
    start();
    addLines({u"Кран Ду15"_s, u"Клапан"_s});
    doc->first();
    // path_vedaz is the export folder. It ends in a slash, and the drawing's file name is added to
    // it.
    w->document().path_vedaz = m_dir->path() + u'/';
    QAction *a3 = w->action(u"a3Act"_s);
    QVERIFY(a3->isEnabled());
    // a3Act writes vedaz2.dxf and opens it through the desktop service, which records the path in
    // m_desktop.opened.
    a3->trigger();
    const QString file = m_dir->path() + u"/vedaz2.dxf"_s;
    QCOMPARE(m_desktop.opened, QStringList{file});
    QVERIFY(QFile::exists(file));
    QCOMPARE(doc->recNo(), 2); // the walk left the cursor on the last line
    // a4KnAct writes vedaz1.dxf.
    w->action(u"a4KnAct"_s)->trigger();
    QVERIFY(QFile::exists(m_dir->path() + u"/vedaz1.dxf"_s));
    // a folder that does not exist: the error box, nothing opened
    w->document().path_vedaz = m_dir->path() + u"/missing/"_s;
    // In a folder that does not exist the write fails with an error box.
    w->action(u"a4AlAct"_s)->trigger();
    QVERIFY(m_prompter->errors().last().startsWith(u"Cannot create file"_s));
    // The two entries are the two earlier exports; the failed one opened nothing.
    QCOMPARE(m_desktop.opened.size(), 2);
}

void TstMainWindow::typedTextReachesEveryCommand_data()
{
    // Each row names a command: an action's object name, or "ctrl+s" and "close", which the test
    // performs by key and by closing the window.
    QTest::addColumn<QString>("command");
    QTest::newRow("quick save by Ctrl+S") << u"ctrl+s"_s;
    QTest::newRow("save as") << u"actSaveAs"_s;
    QTest::newRow("new") << u"actNew"_s;
    QTest::newRow("open") << u"actOpen"_s;
    QTest::newRow("export") << u"a3Act"_s;
    QTest::newRow("close") << u"close"_s;
    QTest::newRow("grouping") << u"actGroup"_s;
}

// Text typed into a cell and not yet confirmed is part of the document for
// every command that writes or leaves it.
void TstMainWindow::typedTextReachesEveryCommand()
{
    QFETCH(QString, command);
    start();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    const QString path = m_dir->filePath(u"spec.sxml"_s);
    m_prompter->fileNames.enqueue(path);
    // Bound to spec.sxml first, so New and close have a file to write back to.
    w->saveAs();
    addLines({u"a"_s});
    // Picks Name as the grouping column, which the actGroup row needs.
    Q_EMIT w->grid()->cellClicked(0, 1); // the grouping column
    QWidget *editor = typeIntoCell(w->grid(), 0, 1, u"Клапан"_s);
    QVERIFY(editor);
    QCOMPARE(doc->text(u"Name"), u"a"_s); // still only in the editor
    // Reads a file with the document's fields and returns the Name of its current record.
    auto saved = [&](const QString &file) { return openFile(file, doc->fields())->text(u"Name"); };
    if (command == u"ctrl+s") {
        // Ctrl+S is sent to the open editor.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saved(perUser() + u"ranveko_vedaz_Kopiay.sxml"_s), u"Клапан"_s);
    } else if (command == u"actSaveAs") {
        const QString other = m_dir->filePath(u"other.sxml"_s);
        m_prompter->fileNames.enqueue(other);
        w->action(command)->trigger();
        QCOMPARE(saved(other), u"Клапан"_s);
    } else if (command == u"actNew" || command == u"actOpen") {
        m_prompter->fileNames.enqueue(QString()); // Open's dialog cancelled
        w->action(command)->trigger();
        if (command == u"actNew") // the bound document was written back when left
            QCOMPARE(saved(path), u"Клапан"_s);
        else
            QCOMPARE(doc->text(u"Name"), u"Клапан"_s);
    } else if (command == u"a3Act") {
        w->document().path_vedaz = m_dir->path() + u'/';
        w->action(command)->trigger();
        QVERIFY(QFile::exists(m_dir->filePath(u"vedaz2.dxf"_s)));
        // Export posts the edit and leaves the table in Browse.
        QCOMPARE(doc->state(), Table::State::Browse);
        QCOMPARE(doc->text(u"Name"), u"Клапан"_s);
    } else if (command == u"close") {
        m_prompter->answers.enqueue(Prompter::Answer::Yes);
        m_prompter->fileNames.enqueue(path);
        QVERIFY(w->close());
        // asked although only the editor held it
        QVERIFY(std::any_of(m_prompter->shown.cbegin(), m_prompter->shown.cend(),
                            [](const auto &s) { return s.kind == u"question"; }));
        QCOMPARE(saved(path), u"Клапан"_s);
    } else if (command == u"actGroup") {
        // "Кл" matches only if the typed "Клапан" was posted first; the old "a" would not match,
        // leaving no line.
        w->findChild<QLineEdit *>(u"FiltEdit"_s)->setText(u"Кл"_s);
        w->action(command)->trigger();
        QCOMPARE(doc->recordCount(), 1);
        QCOMPARE(doc->text(u"Name"), u"Клапан"_s);
    }
    // None of the commands reports an error.
    QCOMPARE(m_prompter->errors(), QStringList());
}

// Confirm a cell, save, then click the same cell and type at once: every key
// reaches the cell.
void TstMainWindow::clickAndTypeAtOnce()
{
    start();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    addLines({u"a"_s, u"b"_s});
    DataGrid *g = w->grid();
    // Column 2 is Tip.
    QWidget *editor = typeIntoCell(g, 0, 2, u"T1"_s);
    QVERIFY(editor);
    // Return commits on a later turn of the event loop, hence QTRY.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(doc->text(u"Tip"), u"T1"_s);
    // Ctrl+S on the grid is the quick save.
    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
    const QRect cell = g->visualRect(g->model()->index(0, 3));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center()); // makes it current
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center()); // the current cell, clicked
    // type sends keys to whatever has focus, so "A3" reaches Cod only if the second click opened
    // an editor at once.
    type(u"A3"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Down commits the editor. Column 3 is Cod.
    QTRY_COMPARE(doc->valueAt(0, doc->field(u"Cod")).toString(), u"A3"_s);
}

void TstMainWindow::pastedLineBreaksStayVisible()
{
    start();
    addLines({u"a"_s});
    QWidget *editor = typeIntoCell(w->grid(), 0, 1, u"К"_s);
    QVERIFY(editor);
    // The clipboard holds both LF and CRLF breaks.
    QApplication::clipboard()->setText(u"лапан\nДУ 100\r\nстальной"_s);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Each break becomes one space in the single-line editor: "К" + "лапан" + " ДУ 100" + "
    // стальной".
    QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), u"Клапан ДУ 100 стальной"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(doc->text(u"Name"), u"Клапан ДУ 100 стальной"_s);
}

void TstMainWindow::numberColumnsDoNotComplete()
{
    start();
    addLines({u"a"_s, u"b"_s});
    DataGrid *g = w->grid();
    for (int column : {1, 6}) { // a text column and the quantity
        // Row 0 gets "10", so the column has a value to complete from.
        QWidget *editor = typeIntoCell(g, 0, column, u"10"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!g->isEditing());
        editor = typeIntoCell(g, 1, column, u"1"_s);
        QTest::keyClick(editor, Qt::Key_Tab); // accepts a completion where one is offered
        const int field = g->tableModel()->fieldOf(column);
        // Typing "1" then Tab: the text column completes it to "10" from the line above, while the
        // quantity column keeps "1".
        QTRY_COMPARE(doc->valueAt(1, field).toString(), column == 1 ? u"10"_s : u"1"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

void TstMainWindow::spreadsheetClipboard()
{
    start();
    addLines({u"a"_s, u"b"_s});
    DataGrid *g = w->grid();
    g->setFocus();
    // two rows from a spreadsheet, one cell with a tab and a quote inside
    QApplication::clipboard()->setText(u"Клапан\tКПУ\n\"Решётка \"\"АМР\"\"\tх\"\tР-1\n"_s);
    g->setCurrentIndex(g->model()->index(1, 1));
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(doc->recordCount(), 3); // the second row became a new line
    QCOMPARE(doc->valueAt(1, doc->field(u"Name")).toString(), u"Клапан"_s);
    QCOMPARE(doc->valueAt(1, doc->field(u"Tip")).toString(), u"КПУ"_s);
    // In the quoted cell, doubled quotes become one quote and the tab inside stays in the value.
    QCOMPARE(doc->valueAt(2, doc->field(u"Name")).toString(), u"Решётка \"АМР\"\tх"_s);
    QCOMPARE(doc->valueAt(0, doc->field(u"Name")).toString(), u"a"_s);
    // and back out as the same text
    g->selectionModel()->select(QItemSelection(g->model()->index(1, 1), g->model()->index(2, 2)),
                                QItemSelectionModel::ClearAndSelect);
    // Copying the pasted block gives back the pasted text, with its quoting restored.
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"Клапан\tКПУ\n\"Решётка \"\"АМР\"\"\tх\"\tР-1\n"_s);
    // a quantity that is not a number in the number column is refused with the table's message
    QApplication::clipboard()->setText(u"x1\n"_s);
    // "x1" pasted into column 0 fails the number check, and the table is left in Browse, not
    // half-edited.
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_prompter->errors().last(), u"'x1' is not a valid integer value for field 'NRec'"_s);
    QCOMPARE(doc->state(), Table::State::Browse);
}

void TstMainWindow::deleteClearsTheSelectedCells()
{
    start();
    addLines({u"a"_s, u"b"_s});
    doc->first();
    doc->edit();
    doc->setValue(u"Tip", u"T"_s);
    doc->post();
    DataGrid *g = w->grid();
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 1));
    g->selectionModel()->select(QItemSelection(g->model()->index(0, 1), g->model()->index(1, 2)),
                                QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(doc->valueAt(0, doc->field(u"Name")).toString(), QString());
    QCOMPARE(doc->valueAt(0, doc->field(u"Tip")).toString(), QString());
    QCOMPARE(doc->valueAt(1, doc->field(u"Name")).toString(), u"b"_s); // only the current line
}

void TstMainWindow::keyboardShortcuts()
{
    start();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    addLines({u"a"_s, u"b"_s, u"c"_s});
    const QString path = m_dir->filePath(u"k.sxml"_s);
    m_prompter->fileNames.enqueue(path);
    // Ctrl+Shift+S is Save as, answered with k.sxml.
    QTest::keyClick(w->grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(doc->fileName(), path);
    // Ctrl+Home and Ctrl+End move to the first and the last line.
    QTest::keyClick(w->grid(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(doc->recNo(), 1);
    QTest::keyClick(w->grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(doc->recNo(), 3);
    // Ctrl+F opens the find dialog, which may appear only after an event-loop turn.
    QTest::keyClick(w->grid(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(w->findDialog() && w->findDialog()->isVisible());
    w->findDialog()->hide();
    // Ctrl+N starts a new document without asking, because Save as left no changes.
    QTest::keyClick(w->grid(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(doc->fileName(), VedazDocument::NewName);
    QCOMPARE(doc->recordCount(), 0);
}

void TstMainWindow::titleNamesTheDocument()
{
    start();
    m_prompter->fileNames.enqueue(m_dir->filePath(u"Вент.sxml"_s));
    w->saveAs();
    // The title is the file name, an em dash, then the application title.
    QCOMPARE(w->windowTitle(), u"Вент.sxml — RANVEKO - Подготовка спецификации"_s);
    addLines({u"a"_s});
    // A leading asterisk marks unsaved changes.
    QCOMPARE(w->windowTitle(), u"*Вент.sxml — RANVEKO - Подготовка спецификации"_s);
    w->quickSave();
    // Quick save rebinds the document to the copy file, so the title names that file.
    QCOMPARE(w->windowTitle(), u"ranveko_vedaz_Kopiay.sxml — RANVEKO - Подготовка спецификации"_s);
}

void TstMainWindow::cutTextShowsWholeInATooltip()
{
    start();
    const QString longName = u"Воздуховод Ду100 из оцинкованной стали толщиной 0,5 мм, L=1250 мм, с фланцами"_s;
    addLines({longName, u"Кран"_s});
    DataGrid *g = w->grid();
    // Sends a ToolTip help event to the centre of a Name cell and returns the tip shown, or empty
    // if there is none. Hiding first keeps a tip left from the previous call from being read.
    auto tipAt = [g](int row) {
        QToolTip::hideText();
        const QPoint at = g->visualRect(g->model()->index(row, 1)).center();
        QHelpEvent help(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(1), QString()); // nothing is cut
    QCOMPARE(tipAt(0), longName);
}

void TstMainWindow::placedInsideTheScreen()
{
    start();
    const QRect area = w->screen()->availableGeometry();
    // The whole window must lie within the available area of its screen; the message gives its
    // position and size.
    QVERIFY2(area.contains(w->geometry()), qPrintable(u"%1,%2 %3x%4"_s.arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
    QVERIFY(w->statusBar()->isVisible());
}

void TstMainWindow::exportSaysWhereTheDrawingIs()
{
    start();
    addLines({u"a"_s});
    w->document().path_vedaz = m_dir->path() + u'/';
    // A successful export shows a notification that names the file.
    w->action(u"a4KnAct"_s)->trigger();
    QTRY_VERIFY(w->findChild<Notification *>() != nullptr);
    QVERIFY(w->findChild<Notification *>()->text().contains(u"vedaz1.dxf"_s));
    // With refuse set, opening the drawing fails. The user then gets a notice that gives the
    // file's native path.
    m_desktop.refuse = true;
    w->action(u"a3Act"_s)->trigger();
    QCOMPARE(m_prompter->shown.last().kind, u"notice"_s);
    QVERIFY(m_prompter->shown.last().text.contains(QDir::toNativeSeparators(m_dir->filePath(u"vedaz2.dxf"_s))));
}

void TstMainWindow::endingAsksEveryWindowFirst_data()
{
    // The answer given to the profile window's question about its changes.
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::newRow("Cancel keeps everything") << Prompter::Answer::Cancel;
    QTest::newRow("No closes everything") << Prompter::Answer::No;
}

// A profile window holding changes is asked before the main window goes; the
// program then ends with nothing left open, or stays exactly as it was.
void TstMainWindow::endingAsksEveryWindowFirst()
{
    QFETCH(Prompter::Answer, answer);
    // Called before start, as the profile setup is read while starting.
    useOwnProfileFile();
    start();
    TProfFrm *p = w->openProfiles();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    // Adding a profile leaves the profile window with unsaved changes.
    p->findChild<QAction *>(u"actProfAdd"_s)->trigger();
    // Counts the window's closing signal, to see whether the program went on to end.
    QSignalSpy closing(w, &TVedazFr::closing);
    m_prompter->answers.enqueue(answer);
    const bool closed = w->close();
    // The profile window's question was shown, and the single queued answer was taken.
    QCOMPARE(m_prompter->shown.last().caption, u"Есть изменения!!!"_s);
    QVERIFY(m_prompter->answers.isEmpty());
    // Cancel: the close fails, both windows stay shown, and closing is never emitted.
    if (answer == Prompter::Answer::Cancel) {
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
        QVERIFY(p->isVisible());
        QCOMPARE(closing.count(), 0);
    } else {
        QVERIFY(closed);
        QVERIFY(!w->isVisible());
        QCOMPARE(closing.count(), 1);
        // After No, no top-level widget is left visible; the failure message names the one that
        // is.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }
}

void TstMainWindow::statusLineAfterOpenUnderGrouping()
{
    start();
    addLines({u"Клапан"_s, u"Решётка"_s, u"Клапан 2"_s});
    const QString path = m_dir->filePath(u"three.sxml"_s);
    m_prompter->fileNames.enqueue(path);
    w->saveAs();
    // Grouping by Name with "Кл" shows two of the three lines in the total.
    Q_EMIT w->grid()->cellClicked(0, 1);
    w->findChild<QLineEdit *>(u"FiltEdit"_s)->setText(u"Кл"_s);
    QCOMPARE(w->statusText(1), u"Всего записей:2"_s);
    // Writes one.sxml in XML form, holding one posted line with the full schema.
    TableFile::write(m_dir->filePath(u"one.sxml"_s), [] {
        Table t(u"t"_s);
        t.setFields(Schemas::vedaz());
        t.createDataSet();
        t.append();
        t.setValue(u"Name", u"Клапан"_s);
        t.post();
        return t.packet(false);
    }(), FileForm::Xml);
    m_prompter->fileNames.enqueue(m_dir->filePath(u"one.sxml"_s));
    // Opened while the filter is set, the panels describe the new file: record 1, total 1, no
    // changes.
    w->openDocument();
    QCOMPARE(doc->recordCount(), 1);
    QCOMPARE(w->statusText(0), u"Запись № 1"_s);
    QCOMPARE(w->statusText(1), u"Всего записей:1"_s);
    QCOMPARE(w->statusText(2), u"Изменений:0"_s);
}

void TstMainWindow::columnsKeepTheirCaptionsReadable()
{
    start();
    DataGrid *g = w->grid();
    const QFontMetrics fm(g->horizontalHeader()->font());
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        const QString caption = g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Every word of a caption must fit its column, so a caption may wrap at spaces but no word
        // is cut. Each column must also have room for two digits.
        for (const QString &word : caption.split(u' '))
            QVERIFY2(g->columnWidth(c) > fm.horizontalAdvance(word), qPrintable(word));
        QVERIFY(g->columnWidth(c) > fm.horizontalAdvance(u"99"_s));
    }
    // a width the user set is kept as stored, however narrow
    g->setColumnWidth(0, 12);
    g->saveWidths(*m_store);
    tearDown();
    // The width is written under GridKey\GridSpech as Col0 before start, so the restarted window
    // reads 12 from the store.
    m_store->writeInteger(Registry::GridKey + u"\\GridSpech"_s, u"Col0"_s, 12);
    start();
    QCOMPARE(w->grid()->columnWidth(0), 12);
}

void TstMainWindow::gridFillsTheWindowAndShowsEveryNumber()
{
    start();
    DataGrid *g = w->grid();
    // The stretch column is Name, column 1.
    const int name = g->stretchColumn();
    QCOMPARE(name, 1);
    auto total = [g] {
        int sum = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            sum += g->columnWidth(c);
        return sum;
    };
    // the name column takes the room the others leave, and gives it back
    // down to its own width
    const int designed = g->columnWidth(name);
    // At the starting size the columns together are at least as wide as the viewport.
    QVERIFY(total() >= g->viewport()->width());
    w->resize(2000, w->height());
    // At 2000 wide the columns exactly fill the viewport, and the room left over goes to Name.
    QTRY_COMPARE(total(), g->viewport()->width());
    const int wide = g->columnWidth(name);
    QVERIFY(wide > designed);
    w->resize(2300, w->height());
    QTRY_COMPARE(total(), g->viewport()->width());
    // 300 more pixels of window width make Name exactly 300 wider.
    QCOMPARE(g->columnWidth(name), wide + 300);
    w->resize(600, w->height());
    // Narrowed to 600, Name shrinks back to its designed width and no further.
    QTRY_COMPARE(g->columnWidth(name), designed);
    w->resize(2000, w->height());

    // three- and four-digit numbers and quantities read whole, after a batch and a typed line
    {
        // The batch makes the 120 appends one step named "Перенос". The width checks run after it
        // ends.
        Table::Batch batch(*doc, u"Перенос"_s);
        for (int i = 1; i <= 120; ++i) {
            doc->append();
            doc->setValue(u"NRec", i);
            doc->setValue(u"Name", u"Клапан"_s);
            doc->post();
        }
    }
    const QFontMetrics fm(g->font());
    // Column 0 fits "120" plus 8 pixels of margin.
    QVERIFY(g->columnWidth(0) >= fm.horizontalAdvance(u"120"_s) + 8);
    doc->append();
    doc->setValue(u"NRec", 1000);
    doc->setValue(u"Kolvo", u"12 345,5"_s);
    doc->post();
    // After a typed line, the number column fits "1000" and the quantity column fits "12 345,5".
    QVERIFY(g->columnWidth(0) >= fm.horizontalAdvance(u"1000"_s) + 8);
    QVERIFY(g->columnWidth(6) >= fm.horizontalAdvance(u"12 345,5"_s) + 8);
    QTRY_COMPARE(total(), g->viewport()->width());

    // the sorted column is marked; the user's choice of field, not the header's flip, decides
    QCOMPARE(g->horizontalHeader()->sortIndicatorSection(), -1);
    w->action(u"actSortBy1"_s)->trigger();
    QCOMPARE(g->horizontalHeader()->sortIndicatorSection(), 1);
    w->action(u"actSortBy0"_s)->trigger();
    QCOMPARE(g->horizontalHeader()->sortIndicatorSection(), 0);
    // The marker shows ascending order for the chosen field.
    QCOMPARE(g->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TstMainWindow::renumberIsOneStep()
{
    start();
    addLines({u"Система П1"_s, u"Вентилятор"_s, u"Клапан"_s});
    for (int row : {1, 2}) {
        doc->setRecNo(row + 1);
        doc->edit();
        doc->setValue(u"NRec", 7);
        doc->setValue(u"EdIzm", u"шт"_s);
        doc->post();
    }
    QAction *renumber = w->action(u"actRenumber"_s);
    QVERIFY(renumber);
    const QList<QToolButton *> buttons = w->findChildren<QToolButton *>();
    // A tool button must carry this action with this accessible name.
    QVERIFY(std::any_of(buttons.begin(), buttons.end(), [renumber](const QToolButton *b) {
        return b->defaultAction() == renumber && b->accessibleName() == u"Перенумеровать"_s;
    }));
    renumber->trigger();
    // The first line stays without a number; the other two become 1 and 2.
    QCOMPARE(column(*doc, u"NRec"), (QStringList{QString(), u"1"_s, u"2"_s}));
    QTest::keyClick(w->grid(), Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z undoes the whole renumbering: both lines are back at 7.
    QCOMPARE(column(*doc, u"NRec"), (QStringList{QString(), u"7"_s, u"7"_s}));
}

// Each kind of file has its own last folder; one that is gone leaves the
// dialog's own start.
void TstMainWindow::fileDialogsStartInTheLastFolder()
{
    start();
    // Builds a dialog request that starts in "/start" with the given filter plus an all-files
    // filter.
    const auto request = [](const QString &filter) {
        FileDialogRequest r;
        r.directory = u"/start"_s;
        r.filters = {filter, u"Все файлы (*)"_s};
        return r;
    };
    const FileDialogRequest spec = request(u"Файлы спецификации (*.sxml)"_s);
    const FileDialogRequest csv = request(u"Файлы CSV (разделитель \";\" ) (*.csv)"_s);
    QDir(m_dir->path()).mkpath(u"objects/П1"_s);
    const QString objects = m_dir->filePath(u"objects/П1"_s);
    m_prompter->fileNames.enqueue(objects + u"/a.sxml"_s);
    // The save dialog starts at the request's own folder. The chosen file's folder is then
    // recorded for the specification filter.
    m_prompter->saveFileName(w, spec);
    QCOMPARE(m_prompter->shown.last().request.directory, u"/start"_s);
    m_prompter->openFileName(w, spec);
    // The next open with the same filter starts in objects/П1.
    QCOMPARE(m_prompter->shown.last().request.directory, objects);
    m_prompter->openFileName(w, csv);
    // The CSV filter has no folder recorded, so it keeps the request's own start.
    QCOMPARE(m_prompter->shown.last().request.directory, u"/start"_s);
    // a cancelled dialog changes nothing; a folder that is gone is not offered
    QDir(objects).removeRecursively();
    m_prompter->openFileName(w, spec);
    QCOMPARE(m_prompter->shown.last().request.directory, u"/start"_s);
}

// Under a sort, lines with equal names keep their order through a post and a
// save, and the highlight stays on the line the user edited.
void TstMainWindow::sortedLinesStayPutAfterAnEdit()
{
    start();
    addLines({u"Клапан"_s, u"Кран"_s, u"Клапан"_s, u"Клапан"_s});
    // Sorting by Name puts the three equal "Клапан" lines first and "Кран" last.
    w->action(u"actSortBy1"_s)->trigger();
    DataGrid *g = w->grid();
    auto tips = [this] {
        QStringList out;
        for (int r = 0; r < doc->recordCount(); ++r)
            out << doc->valueAt(r, doc->field(u"Tip")).toString();
        return out;
    };
    for (int r = 0; r < 3; ++r) { // number the equal lines
        doc->setRecNo(r + 1);
        doc->edit();
        doc->setValue(u"Tip", QString::number(r));
        doc->post();
    }
    // Tip follows row order 0, 1, 2, with "Кран" last and empty.
    QCOMPARE(tips(), (QStringList{u"0"_s, u"1"_s, u"2"_s, QString()}));
    // Edits Cod (column 3) of row 1, one of the equal lines.
    QWidget *editor = typeIntoCell(g, 1, 3, u"код"_s);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!g->isEditing());
    w->quickSave();
    // After the post and a quick save the equal lines keep their order, and row 1 stays current in
    // both the table and the grid.
    QCOMPARE(tips(), (QStringList{u"0"_s, u"1"_s, u"2"_s, QString()}));
    QCOMPARE(doc->currentRow(), 1);
    QCOMPARE(g->currentIndex().row(), 1);
    QCOMPARE(doc->text(u"Cod"), u"код"_s);
}

void TstMainWindow::fileWrittenByAnotherProgram_data()
{
    // command is the action triggered. answer replies to the warning, and for Save as also to its
    // overwrite question.
    QTest::addColumn<QString>("command");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<QStringList>("onDisk"); // the file's lines afterwards
    const QStringList mine{u"a"_s, u"b"_s};
    const QStringList theirs{u"их строка"_s};
    QTest::newRow("New, Да: written over") << u"actNew"_s << Prompter::Answer::Yes << mine;
    QTest::newRow("New, Нет: theirs kept, mine dropped") << u"actNew"_s << Prompter::Answer::No << theirs;
    QTest::newRow("New, Отмена: nothing happens") << u"actNew"_s << Prompter::Answer::Cancel << theirs;
    QTest::newRow("Save as over it, OK") << u"actSaveAs"_s << Prompter::Answer::Ok << mine;
    QTest::newRow("Save as over it, Cancel") << u"actSaveAs"_s << Prompter::Answer::Cancel << theirs;
}

// Another program wrote the document's file after it was read here: nothing
// writes over it without asking.
void TstMainWindow::fileWrittenByAnotherProgram()
{
    QFETCH(QString, command);
    QFETCH(Prompter::Answer, answer);
    QFETCH(QStringList, onDisk);
    start();
    const QString path = m_dir->filePath(u"spec.sxml"_s);
    addLines({u"a"_s});
    m_prompter->fileNames.enqueue(path);
    w->saveAs();
    addLines({u"b"_s});
    {
        // Another table writes one line of its own into the same file with saveMerged, after this
        // window has saved it.
        auto theirs = makeTable(u"theirs"_s, Schemas::vedaz());
        theirs->append();
        theirs->setValue(u"Name", u"их строка"_s);
        theirs->post();
        theirs->saveMerged(path);
    }
    // The number of dialogs before the command.
    const qsizetype shown = m_prompter->shown.size();
    m_prompter->answers.enqueue(answer);
    if (command == u"actSaveAs")
        m_prompter->fileNames.enqueue(path);
    w->action(command)->trigger();
    // Save as shows its file dialog and then the warning; New shows only the warning.
    QCOMPARE(m_prompter->shown.size(), shown + (command == u"actSaveAs" ? 2 : 1));
    QVERIFY(m_prompter->shown.constLast().text.contains(u"изменён другой программой"_s));
    // onDisk is the file's Name column afterwards: Yes and Ok write this document's lines, No and
    // Cancel leave the other line.
    QCOMPARE(column(*openFile(path, Schemas::vedaz()), u"Name"), onDisk);
    if (answer == Prompter::Answer::Cancel)
        QCOMPARE(doc->recordCount(), 2); // the document as it was
}

void TstMainWindow::openingAFileAnotherCopyHolds_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::newRow("Да: read only") << Prompter::Answer::Yes;
    QTest::newRow("Нет: open anyway") << Prompter::Answer::No;
    QTest::newRow("Отмена: not opened") << Prompter::Answer::Cancel;
}

// Another running copy has the file open: the user is told who and since
// when, and chooses.
void TstMainWindow::openingAFileAnotherCopyHolds()
{
    QFETCH(Prompter::Answer, answer);
    start();
    const QString path = m_dir->filePath(u"shared.sxml"_s);
    addLines({u"a"_s});
    m_prompter->fileNames.enqueue(path);
    w->saveAs();
    w->newDocument();
    // otherCopy holds the file the way another running copy would.
    FileOwner otherCopy;
    QVERIFY(otherCopy.hold(path, false));
    // the other copy is another program: this one let the file go when it left it
    QVERIFY(w->document().heldElsewhere(path).has_value());

    m_prompter->fileNames.enqueue(path);
    m_prompter->answers.enqueue(answer);
    w->openDocument();
    // The question names the file with native separators and the host that holds it.
    const auto &asked = m_prompter->shown.constLast();
    QCOMPARE(asked.kind, u"question"_s);
    QVERIFY(asked.text.contains(QDir::toNativeSeparators(path)));
    QVERIFY(asked.text.contains(QSysInfo::machineHostName()));
    switch (answer) {
    // Yes opens the lines read-only: the file name stays empty and the title is marked.
    case Prompter::Answer::Yes:
        QCOMPARE(doc->recordCount(), 1);
        QVERIFY(doc->fileName().isEmpty()); // nothing is written over the other copy's file
        QVERIFY(w->windowTitle().startsWith(u"shared.sxml (только чтение)"_s));
        break;
    // No opens and binds the file, and afterwards the document no longer finds it held elsewhere.
    case Prompter::Answer::No:
        QCOMPARE(doc->fileName(), path);
        QVERIFY(!w->document().heldElsewhere(path));
        break;
    // Cancel leaves the empty new document.
    default:
        QCOMPARE(doc->recordCount(), 0);
        QCOMPARE(doc->fileName(), VedazDocument::NewName);
        break;
    }
}

void TstMainWindow::ctrlHomeEndPastAnOpenEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    // row is the row index the key should move to: 0 for Home, 2 for End with three lines.
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << 2;
}

// With a cell editor open the highlighted cell still receives the keys:
// the typed text is kept, the line changes, the column stays.
void TstMainWindow::ctrlHomeEndPastAnOpenEditor()
{
    QFETCH(int, key);
    QFETCH(int, row);
    start();
    QVERIFY(activate(w));
    addLines({u"a"_s, u"b"_s, u"c"_s});
    DataGrid *g = w->grid();
    QWidget *editor = typeIntoCell(g, 1, 2, u"T1"_s);
    QVERIFY(editor);
    // The key goes to the open editor, not to the grid.
    QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(doc->valueAt(1, doc->field(u"Tip")).toString(), u"T1"_s);
    QCOMPARE(doc->currentRow(), row);
    QCOMPARE(g->currentIndex().row(), row);
    QCOMPARE(g->currentIndex().column(), 2);
    // Only the new current cell is selected.
    QCOMPARE(g->selectionModel()->selectedIndexes(), QModelIndexList{g->currentIndex()});
    type(u"Q5"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Typing then lands in the new line, still in column 2.
    QTRY_COMPARE(doc->valueAt(row, doc->field(u"Tip")).toString(), u"Q5"_s);
    QCOMPARE(doc->valueAt(row, doc->field(u"NRec")), doc->valueAt(row == 0 ? 0 : 2, doc->field(u"NRec")));
    // Name confirms which line received the text.
    QCOMPARE(doc->valueAt(row, doc->field(u"Name")).toString(), row == 0 ? u"a"_s : u"c"_s);
}

void TstMainWindow::addedLinesText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Plural forms: 1 and 21 take one ending, 3 another, while 11, 14 and 112 take the "many" form
    // because they end in 11 to 14 or in 12. Thousands are grouped with a non-breaking space.
    QTest::newRow("none") << 0 << u"Не добавлено ни одной строки"_s;
    QTest::newRow("1") << 1 << u"Добавлена 1 строка"_s;
    QTest::newRow("3") << 3 << u"Добавлено 3 строки"_s;
    QTest::newRow("11") << 11 << u"Добавлено 11 строк"_s;
    QTest::newRow("14") << 14 << u"Добавлено 14 строк"_s;
    QTest::newRow("21") << 21 << u"Добавлена 21 строка"_s;
    QTest::newRow("112") << 112 << u"Добавлено 112 строк"_s;
    QTest::newRow("20000") << 20000 << u"Добавлено 20\u00A0000 строк"_s;
}

void TstMainWindow::addedLinesText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    // AddedLines::text is a plain function of the count, so no window is started.
    QCOMPARE(AddedLines::text(count), text);
}

// Creates the QApplication and runs each slot in declaration order, with init and cleanup around
// each one.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
