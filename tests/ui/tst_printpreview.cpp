/*
 * Drives the print preview window through its actions, clicks and keys, then checks the sheets,
 * files, prompts and notifications that result. Each test runs start and addLines, then calls
 * printNow, which triggers a print command and returns the preview that w->preview() then gives.
 * Inputs, answers and file names are queued on m_prompter before the action that should consume
 * them, and the test afterwards reads back what m_prompter recorded as shown. The helpers in the
 * anonymous namespace locate cells by millimetre point on a sheet, read exported files and count
 * PDF pages. The Leave table multiplies the unsaved-correction tests into one row per way out of
 * the window.
 */
#include "AppFixture.h"
#include "FileSizeLimit.h"
#include "core/data/Cp1251.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"
#include "ui/print/SheetView.h"
#include "ui/print/TPrintPreview.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Notification.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QImage>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Print::Area;

namespace {

// Where a click lands on a sheet.
enum class Target { RowCell, HeaderCell, TitleBlockCell, SideCell, InsideFrame };

// What would drop the sheets of the preview.
enum class Leave { Esc, EscInFindBox, Close, PrintAgain };

// Each entry pairs a row-name prefix with a way out. The data functions below loop over all four,
// so each variant runs once per exit: five answers times four exits give the twenty rows of
// unsavedCorrectionsAreAskedFor.
const QList<std::pair<const char *, Leave>> Leaves = {{"Esc", Leave::Esc},
                                                      {"Esc in the find box", Leave::EscInFindBox},
                                                      {"close", Leave::Close},
                                                      {"Печать again", Leave::PrintAgain}};

// How the sheets file of a Yes goes.
enum class SaveOutcome { Written, DialogCancelled, Fails };

// Scans the cells in order and returns the index of the first one whose area, row and column all
// match, or -1 when none does. Header cells use row -1, as in pointOf.
int cellIndex(const Print::Sheet &s, Area area, int row, int column)
{
    for (qsizetype i = 0; i < s.cells.size(); ++i) {
        const Print::Cell &c = s.cells[i];
        if (c.area == area && c.row == row && c.column == column)
            return int(i);
    }
    return -1;
}

// The sheet title of the first sheet's title block (profile variable p).
int sheetTitleCell(const Print::Sheet &s)
{
    // Asks the sheet which cell covers this fixed point in sheet millimetres. The result indexes
    // s.cells the same way a cellIndex result does.
    return s.cellAt(QPointF(230 + 100, 237 + 47));
}

// Turns a Target into a point in sheet millimetres. The three cell targets take the centre of a
// looked-up cell rectangle. SideCell and InsideFrame use fixed points, so those two depend on the
// sheet layout rather than on its content.
QPointF pointOf(const Print::Sheet &s, Target target)
{
    switch (target) {
    case Target::RowCell:
        return s.cells[cellIndex(s, Area::Row, 0, 1)].rect.center();
    case Target::HeaderCell:
        return s.cells[cellIndex(s, Area::Header, -1, 2)].rect.center();
    case Target::TitleBlockCell:
        return s.cells[sheetTitleCell(s)].rect.center();
    case Target::SideCell:
        return QPointF(22.5, 250);
    case Target::InsideFrame:
        return QPointF(150, 200); // below the two rows, above the title block
    }
    // Reached only for a value outside the enum; it yields the origin.
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a missing export fails the later content checks
    // rather than this call.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A CSV export is written in the Cyrillic code page.
QString readCsv(const QString &path)
{
    return Cp1251::decode(readAll(path));
}

int pdfPages(const QString &path)
{
    // Returns -1 when the file cannot be opened, so any comparison with an expected page count
    // fails.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Matches page objects but not the page-tree node. "/Type /Pages" has an s after Page and is
    // skipped, while "/Type /Page" followed by a space, slash or line break counts. A file with
    // one /Pages node and two /Page objects gives 2.
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    // Latin-1 maps each byte to one character, so binary streams in the PDF cannot disturb the
    // decoding before the count.
    return int(QString::fromLatin1(f.readAll()).count(page));
}

} // namespace

// Combines QObject, which carries the QtTest slots, with AppFixture, whose setUp and tearDown
// bracket every test.
class TstPrintPreview : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before, and cleanup after, every test function and every data row, so each
    // row starts from a fresh setUp.
    void init();
    void cleanup();
    void opensBesideTheMainWindow();
    void clicksOpenTheInputBox_data();
    void clicksOpenTheInputBox();
    void correctionOkAndCancel_data();
    void correctionOkAndCancel();
    void correctionReachesTheExport_data();
    void correctionReachesTheExport();
    void printAgainBringsBackTheProfile();
    void typedLineIsPrinted_data();
    void typedLineIsPrinted();
    void failedExportSaysWhy_data();
    void failedExportSaysWhy();
    void damagedSheetsFileKeepsTheSheets_data();
    void damagedSheetsFileKeepsTheSheets();
    void saveAndOpenSheets();
    void navigationAndFind();
    void quickExportRepeatsTheLastExport();
    void mailSendsThePdf_data();
    void mailSendsThePdf();
    void printsThePageRange();
    void printToFileTakesThePaperSetUp_data();
    void printToFileTakesThePaperSetUp();
    void imagesAtAChosenResolution_data();
    void imagesAtAChosenResolution();
    void zoom();
    void zoomTyped_data();
    void zoomTyped();
    void toolBarButtonsLookAlike();
    void unsavedCorrectionsAreAskedFor_data();
    void unsavedCorrectionsAreAskedFor();
    void nothingUnsavedNothingAsked_data();
    void nothingUnsavedNothingAsked();
    void confirmDiscardOnlyAsks_data();
    void confirmDiscardOnlyAsks();
    void programEndAsksThePreviewFirst_data();
    void programEndAsksThePreviewFirst();

private:
    // The default is the ribbon print command; typedLineIsPrinted also passes the application-menu
    // one.
    TPrintPreview *printNow(const QString &command = u"actPrint"_s);
    void leave(TPrintPreview *p, Leave how);
    int questionsShown() const;
    // The program started over one line, its sheets prepared and one cell corrected.
    TPrintPreview *correctedPreview();
    void clickAt(TPrintPreview *p, int sheet, QPointF mm, bool doubleClick);
    int inputsShown() const;
};

void TstPrintPreview::init()
{
    setUp();
}

void TstPrintPreview::cleanup()
{
    tearDown();
}

TPrintPreview *TstPrintPreview::printNow(const QString &command)
{
    // The command opens the preview or reuses it. w->preview() then returns it, or null when none
    // was made.
    w->action(command)->trigger();
    TPrintPreview *p = w->preview();
    // A fixed view size keeps the millimetre-to-pixel mapping and the fit zooms the same in every
    // test.
    if (p)
        p->view()->resize(900, 700);
    return p;
}

void TstPrintPreview::clickAt(TPrintPreview *p, int sheet, QPointF mm, bool doubleClick)
{
    p->view()->setFit(SheetView::Fit::Page); // the whole sheet in sight
    p->goToSheet(sheet);
    // viewPoint maps sheet millimetres to viewport pixels for the given sheet. The check makes
    // sure the click lands inside the visible viewport.
    const QPoint at = p->view()->viewPoint(sheet, mm);
    QVERIFY(p->view()->viewport()->rect().contains(at));
    // Row and header cells open the editor only on a double click, while title block and side
    // cells take one click, as the table of clicksOpenTheInputBox sets out.
    if (doubleClick)
        QTest::mouseDClick(p->view()->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(p->view()->viewport(), Qt::LeftButton, {}, at);
}

void TstPrintPreview::leave(TPrintPreview *p, Leave how)
{
    if (how == Leave::Esc || how == Leave::EscInFindBox) {
        p->activateWindow(); // a key reaches the window's shortcuts only there
        // QTRY_COMPARE polls until the preview really is the active window, since activation does
        // not happen at once.
        QTRY_COMPARE(QApplication::activeWindow(), p);
    }
    switch (how) {
    case Leave::Esc:
        QTest::keyClick(p->view(), Qt::Key_Escape);
        break;
    case Leave::EscInFindBox: {
        // The find box gets text first, so the test checks that Esc leaves the window even when
        // the box is not empty.
        auto *find = p->findChild<QLineEdit *>(u"FindText"_s);
        find->setFocus();
        find->setText(u"Кран"_s);
        QTest::keyClick(find, Qt::Key_Escape);
        break;
    }
    case Leave::Close:
        p->close();
        break;
    case Leave::PrintAgain:
        // Printing again must return the same window rather than a second one. Any
        // unsaved-corrections question comes from this trigger.
        QCOMPARE(printNow(), p);
        break;
    }
}

TPrintPreview *TstPrintPreview::correctedPreview()
{
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    // The answer is queued before editCell opens the input box. Row 0, column 1 holds the single
    // line's name, so afterwards the sheet holds a correction that the specification lacks.
    m_prompter->inputs.enqueue(u"Кран Ду20"_s);
    p->editCell(0, cellIndex(p->sheets().sheet(0), Area::Row, 0, 1));
    return p;
}

int TstPrintPreview::questionsShown() const
{
    // Counts every box of this kind recorded since setUp, so earlier steps of the same test are
    // included.
    return int(std::count_if(m_prompter->shown.cbegin(), m_prompter->shown.cend(),
                             [](const auto &s) { return s.kind == u"question"; }));
}

int TstPrintPreview::inputsShown() const
{
    return int(std::count_if(m_prompter->shown.cbegin(), m_prompter->shown.cend(),
                             [](const auto &s) { return s.kind == u"input"; }));
}

void TstPrintPreview::opensBesideTheMainWindow()
{
    start();
    addLines({u"Кран"_s});
    // The application-menu print entry must carry this hint text and also appear in the export
    // menu.
    QAction *menuItem = w->action(u"actPrintMenu"_s);
    QCOMPARE(menuItem->property("hintText").toString(), u"Печать и экспорт в различные форматы (более десяти) "_s);
    QVERIFY(w->findChild<QMenu *>(u"ExportMenu"_s)->actions().contains(menuItem));
    TPrintPreview *p = printNow();
    QVERIFY(p);
    QVERIFY(p->isVisible());
    QVERIFY(p->isWindow());
    // Non-modal, so the main window stays usable while the preview is open.
    QCOMPARE(p->windowModality(), Qt::NonModal);
    QCOMPARE(p->windowTitle(), u"Предварительный просмотр — Cпецификация.sxml"_s);
    QCOMPARE(p->sheets().count(), 1);
    // The preview opens at scale 1.0, and the zoom box shows the same scale as text.
    QCOMPARE(p->view()->zoom(), 1.0);
    QCOMPARE(p->findChild<QComboBox *>(u"Zoom"_s)->currentText(), u"100 %"_s);
    QVERIFY(p->findChild<QDockWidget *>(u"OutlineDock"_s)->isVisible());
    QCOMPARE(p->findChild<QSpinBox *>(u"PageNumber"_s)->text(), u"1 из 1"_s);
    // the printer is set for the sheets
    QCOMPARE(p->printer().pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(p->printer().pageLayout().pageSize().id(), QPageSize::A3);
    QCOMPARE(m_prompter->errors(), QStringList());
}

void TstPrintPreview::clicksOpenTheInputBox_data()
{
    // edits tells whether an input box is expected. Row and header cells need a double click,
    // title block and side cells open on a single click, and the empty frame opens nothing either
    // way.
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("edits");
    QTest::newRow("row cell, double click") << Target::RowCell << true << true;
    QTest::newRow("row cell, single click") << Target::RowCell << false << false;
    QTest::newRow("header cell, double click") << Target::HeaderCell << true << true;
    QTest::newRow("header cell, single click") << Target::HeaderCell << false << false;
    QTest::newRow("title block, single click") << Target::TitleBlockCell << false << true;
    QTest::newRow("side cell, single click") << Target::SideCell << false << true;
    QTest::newRow("frame, double click") << Target::InsideFrame << true << false;
    QTest::newRow("frame, single click") << Target::InsideFrame << false << false;
}

void TstPrintPreview::clicksOpenTheInputBox()
{
    QFETCH(Target, target);
    QFETCH(bool, doubleClick);
    QFETCH(bool, edits);
    start();
    addLines({u"Кран шаровой"_s, u"Клапан"_s});
    TPrintPreview *p = printNow();
    const Print::Sheet &s = p->sheets().sheet(0);
    const QPointF mm = pointOf(s, target);
    clickAt(p, 0, mm, doubleClick);
    // A click opens at most one input box, and a click that edits nothing must show none.
    QCOMPARE(inputsShown(), edits ? 1 : 0);
    if (edits) {
        const auto &box = m_prompter->shown.last();
        QCOMPARE(box.caption, u"Редактирование"_s);
        QCOMPARE(box.text, u"Редактировать выделенную ячейку:"_s);
        // The box starts with the text of the cell under the click, which cellAt finds from the
        // same millimetre point.
        QCOMPARE(m_prompter->initials.last(), s.cells[s.cellAt(mm)].text);
    }
    // For row 0 the clicked cell is column 1, the name of the first added line.
    if (target == Target::RowCell && edits)
        QCOMPARE(m_prompter->initials.last(), u"Кран шаровой"_s);
}

void TstPrintPreview::correctionOkAndCancel_data()
{
    // An empty optional stands for Cancel. An optional holding an empty QString is OK with the
    // text erased, which still counts as a change.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<Target>("target");
    QTest::newRow("OK, row cell") << std::optional<QString>(u"Кран Ду20"_s) << Target::RowCell;
    QTest::newRow("OK, title block") << std::optional<QString>(u"Лист ОВ"_s) << Target::TitleBlockCell;
    QTest::newRow("OK, emptied") << std::optional<QString>(QString()) << Target::RowCell;
    QTest::newRow("Cancel, row cell") << std::optional<QString>() << Target::RowCell;
    QTest::newRow("Cancel, title block") << std::optional<QString>() << Target::TitleBlockCell;
}

// OK stores the answer on the sheet and marks it; Cancel leaves the sheet
// exactly as it was.
void TstPrintPreview::correctionOkAndCancel()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(Target, target);
    start();
    addLines({u"Кран"_s, u"Клапан"_s});
    TPrintPreview *p = printNow();
    // A copy of the whole prepared set, taken before the click, so the Cancel rows can compare
    // everything afterwards.
    const Print::PreparedSheets before = p->sheets();
    // The index comes from the copy, and the click goes to the same point, so both name one cell.
    const int cell = before.sheet(0).cellAt(pointOf(before.sheet(0), target));
    m_prompter->inputs.enqueue(answer);
    // A double click is used only for the row cell, since the title block opens on a single click.
    clickAt(p, 0, pointOf(before.sheet(0), target), target == Target::RowCell);
    QCOMPARE(inputsShown(), 1);
    if (answer) {
        QCOMPARE(p->sheets().sheet(0).cells[cell].text, *answer);
        QVERIFY(p->sheets().sheet(0).modified);
        // The sheet's entry in the outline turns bold as the mark of a correction.
        QVERIFY(p->findChild<QListWidget *>(u"Outline"_s)->item(0)->font().bold());
    } else {
        QVERIFY(p->sheets() == before);
        QVERIFY(!p->sheets().sheet(0).modified);
        QVERIFY(!p->findChild<QListWidget *>(u"Outline"_s)->item(0)->font().bold());
    }
    QCOMPARE(doc->text(u"Name"), u"Клапан"_s); // the specification keeps its text
}

void TstPrintPreview::correctionReachesTheExport_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Target>("target");
    QTest::newRow("CSV, row cell") << u"actExport_csv"_s << Target::RowCell;
    QTest::newRow("PDF, row cell") << u"actExport_pdf"_s << Target::RowCell;
    QTest::newRow("PDF, title block") << u"actExport_pdf"_s << Target::TitleBlockCell;
}

void TstPrintPreview::correctionReachesTheExport()
{
    QFETCH(QString, command);
    QFETCH(Target, target);
    // The command name decides the format. Names ending in pdf are read back through pdftotext;
    // the others are read as a CSV file.
    const bool pdf = command.endsWith(u"pdf");
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // Without pdftotext the PDF text cannot be read, so the PDF rows are skipped while the CSV row
    // still runs.
    if (pdf && pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) reads the PDF's text");
    start();
    addLines({u"Кран"_s, u"Клапан"_s});
    TPrintPreview *p = printNow();
    const QString corrected = u"Исправлено в просмотре"_s;
    m_prompter->inputs.enqueue(corrected);
    const Print::Sheet &s = p->sheets().sheet(0);
    clickAt(p, 0, pointOf(s, target), target == Target::RowCell);
    const QString out = m_dir->filePath(pdf ? u"out.pdf"_s : u"out.csv"_s);
    // The export's save dialog takes this name from the queue.
    m_prompter->fileNames.enqueue(out);
    p->action(command)->trigger();
    QCOMPARE(m_prompter->errors(), QStringList());
    QString text;
    if (pdf) {
        QProcess pp;
        // The "-" argument makes pdftotext write the text to standard output. The test waits up to
        // 20 s.
        pp.start(pdftotext, {out, u"-"_s});
        QVERIFY(pp.waitForFinished(20000));
        text = QString::fromUtf8(pp.readAllStandardOutput());
    } else {
        text = readCsv(out);
    }
    // simplified collapses the line breaks and runs of spaces left by text extraction, so a cell
    // text split over lines still matches.
    QVERIFY2(text.simplified().contains(corrected), qPrintable(text));
    // A row correction replaces the one cell holding the line's name, so the old name must vanish;
    // the second line's name does not contain it. A title block correction leaves the row text in
    // place, so those rows skip this check.
    if (target == Target::RowCell)
        QVERIFY(!text.contains(u"Кран"_s));
    // The success notice on the preview names the written file with native separators.
    QVERIFY(notifications(p).join(u'\n').contains(QDir::toNativeSeparators(out)));
}

// "Печать" again prepares the sheets anew in the same window: a correction
// of the profile's text is gone.
void TstPrintPreview::printAgainBringsBackTheProfile()
{
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    const int cell = sheetTitleCell(p->sheets().sheet(0));
    const QString profileText = p->sheets().sheet(0).cells[cell].text;
    // The profile text must be non-empty so that restoring it can be told apart from clearing it.
    QVERIFY(!profileText.isEmpty());
    m_prompter->inputs.enqueue(u"Исправленный заголовок"_s);
    p->editCell(0, cell);
    QCOMPARE(p->sheets().sheet(0).cells[cell].text, u"Исправленный заголовок"_s);
    addLines({u"Клапан"_s});
    QCOMPARE(p->sheets().rowTexts().size(), 1); // the sheets stay as prepared while the lines change
    m_prompter->answers.enqueue(Prompter::Answer::No); // the correction is not kept
    QCOMPARE(printNow(), p);
    // The reprint reuses the window: the main window has exactly one preview child.
    QCOMPARE(w->findChildren<TPrintPreview *>().size(), 1);
    QCOMPARE(p->sheets().sheet(0).cells[sheetTitleCell(p->sheets().sheet(0))].text, profileText);
    QVERIFY(!p->sheets().sheet(0).modified);
    // The new preparation picks up the line added after the first print, giving two rows.
    QCOMPARE(p->sheets().rowTexts().size(), 2);
}

void TstPrintPreview::typedLineIsPrinted_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("ribbon") << u"actPrint"_s;
    QTest::newRow("application menu") << u"actPrintMenu"_s;
}

// What is typed in an open cell editor is part of the printed sheets.
void TstPrintPreview::typedLineIsPrinted()
{
    QFETCH(QString, command);
    start();
    // The grid's inline editor needs an active window; qWaitForWindowActive waits for that.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    addLines({u"a"_s});
    DataGrid *g = w->grid();
    g->setFocus();
    // Column 1 of the first row is the field that doc->text reads as Name. edit opens an inline
    // line editor, which then holds the focus.
    g->setCurrentIndex(g->model()->index(0, 1));
    g->edit(g->model()->index(0, 1));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(u"Клапан обратный"_s);
    // The typed text so far lives only in the editor; the document still holds the old name.
    QCOMPARE(doc->text(u"Name"), u"a"_s);
    TPrintPreview *p = printNow(command);
    QVERIFY(p);
    // After printing, both the sheet row and the document carry the typed text, so the open editor
    // was committed before the sheets were prepared.
    QCOMPARE(p->sheets().rowTexts().value(0).value(1), u"Клапан обратный"_s);
    QCOMPARE(doc->text(u"Name"), u"Клапан обратный"_s);
    QCOMPARE(m_prompter->errors(), QStringList());
}

void TstPrintPreview::failedExportSaysWhy_data()
{
    // Three ways the write can fail: a folder without write permission, a path whose folder is a
    // plain file, and a size limit hit while an existing file is replaced.
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only folder") << u"read-only"_s;
    QTest::newRow("folder is a file") << u"file"_s;
    QTest::newRow("full disk over an old file") << u"full"_s;
}

void TstPrintPreview::failedExportSaysWhy()
{
    QFETCH(QString, fault);
    // The root user ignores permission bits, so for root the read-only row would write
    // successfully.
    if (fault == u"read-only" && geteuid() == 0)
        QSKIP("root writes into read-only folders");
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    QString out = m_dir->filePath(u"out.csv"_s);
    // Old content that the full-disk row writes first; it must survive the failed export
    // unchanged.
    const QByteArray old(100, 'x');
    if (fault == u"read-only") {
        QDir(m_dir->path()).mkdir(u"ro"_s);
        // Owner read and execute only: the folder can be entered but not written into.
        QFile::setPermissions(m_dir->filePath(u"ro"_s), QFile::ReadOwner | QFile::ExeOwner);
        out = m_dir->filePath(u"ro/out.csv"_s);
    } else if (fault == u"file") {
        QFile plain(m_dir->filePath(u"plain"_s));
        // Creates an empty file named plain, so plain/out.csv names a path below a file rather
        // than a folder.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        out = m_dir->filePath(u"plain/out.csv"_s);
    } else {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    m_prompter->fileNames.enqueue(out);
    {
        // The limit lives in an optional inside this block, so it covers only this one export and
        // ends at the closing brace, before the file is read back.
        std::optional<FileSizeLimit> full;
        if (fault == u"full")
            full.emplace(64);
        p->action(u"actExport_csv"_s)->trigger();
    }
    // Exactly one error, and it must name the target path.
    QCOMPARE(m_prompter->errors().size(), 1);
    QVERIFY2(m_prompter->errors().first().contains(QDir::toNativeSeparators(out)), qPrintable(m_prompter->errors().first()));
    if (fault == u"full") {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old); // the old file stays whole
    } else {
        // The other two faults must leave no file at all.
        QVERIFY(!QFile::exists(out));
    }
    // A failed export raises no success notification.
    QCOMPARE(notifications(p), QStringList());
    // quick export does not take a failed export for its last one
    m_prompter->fileNames.enqueue(QString());
    // The empty queued name ends the save dialog that quick export shows when it has no earlier
    // export to repeat.
    p->action(u"actQuickExport"_s)->trigger();
    QCOMPARE(m_prompter->shown.last().kind, u"save"_s);
    // Write permission is restored so the folder is writable again once the test ends.
    if (fault == u"read-only")
        QFile::setPermissions(m_dir->filePath(u"ro"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TstPrintPreview::damagedSheetsFileKeepsTheSheets_data()
{
    // Three damaged contents: bytes that are not JSON, JSON of another shape, and an empty file.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("\x01\x02 garbage");
    QTest::newRow("foreign JSON") << QByteArray("{\"hello\": 1}");
    QTest::newRow("empty") << QByteArray();
}

void TstPrintPreview::damagedSheetsFileKeepsTheSheets()
{
    QFETCH(QByteArray, bytes);
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    const Print::PreparedSheets before = p->sheets();
    const QString title = p->windowTitle();
    const QString bad = m_dir->filePath(u"bad.rvsheets"_s);
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    m_prompter->fileNames.enqueue(bad);
    // A failed open must report one error naming the file and leave both the prepared sheets and
    // the window title as they were.
    p->action(u"actOpenSheets"_s)->trigger();
    QCOMPARE(m_prompter->errors().size(), 1);
    QVERIFY(m_prompter->errors().first().contains(QDir::toNativeSeparators(bad)));
    QVERIFY(p->sheets() == before);
    QCOMPARE(p->windowTitle(), title);
}

void TstPrintPreview::saveAndOpenSheets()
{
    start();
    addLines({u"Кран"_s, u"Клапан"_s});
    TPrintPreview *p = printNow();
    m_prompter->inputs.enqueue(u"Исправлено"_s);
    // Row 1, column 1 is the second line's name.
    p->editCell(0, cellIndex(p->sheets().sheet(0), Area::Row, 1, 1));
    const Print::PreparedSheets corrected = p->sheets();
    const QString file = m_dir->filePath(u"листы.rvsheets"_s);
    m_prompter->fileNames.enqueue(file);
    p->action(u"actSaveSheets"_s)->trigger();
    // The save dialog offers only the prepared-sheets filter.
    QCOMPARE(m_prompter->shown.last().request.filters, QStringList{u"Подготовленные листы (*.rvsheets)"_s});
    QVERIFY(QFile::exists(file));
    printNow(); // the correction is gone from the window
    QVERIFY(!(p->sheets() == corrected));
    m_prompter->fileNames.enqueue(file);
    p->action(u"actOpenSheets"_s)->trigger();
    QCOMPARE(m_prompter->errors(), QStringList());
    // Opening restores the corrected set, keeps its modified mark and puts the opened file's name
    // in the title.
    QVERIFY(p->sheets() == corrected);
    QVERIFY(p->sheets().sheet(0).modified);
    QCOMPARE(p->windowTitle(), u"Предварительный просмотр — листы.rvsheets"_s);
}

void TstPrintPreview::navigationAndFind()
{
    start();
    QStringList names;
    // Forty-one lines spread over three sheets. The first two hold 18 and 22 lines, leaving 1 line
    // for the third.
    for (int i = 1; i <= 41; ++i)
        names << u"Воздуховод %1"_s.arg(i);
    addLines(names);
    TPrintPreview *p = printNow();
    auto *page = p->findChild<QSpinBox *>(u"PageNumber"_s);
    auto *outline = p->findChild<QListWidget *>(u"Outline"_s);
    QCOMPARE(page->text(), u"1 из 3"_s);
    QCOMPARE(outline->count(), 3);
    // The outline has one entry per sheet. The page box shows a 1-based page number together with
    // the sheet count.
    QCOMPARE(outline->item(2)->text(), u"Лист 3"_s);
    p->action(u"actLastSheet"_s)->trigger();
    QCOMPARE(p->view()->currentSheet(), 2);
    QCOMPARE(page->text(), u"3 из 3"_s);
    QCOMPARE(outline->currentRow(), 2);
    // PageUp moves one sheet back, from index 2 to index 1.
    QTest::keyClick(p->view(), Qt::Key_PageUp);
    QCOMPARE(p->view()->currentSheet(), 1);
    p->action(u"actFirstSheet"_s)->trigger();
    QCOMPARE(page->value(), 1);
    // The page box is 1-based while currentSheet is 0-based, so value 2 selects index 1.
    page->setValue(2);
    QCOMPARE(p->view()->currentSheet(), 1);
    outline->setCurrentRow(2);
    QCOMPARE(p->view()->currentSheet(), 2);

    auto *find = p->findChild<QLineEdit *>(u"FindText"_s);
    p->action(u"actFirstSheet"_s)->trigger();
    find->setText(u"воздуховод 40"_s); // any case
    p->action(u"actFindNext"_s)->trigger();
    QCOMPARE(p->view()->markedSheet(), 1); // 18 + 22 lines on the first two sheets
    QCOMPARE(p->sheets().sheet(1).cells[p->view()->markedCell()].text, u"Воздуховод 40"_s);
    QCOMPARE(page->value(), 2);
    find->setText(u"Воздуховод 4"_s); // 4, 40, 41
    p->action(u"actFirstSheet"_s)->trigger();
    QStringList found;
    for (int i = 0; i < 4; ++i) {
        p->action(u"actFindNext"_s)->trigger();
        found << p->sheets().sheet(p->view()->markedSheet()).cells[p->view()->markedCell()].text;
    }
    QCOMPARE(found, (QStringList{u"Воздуховод 4"_s, u"Воздуховод 40"_s, u"Воздуховод 41"_s, u"Воздуховод 4"_s}));
    find->setText(u"марка обозначение"_s); // across a caption's line break
    p->action(u"actFirstSheet"_s)->trigger();
    p->action(u"actFindNext"_s)->trigger();
    QCOMPARE(p->view()->markedSheet(), 0);
    // The first hit is a header cell of the first sheet, not any row.
    QCOMPARE(p->sheets().sheet(0).cells[p->view()->markedCell()].area, Print::Area::Header);
    find->setText(u"Задвижка"_s);
    p->action(u"actFindNext"_s)->trigger();
    // A text absent from every sheet shows a notice and clears the mark, leaving markedCell at -1.
    QCOMPARE(m_prompter->shown.last().kind, u"notice"_s);
    QCOMPARE(m_prompter->shown.last().text, u"Текст не найден"_s);
    QCOMPARE(p->view()->markedCell(), -1);
}

void TstPrintPreview::quickExportRepeatsTheLastExport()
{
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    const QString pdf = m_dir->filePath(u"quick.pdf"_s);
    m_prompter->fileNames.enqueue(pdf);
    p->action(u"actQuickExport"_s)->trigger(); // none yet: the export to PDF
    QCOMPARE(m_prompter->shown.last().kind, u"save"_s);
    // The first filter offered is the PDF one.
    QVERIFY(m_prompter->shown.last().request.filters.first().endsWith(u"(*.pdf)"_s));
    // A written PDF starts with the %PDF header.
    QVERIFY(readAll(pdf).startsWith("%PDF"));
    const QString csv = m_dir->filePath(u"quick.csv"_s);
    m_prompter->fileNames.enqueue(csv);
    p->action(u"actExport_csv"_s)->trigger();
    // The CSV is removed, so its reappearance proves that quick export wrote it again.
    QFile::remove(csv);
    const qsizetype asked = m_prompter->shown.size();
    p->action(u"actQuickExport"_s)->trigger();
    QCOMPARE(m_prompter->shown.size(), asked); // nothing asked
    QVERIFY(readCsv(csv).contains(u"Кран"_s));
    QCOMPARE(m_prompter->errors(), QStringList());
}

void TstPrintPreview::mailSendsThePdf_data()
{
    // refuse sets m_desktop to turn the mail request down.
    QTest::addColumn<bool>("refuse");
    QTest::newRow("mail program") << false;
    QTest::newRow("no mail program") << true;
}

void TstPrintPreview::mailSendsThePdf()
{
    QFETCH(bool, refuse);
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    m_desktop.refuse = refuse;
    p->action(u"actMail"_s)->trigger();
    // Either way one mail request is made, and its attachment is a PDF that is already written.
    QCOMPARE(m_desktop.mailed.size(), 1);
    const QString attachment = m_desktop.mailed.first().attachment;
    QVERIFY(attachment.endsWith(u".pdf"_s));
    QVERIFY(readAll(attachment).startsWith("%PDF"));
    // When the mail is refused, a notice must name the attachment's path.
    if (refuse) {
        QCOMPARE(m_prompter->shown.last().kind, u"notice"_s);
        QVERIFY(m_prompter->shown.last().text.contains(QDir::toNativeSeparators(attachment)));
    } else {
        // Without a refusal, the last box shown is not a notice; an empty record also passes.
        QVERIFY(m_prompter->shown.isEmpty() || m_prompter->shown.last().kind != u"notice");
    }
    // The test removes the attachment itself.
    QFile::remove(attachment);
}

// The print dialog's page range reaches the printer: sheets 2 and 3 of 3.
void TstPrintPreview::printsThePageRange()
{
    start();
    QStringList names;
    for (int i = 1; i <= 41; ++i)
        names << u"Строка %1"_s.arg(i);
    addLines(names);
    TPrintPreview *p = printNow();
    const QString out = m_dir->filePath(u"printed.pdf"_s);
    int offered = 0;
    // The handler plays the print dialog. It records how many pages were offered and sends the
    // output to a PDF file limited to pages 2 to 3.
    m_prompter->onPrint = [&](QPrinter &printer, int pageCount) {
        offered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    };
    p->action(u"actPrint"_s)->trigger();
    QCOMPARE(m_prompter->errors(), QStringList());
    // The 41 lines make 3 sheets, and the range 2 to 3 prints two pages, which pdfPages counts.
    QCOMPARE(offered, 3);
    QCOMPARE(pdfPages(out), 2);
    QCOMPARE(notifications(p).size(), 1);
    // printing into a file on a full disk says so and keeps the file printed before
    QFile before(out);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray printed = before.readAll();
    before.close();
    {
        // Scoped limit: only this second print runs under it.
        const FileSizeLimit full(64);
        p->action(u"actPrint"_s)->trigger();
    }
    QCOMPARE(m_prompter->errors().size(), 1);
    QVERIFY2(m_prompter->errors().first().contains(QDir::toNativeSeparators(out)), qPrintable(m_prompter->errors().first()));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), printed);
    before.close();
    // cancelled: nothing printed
    QFile::remove(out);
    // With no handler set, the test expects the print to count as cancelled, so nothing is
    // written.
    m_prompter->onPrint = {};
    p->action(u"actPrint"_s)->trigger();
    QVERIFY(!QFile::exists(out));
}

void TstPrintPreview::printToFileTakesThePaperSetUp_data()
{
    // Size and orientation travel as int in the QTest columns. pageMm is the expected page in
    // millimetres, width by height.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("pageMm");
    QTest::newRow("A3 landscape, as set at first") << int(QPageSize::A3) << int(QPageLayout::Landscape) << QSize(420, 297);
    QTest::newRow("A4 portrait") << int(QPageSize::A4) << int(QPageLayout::Portrait) << QSize(210, 297);
    QTest::newRow("A4 landscape") << int(QPageSize::A4) << int(QPageLayout::Landscape) << QSize(297, 210);
}

// A print into a file is the paper the user set up, the sheet scaled onto it
// as on a printer.
void TstPrintPreview::printToFileTakesThePaperSetUp()
{
    QFETCH(int, size);
    QFETCH(int, orientation);
    QFETCH(QSize, pageMm);
    const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_s);
    if (pdfinfo.isEmpty())
        QSKIP("pdfinfo (poppler-utils) reads the page size");
    start();
    addLines({u"Кран шаровой"_s});
    TPrintPreview *p = printNow();
    // The paper is set on the preview's printer before printing; the handler below chooses only
    // the output file.
    p->printer().setPageSize(QPageSize(QPageSize::PageSizeId(size)));
    p->printer().setPageOrientation(QPageLayout::Orientation(orientation));
    const QString out = m_dir->filePath(u"printed.pdf"_s);
    m_prompter->onPrint = [&](QPrinter &printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    p->action(u"actPrint"_s)->trigger();
    QCOMPARE(m_prompter->errors(), QStringList());
    QProcess info;
    info.start(pdfinfo, {out});
    QVERIFY(info.waitForFinished(20000));
    // pdfinfo reports the page in points, and points × 25.4 / 72 gives millimetres. For example
    // 595.28 x 841.89 pts rounds to 210 x 297, A4 portrait.
    const QRegularExpressionMatch page = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s)
                                             .match(QString::fromUtf8(info.readAllStandardOutput()));
    QVERIFY(page.hasMatch());
    QCOMPARE(QSize(qRound(page.captured(1).toDouble() * 25.4 / 72), qRound(page.captured(2).toDouble() * 25.4 / 72)),
             pageMm);
    QProcess text;
    // The extracted text must hold the line's name, which shows the sheet was drawn onto the page.
    text.start(QStandardPaths::findExecutable(u"pdftotext"_s), {out, u"-"_s});
    QVERIFY(text.waitForFinished(20000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(u"Кран шаровой"_s));
}

void TstPrintPreview::imagesAtAChosenResolution_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<int>("width"); // of the first image; 0: none written
    QTest::addColumn<bool>("refused");
    // The first image is of an A3 landscape sheet, 420 mm wide. 420 / 25.4 × 150 = 2480.3 gives
    // 2480 px; at 100 the same sum gives 1653.5, rounded to 1654.
    QTest::newRow("default") << std::optional<QString>(u"150"_s) << 2480 << false;
    // Spaces around the number are accepted.
    QTest::newRow("chosen") << std::optional<QString>(u" 100 "_s) << 1654 << false;
    QTest::newRow("cancelled") << std::optional<QString>() << 0 << false;
    // A non-number and a resolution that is too high are refused with one error and write nothing.
    // Cancel also writes nothing, but without an error.
    QTest::newRow("not a number") << std::optional<QString>(u"много"_s) << 0 << true;
    QTest::newRow("too fine") << std::optional<QString>(u"5000"_s) << 0 << true;
}

void TstPrintPreview::imagesAtAChosenResolution()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(int, width);
    QFETCH(bool, refused);
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    const QString out = m_dir->filePath(u"sheet.png"_s);
    m_prompter->fileNames.enqueue(out);
    // The file name and the resolution answer go into separate queues.
    m_prompter->inputs.enqueue(answer);
    p->action(u"actExport_png"_s)->trigger();
    QCOMPARE(m_prompter->errors().size(), refused ? 1 : 0);
    // Images are numbered from 1 after the chosen name, so sheet.png becomes sheet-1.png for the
    // single sheet.
    const QString first = m_dir->filePath(u"sheet-1.png"_s);
    QCOMPARE(QFile::exists(first), width > 0);
    if (width > 0) {
        QCOMPARE(QImage(first).width(), width);
        const QString said = notifications(p).join(u'\n');
        // The notice gives the image count and the folder.
        QVERIFY2(said.contains(u"Записано изображений: 1 в папку "_s + QDir::toNativeSeparators(m_dir->path())),
                 qPrintable(said));
    }
}

void TstPrintPreview::zoom()
{
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    auto *combo = p->findChild<QComboBox *>(u"Zoom"_s);
    SheetView *v = p->view();
    // The fit choices are combo items found by their text. activated is emitted by hand, as a
    // user's pick would emit it; setCurrentIndex alone does not emit it.
    const int fitWidth = combo->findText(u"По ширине"_s);
    QVERIFY(fitWidth >= 0);
    combo->setCurrentIndex(fitWidth);
    Q_EMIT combo->activated(fitWidth);
    // the sheet fills the width of the view but for the margins
    const int sheetWidth = v->viewPoint(0, QPointF(420, 0)).x() - v->viewPoint(0, QPointF(0, 0)).x();
    // It must equal the viewport width less 32 px, within 2 px of rounding.
    QVERIFY2(std::abs(sheetWidth - (v->viewport()->width() - 32)) <= 2, qPrintable(QString::number(sheetWidth)));
    const int fitPage = combo->findText(u"Страница целиком"_s);
    Q_EMIT combo->activated(fitPage);
    // At page fit, the full 297 mm height must fit inside the viewport.
    const int sheetHeight = v->viewPoint(0, QPointF(0, 297)).y() - v->viewPoint(0, QPointF(0, 0)).y();
    QVERIFY(sheetHeight <= v->viewport()->height());
    // Ctrl+wheel steps the scale and shows it
    v->setZoom(1.0);
    // A delta of 120 is one wheel notch, sent with Control held; one notch steps the scale from
    // 1.0 to 1.25.
    QWheelEvent wheel(QPointF(100, 100), v->viewport()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &wheel);
    QCOMPARE(v->zoom(), 1.25);
    QCOMPARE(combo->currentText(), u"125 %"_s);
}

void TstPrintPreview::zoomTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("shown");
    // Scales are kept between 25 % and 400 %. 1, 10 and 15 rise to 0.25, 1000 falls to 4.0, and a
    // value is read as percent with or without the sign. Text that is not a number leaves the 0.75
    // set before typing.
    QTest::newRow("1, below the range") << u"1"_s << 0.25 << u"25 %"_s;
    QTest::newRow("10, below the range") << u"10"_s << 0.25 << u"25 %"_s;
    QTest::newRow("15") << u"15"_s << 0.25 << u"25 %"_s;
    QTest::newRow("120") << u"120"_s << 1.2 << u"120 %"_s;
    QTest::newRow("with the sign") << u"30 %"_s << 0.3 << u"30 %"_s;
    QTest::newRow("a listed scale") << u"200 %"_s << 2.0 << u"200 %"_s;
    QTest::newRow("above the range") << u"1000"_s << 4.0 << u"400 %"_s;
    QTest::newRow("not a number") << u"x2"_s << 0.75 << u"75 %"_s;
}

// What is typed into the scale box and confirmed with Enter is the scale,
// kept within the view's range.
void TstPrintPreview::zoomTyped()
{
    QFETCH(QString, typed);
    QFETCH(double, zoom);
    QFETCH(QString, shown);
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    // A known starting scale, which the not-a-number row must find unchanged.
    p->view()->setZoom(0.75);
    p->resize(1280, 700); // the box in the bar, not in its overflow
    auto *combo = p->findChild<QComboBox *>(u"Zoom"_s);
    QTRY_VERIFY(combo->isVisible());
    QLineEdit *edit = combo->lineEdit();
    p->activateWindow(); // the box completes only what is typed with the focus in it
    QVERIFY(QTest::qWaitForWindowActive(p));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Selecting all makes the typed text replace what the box shows.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed); // nothing completed
    // Return confirms the text. The view takes the clamped scale, and the box shows it as a
    // percentage.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(p->view()->zoom(), zoom);
    QCOMPARE(combo->currentText(), shown);
}

// One picture size, one height, and a name for every button of the toolbar.
void TstPrintPreview::toolBarButtonsLookAlike()
{
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    p->resize(1280, 700);
    auto *bar = p->findChild<QToolBar *>(u"PreviewBar"_s);
    QTRY_VERIFY(bar->isVisible());
    QSet<int> heights;
    int buttons = 0;
    // Only direct children are the bar's own buttons. The overflow extension button has no default
    // action and is skipped below.
    for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!b->defaultAction())
            continue; // the bar's own overflow button
        const QString name = b->defaultAction()->objectName();
        QVERIFY2(b->isVisible(), qPrintable(name)); // none pushed off the bar
        QCOMPARE(b->iconSize(), bar->iconSize());
        QCOMPARE(b->icon().actualSize(bar->iconSize()), bar->iconSize()); // no picture drawn smaller
        // Buttons may show text beside the icon or the icon alone, but no other style.
        QVERIFY(b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QVERIFY2(!b->text().isEmpty() && !b->toolTip().isEmpty(), qPrintable(name));
        heights << b->height();
        ++buttons;
    }
    // All fourteen action buttons must be shown at 1280 px wide, and all at one height.
    QCOMPARE(buttons, 14);
    QCOMPARE(heights.size(), 1);
}

void TstPrintPreview::unsavedCorrectionsAreAskedFor_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<SaveOutcome>("save"); // of a Yes
    QTest::addColumn<bool>("dropped");
    // Five rows per exit: a Yes whose save writes, is cancelled or fails, a No, and a Cancel. The
    // SaveOutcome only matters for the Yes rows, since only Yes saves.
    for (const auto &[name, how] : Leaves) {
        const auto row = [name](const char *answer) { return QByteArray(name) + ", " + answer; };
        QTest::newRow(row("Yes, saved").constData()) << how << Prompter::Answer::Yes << SaveOutcome::Written << true;
        QTest::newRow(row("Yes, file dialog cancelled").constData())
            << how << Prompter::Answer::Yes << SaveOutcome::DialogCancelled << false;
        QTest::newRow(row("Yes, save fails").constData()) << how << Prompter::Answer::Yes << SaveOutcome::Fails << false;
        QTest::newRow(row("No").constData()) << how << Prompter::Answer::No << SaveOutcome::Written << true;
        QTest::newRow(row("Cancel").constData()) << how << Prompter::Answer::Cancel << SaveOutcome::Written << false;
    }
}

// Corrected sheets are dropped only when the user says so or has them in a
// file; whatever else happens the window stays with them.
void TstPrintPreview::unsavedCorrectionsAreAskedFor()
{
    QFETCH(Leave, how);
    QFETCH(Prompter::Answer, answer);
    QFETCH(SaveOutcome, save);
    QFETCH(bool, dropped);
    TPrintPreview *p = correctedPreview();
    QVERIFY(p->hasUnsavedCorrections());
    const Print::PreparedSheets corrected = p->sheets();
    addLines({u"Клапан"_s}); // sheets prepared anew have two rows

    QString file = m_dir->filePath(u"исправленные.rvsheets"_s);
    // A failing save targets a path below a plain file, as in failedExportSaysWhy.
    if (save == SaveOutcome::Fails) {
        QFile plain(m_dir->filePath(u"plain"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        file = m_dir->filePath(u"plain/исправленные.rvsheets"_s);
    }
    // The answer goes to the question and the name to the save dialog; an empty name cancels that
    // dialog.
    m_prompter->answers.enqueue(answer);
    m_prompter->fileNames.enqueue(save == SaveOutcome::DialogCancelled ? QString() : file);
    leave(p, how);

    QCOMPARE(questionsShown(), 1);
    const auto question = std::find_if(m_prompter->shown.cbegin(), m_prompter->shown.cend(),
                                       [](const auto &s) { return s.kind == u"question"; });
    QCOMPARE(question->caption, TPrintPreview::Title);
    QCOMPARE(question->text, u"Исправленные листы не сохранены. Сохранить их в файл?"_s);
    // A file exists only after a Yes whose save wrote it, and the sheets read back from it must
    // equal the corrected ones.
    const bool saved = answer == Prompter::Answer::Yes && save == SaveOutcome::Written;
    QCOMPARE(QFile::exists(file), saved);
    if (saved) {
        QVERIFY(Print::PreparedSheets::fromFileBytes(readAll(file)) == corrected);
        // said where the user still looks
        QWidget *host = how == Leave::PrintAgain ? static_cast<QWidget *>(p) : w;
        QVERIFY(notifications(host).join(u'\n').contains(QDir::toNativeSeparators(file)));
    }
    // There is one error only for a Yes whose save failed.
    QCOMPARE(m_prompter->errors().size(), answer == Prompter::Answer::Yes && save == SaveOutcome::Fails ? 1 : 0);
    // The sheets are dropped only for a Yes with a written file and for a No; every other row
    // keeps the corrected sheets.
    QCOMPARE(p->hasUnsavedCorrections(), !dropped);
    // Printing again keeps the window either way. Dropped sheets are prepared anew with two rows,
    // while kept ones still hold the single row of the correction.
    if (how == Leave::PrintAgain) {
        QVERIFY(p->isVisible());
        QCOMPARE(p->sheets().rowTexts().size(), dropped ? 2 : 1);
    } else {
        // The other exits close the window exactly when the sheets were dropped.
        QCOMPARE(p->isVisible(), !dropped);
    }
    if (!dropped)
        QVERIFY(p->sheets() == corrected);

    // No to the next question lets the window go; after that nothing is asked
    m_prompter->answers.enqueue(Prompter::Answer::No);
    // A kept window is left again the same way, and this time the question is answered No. A
    // dropped one has nothing left to ask.
    if (!dropped)
        leave(p, how);
    // close hides the window in every row, since it either is already hidden or no longer holds
    // unsaved corrections.
    p->close();
    QVERIFY(!p->isVisible());
    QVERIFY(!p->hasUnsavedCorrections());
    // One question if the first exit dropped the sheets, two if a second exit was needed.
    QCOMPARE(questionsShown(), dropped ? 1 : 2);
}

void TstPrintPreview::nothingUnsavedNothingAsked_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<QString>("before");
    // Four exits times five histories give twenty rows, each named after both.
    for (const auto &[name, how] : Leaves) {
        for (const char *before : {"nothing corrected", "correction cancelled", "same text confirmed",
                                   "corrected and saved", "saved sheets opened"}) {
            QTest::newRow((QByteArray(name) + ", " + before).constData()) << how << QString::fromUtf8(before);
        }
    }
}

void TstPrintPreview::nothingUnsavedNothingAsked()
{
    QFETCH(Leave, how);
    QFETCH(QString, before);
    start();
    addLines({u"Кран"_s});
    TPrintPreview *p = printNow();
    const int cell = cellIndex(p->sheets().sheet(0), Area::Row, 0, 1);
    const QString file = m_dir->filePath(u"листы.rvsheets"_s);
    // Cancelling the box and confirming the cell's own text both leave nothing to ask about.
    if (before == u"correction cancelled") {
        m_prompter->inputs.enqueue(std::nullopt);
        p->editCell(0, cell);
    } else if (before == u"same text confirmed") {
        m_prompter->inputs.enqueue(u"Кран"_s);
        p->editCell(0, cell);
    } else if (before != u"nothing corrected") {
        m_prompter->inputs.enqueue(u"Кран Ду20"_s);
        p->editCell(0, cell);
        m_prompter->fileNames.enqueue(file);
        p->action(u"actSaveSheets"_s)->trigger();
        QVERIFY(QFile::exists(file));
        if (before == u"saved sheets opened") {
            m_prompter->inputs.enqueue(u"Кран Ду25"_s);
            p->editCell(0, cell);
            m_prompter->fileNames.enqueue(file);
            p->action(u"actOpenSheets"_s)->trigger();
            QVERIFY(p->sheets().sheet(0).modified); // the opened sheets were corrected once
        }
    }
    // None of the five histories may count as unsaved.
    QVERIFY(!p->hasUnsavedCorrections());
    addLines({u"Клапан"_s});
    m_prompter->answers.enqueue(Prompter::Answer::Cancel); // would keep the window if asked
    leave(p, how);
    QCOMPARE(questionsShown(), 0);
    QCOMPARE(m_prompter->errors(), QStringList());
    // Only printing again keeps the window, and it then shows sheets prepared anew with both
    // lines.
    QCOMPARE(p->isVisible(), how == Leave::PrintAgain);
    if (how == Leave::PrintAgain)
        QCOMPARE(p->sheets().rowTexts().size(), 2);
}

void TstPrintPreview::confirmDiscardOnlyAsks_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<bool>("unsaved");
    // Yes saves into the queued file and agrees. No agrees but leaves the corrections unsaved.
    // Cancel refuses.
    QTest::newRow("Yes") << Prompter::Answer::Yes << true << false;
    QTest::newRow("No") << Prompter::Answer::No << true << true;
    QTest::newRow("Cancel") << Prompter::Answer::Cancel << false << true;
}

// What the end of the program asks: No agrees, yet the sheets stay corrected
// in case a later question of the program is cancelled.
void TstPrintPreview::confirmDiscardOnlyAsks()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, agreed);
    QFETCH(bool, unsaved);
    TPrintPreview *p = correctedPreview();
    const Print::PreparedSheets corrected = p->sheets();
    m_prompter->answers.enqueue(answer);
    m_prompter->fileNames.enqueue(m_dir->filePath(u"листы.rvsheets"_s));
    // Whatever the answer, confirmDiscard neither closes the window nor replaces the sheets.
    QCOMPARE(p->confirmDiscard(), agreed);
    QCOMPARE(questionsShown(), 1);
    QCOMPARE(p->hasUnsavedCorrections(), unsaved);
    QVERIFY(p->isVisible());
    QVERIFY(p->sheets() == corrected);
}

void TstPrintPreview::programEndAsksThePreviewFirst_data()
{
    QTest::addColumn<Prompter::Answer>("documentAnswer");
    QTest::newRow("Cancel at the document keeps the corrections") << Prompter::Answer::Cancel;
    QTest::newRow("No at the document ends the program") << Prompter::Answer::No;
}

// Ending the program asks about the corrected sheets before the document's
// question, and gives them up only when the program really ends.
void TstPrintPreview::programEndAsksThePreviewFirst()
{
    QFETCH(Prompter::Answer, documentAnswer);
    TPrintPreview *p = correctedPreview();
    QVERIFY(p->hasUnsavedCorrections());
    // The first answer goes to the preview's question and declines to save; the second goes to the
    // document's question.
    m_prompter->answers.enqueue(Prompter::Answer::No);
    m_prompter->answers.enqueue(documentAnswer);
    const bool ends = documentAnswer == Prompter::Answer::No;
    // close on the main window reports whether it closed, and only a No at the document lets it
    // close.
    QCOMPARE(w->close(), ends);
    QCOMPARE(questionsShown(), 2);
    // The preview's question is the second-to-last box shown, so it came before the document's.
    QCOMPARE(m_prompter->shown.at(m_prompter->shown.size() - 2).text,
             u"Исправленные листы не сохранены. Сохранить их в файл?"_s);
    // When the program does not end, the preview stays open with its corrections.
    QCOMPARE(p->isVisible(), !ends);
    QCOMPARE(p->hasUnsavedCorrections(), !ends);
}

QTEST_MAIN(TstPrintPreview)
#include "tst_printpreview.moc"
