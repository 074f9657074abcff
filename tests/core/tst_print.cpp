/*
 * Tests the print pipeline, which lays a list of lines out on sheets, renders them and exports
 * them. Helpers build sample lines and title-block variables and read cells back by position. Most
 * tests start from PreparedSheets::prepare and then check the resulting Sheet cells, a rendered
 * image, the saved file bytes, or the PDF and images written by toPdf, sheetImage and
 * exportSheets. The PDF checks run the poppler command-line tools through run(). QLocale is
 * changed only inside titleBlocksFromProfile and is reset there, so the other tests see the C
 * locale.
 */
#include "ExpectError.h"
#include "FileSizeLimit.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/print/CellText.h"
#include "core/print/PageExport.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"
#include "core/print/SheetRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Print;

namespace {

// Builds count lines of nine fields each. Field 0 is the number i, fields 1 and 2 carry i, and
// field 6 is 2·i. Fields 3, 7 and 8 stay empty, so tests can predict every cell; for example, i =
// 3 gives "3" and "6".
QList<QStringList> numberedLines(int count)
{
    QList<QStringList> lines;
    // Numbering starts at 1 so that a line's first field matches its position across all sheets;
    // pagination relies on this when it compares rowTexts.
    for (int i = 1; i <= count; ++i)
        lines << QStringList{QString::number(i), u"Воздуховод %1"_s.arg(i), u"Тип %1"_s.arg(i), {}, u"Завод"_s,
                             u"м"_s, QString::number(i * 2), {}, {}};
    return lines;
}

Variables sampleVariables()
{
    // Fills the sixteen title-block variables in the same order that v.value(u'a') … v.value(u'p')
    // reads them, with some slots left empty.
    Variables v;
    const QString texts[16] = {u"Разраб."_s, u"Пров."_s,   u"ГИП"_s,    u"Н.контр."_s, u"Утв."_s,  {},
                               u"Иванов"_s,  u"Петров"_s,  u"Сидоров"_s, {},             u"Орлов"_s, {},
                               u"ОВ-01"_s,   u"Шифр 12"_s, u"Корпус 2"_s, u"Спецификация оборудования"_s};
    // std::copy writes all sixteen entries, so v.letters must hold at least sixteen elements.
    std::copy(std::begin(texts), std::end(texts), std::begin(v.letters));
    // A fixed date keeps the golden dump and the PDF text checks independent of today's date.
    v.date = u"12.12.2026"_s;
    return v;
}

// Collects pointers into s.cells, so they stay valid only while the sheet they came from is alive
// and unchanged.
QList<const Cell *> cellsOf(const Sheet &s, Area area)
{
    QList<const Cell *> out;
    for (const Cell &c : s.cells)
        if (c.area == area)
            out << &c;
    return out;
}

// The text of the cell at a point given relative to the sheet's title block.
QString blockText(const Sheet &s, double x, double y)
{
    // Sheet 1 has the full title block and later sheets the short one, so the same relative offset
    // needs a different origin.
    const QPointF origin = s.number == 1 ? QPointF(230, 237) : QPointF(230, 277);
    const int i = s.cellAt(origin + QPointF(x, y));
    // cellAt returns a negative index when no cell covers the point. This returns a marker text
    // instead of indexing out of range, and a failed QCOMPARE then shows the marker.
    return i < 0 ? u"<none>"_s : s.cells[i].text;
}

// Writes each sheet's outlines and cells as one text line each; the golden test compares against
// this text.
QString dump(const PreparedSheets &p)
{
    // These tables are indexed by int(c.area) and int(c.align), so their order must follow the
    // enums' order. Reordering either enum changes the dump and breaks the golden file.
    static const char *areas[] = {"side", "header", "row", "full", "short"};
    static const char *aligns[] = {"L", "C", "R"};
    QString out;
    for (const Sheet &s : p.sheets()) {
        out += u"sheet %1 rows %2\n"_s.arg(s.number).arg(s.rows);
        for (const Outline &o : s.outlines)
            out += u"outline %1 %2 %3 %4 %5px\n"_s.arg(o.rect.left()).arg(o.rect.top()).arg(o.rect.right())
                       .arg(o.rect.bottom()).arg(o.linePx);
        for (const Cell &c : s.cells) {
            QString text = c.text;
            // Escaping newlines keeps one cell per dump line, so the line-by-line golden
            // comparison stays aligned.
            text.replace(u'\n', u"\\n"_s);
            out += u"%1 %2 %3 %4 %5 %6pt %7 %8px%9 |%10|\n"_s.arg(QLatin1StringView(areas[int(c.area)]))
                       .arg(c.rect.left()).arg(c.rect.top()).arg(c.rect.right()).arg(c.rect.bottom())
                       .arg(c.fontPt).arg(QLatin1StringView(aligns[int(c.align)])).arg(c.linePx)
                       .arg(c.turned ? u" turned"_s : QString(), text);
        }
    }
    return out;
}

} // namespace

// Qt Test runs these private slots in declaration order. Each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagination_data();
    void pagination();
    void titleBlocksFromProfile();
    void emptyProfile();
    void shownLinesInShownOrder();
    void golden();
    void corrections();
    void fileRoundTrip();
    void damagedFile_data();
    void damagedFile();
    void longTextStaysInItsCell();
    void sameLinesAtEveryResolution();
    void titleBlockTextsShrinkToFit_data();
    void titleBlockTextsShrinkToFit();
    void pdf();
    void clippedLinesLeaveThePdf_data();
    void clippedLinesLeaveThePdf();
    void images_data();
    void images();
    void failedExportKeepsOldFile_data();
    void failedExportKeepsOldFile();
    void imagesReplaceTheOldOnesTogether_data();
    void imagesReplaceTheOldOnesTogether();
};

void TestPrint::pagination_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("rows");
    // Sheet 1 holds 18 rows and each later sheet 22. For example, 41 lines give 18 + 22 + 1, which
    // is three sheets. Zero lines still yield one empty sheet.
    QTest::newRow("empty") << 0 << QList<int>{0};
    QTest::newRow("one sheet full") << 18 << QList<int>{18};
    QTest::newRow("one row over") << 19 << QList<int>{18, 1};
    QTest::newRow("two sheets full") << 40 << QList<int>{18, 22};
    QTest::newRow("three sheets") << 41 << QList<int>{18, 22, 1};
    QTest::newRow("fourth sheet") << 63 << QList<int>{18, 22, 22, 1};
}

void TestPrint::pagination()
{
    QFETCH(int, lines);
    QFETCH(QList<int>, rows);
    // prepare and Layout::sheetCount must agree on the sheet count, so both are checked against
    // the expected list.
    const PreparedSheets p = PreparedSheets::prepare(numberedLines(lines), sampleVariables());
    QCOMPARE(p.count(), rows.size());
    QCOMPARE(Layout::sheetCount(lines), rows.size());
    int number = 0;
    for (const Sheet &s : p.sheets()) {
        ++number;
        QCOMPARE(s.number, number);
        QCOMPARE(s.rows, rows[number - 1]);
        // Only sheet 1 has header cells and the full title block, and every later sheet has the
        // short block instead. Both kinds carry six side cells.
        QCOMPARE(cellsOf(s, Area::Row).size(), s.rows * Columns);
        QCOMPARE(cellsOf(s, Area::Header).size(), number == 1 ? Columns : 0);
        QCOMPARE(cellsOf(s, Area::FullBlock).isEmpty(), number != 1);
        QCOMPARE(cellsOf(s, Area::ShortBlock).isEmpty(), number == 1);
        QCOMPARE(cellsOf(s, Area::Side).size(), 6);
        if (number == 1) {
            QCOMPARE(blockText(s, 157, 35), u"1"_s);                        // "Лист"
            // The sheet-count cell on sheet 1 must equal the total, which is the length of the
            // expected rows list.
            QCOMPARE(blockText(s, 175, 35), QString::number(rows.size()));  // "Листов"
        } else {
            QCOMPARE(blockText(s, 180, 10), QString::number(number));
            QCOMPARE(blockText(s, 180, 2), u"Лист"_s);
        }
        // every row lies between the header (or the frame's top) and the title-block area
        for (const Cell *c : cellsOf(s, Area::Row)) {
            // Rows are 10 mm high. On sheet 1 the lowest possible bottom is 40 + 18·10 = 220, and
            // on later sheets 5 + 22·10 = 225; both stay within the 233 limit.
            QVERIFY(c->rect.top() >= (number == 1 ? 40 : 5));
            QVERIFY(c->rect.bottom() <= 233);
            QCOMPARE(c->rect.height(), 10.0);
        }
    }
    // the lines follow each other across the sheets
    const QList<QStringList> texts = p.rowTexts();
    // Reading the rows back across all sheets must return the input unchanged, which shows no line
    // is lost or repeated at a sheet break.
    QCOMPARE(texts, numberedLines(lines));
    // With 19 lines the 19th line is the only row on sheet 2, so its first cell shows where
    // continuation sheets begin.
    if (lines == 19) {
        const Cell *first = cellsOf(p.sheet(1), Area::Row).first();
        QCOMPARE(first->rect.top(), 5.21); // directly under the frame's top line
        QCOMPARE(first->text, u"19"_s);
    }
}

void TestPrint::titleBlocksFromProfile()
{
    // Builds an in-memory profile with one record. Each of the sixteen fields gets "v" plus the
    // letter it should map to, so a misrouted field shows up by its value.
    Table profile(u"CDSShtamp"_s);
    profile.setFields(Schemas::shtamp());
    profile.createDataSet();
    profile.append();
    const char16_t *fields[16] = {u"sh11", u"sh12", u"sh13", u"sh14", u"sh15", u"sh16", u"sh21", u"sh22",
                                  u"sh23", u"sh24", u"sh25", u"sh26", u"Tip", u"Shifr", u"Nazn", u"NameObj"};
    // fields[i] is expected to become variable 'a' + i; for example, "Tip" at index 12 becomes 'm'
    // and reads back as "vm".
    for (int i = 0; i < 16; ++i)
        profile.setValue(QStringView(fields[i]), u"v%1"_s.arg(QChar(u'a' + i)));
    profile.setValue(u"OrgName", u"Организация"_s);
    profile.setValue(u"Date1", u"01.01.2020"_s);
    profile.post();
    // The date is formatted under the Russian locale and the default is restored at once, so later
    // tests keep the C locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The date passed here, not the profile's Date1, becomes v.date.
    const Variables v = variablesFrom(&profile, QDate(2026, 12, 12));
    QLocale::setDefault(QLocale::c());
    QCOMPARE(v.date, u"12.12.2026"_s);
    QCOMPARE(v.value(u'a'), u"va"_s);
    QCOMPARE(v.value(u'p'), u"vp"_s);
    QCOMPARE(v.value(u'A'), QString()); // names are case-sensitive
    QCOMPARE(v.value(u'q'), QString());

    // Preparing no lines still gives a first sheet with the full title block, so the block can be
    // read by position.
    const Sheet s = PreparedSheets::prepare({}, v).sheet(0);
    // The six signature rows lie 5 mm apart from y = 27. The column at x 10 reads a–f, x 30 reads
    // g–l, x 47 stays empty and x 60 shows the date.
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(blockText(s, 10, 27 + 5 * r), u"v%1"_s.arg(QChar(u'a' + r)));
        QCOMPARE(blockText(s, 30, 27 + 5 * r), u"v%1"_s.arg(QChar(u'g' + r)));
        QCOMPARE(blockText(s, 47, 27 + 5 * r), QString());
        QCOMPARE(blockText(s, 60, 27 + 5 * r), u"12.12.2026"_s); // not the profile's own dates
    }
    QCOMPARE(blockText(s, 100, 5), u"vm"_s);
    QCOMPARE(blockText(s, 100, 15), u"vn"_s);
    QCOMPARE(blockText(s, 100, 30), u"vo"_s);
    QCOMPARE(blockText(s, 100, 45), u"vp"_s);
    QCOMPARE(blockText(s, 160, 45), QString()); // the organisation is not printed
    QCOMPARE(blockText(s, 140, 35), u"П"_s);
    // These cells are addressed in absolute sheet coordinates, not relative to the title block.
    QCOMPARE(s.cells[s.cellAt({22, 250})].text, u"12.12.2026"_s);
    QCOMPARE(s.cells[s.cellAt({22, 220})].text, QString());
    // A point just inside the frame's left edge hits no cell, so cellAt returns -1.
    QCOMPARE(s.cellAt({24.9, 100}), -1); // the frame reacts to nothing
}

void TestPrint::emptyProfile()
{
    // The table has fields but no record. The loop also passes a null table, and both must give
    // empty letters and a non-empty date.
    Table profile(u"CDSShtamp"_s);
    profile.setFields(Schemas::shtamp());
    profile.createDataSet();
    for (const Table *t : std::array<const Table *, 2>{nullptr, &profile}) {
        const Variables v = variablesFrom(t, QDate(2026, 12, 12));
        const Sheet s = PreparedSheets::prepare(numberedLines(1), v).sheet(0);
        QVERIFY(!v.date.isEmpty());
        for (const Cell &c : s.cells) {
            // Date cells must show v.date, and cells bound to a letter variable must be empty,
            // because no profile value exists.
            if (c.variable == Cell::DateVar)
                QCOMPARE(c.text, v.date);
            else if (c.variable >= u'a' && c.variable <= u'p')
                QVERIFY2(c.text.isEmpty(), qPrintable(c.text));
        }
    }
}

void TestPrint::shownLinesInShownOrder()
{
    // Four records, one with no NRec. The filter removes the 'Клапан' record and the sort is by
    // NRec, so linesFrom must follow both.
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    for (const auto &[nrec, name] : {std::pair{3, u"Клапан"_s}, {1, u"Вентилятор"_s}, {2, u"Решётка"_s}}) {
        t.append();
        t.setValue(u"NRec", nrec);
        t.setValue(u"Name", name);
        t.post();
    }
    t.append();
    t.setValue(u"Name", u"без номера"_s);
    t.post();
    t.setSortField(u"NRec"_s);
    t.setFilterText(u"Name <> 'Клапан'"_s);
    t.setFiltered(true);
    const QList<QStringList> lines = linesFrom(t);
    QStringList names, numbers;
    for (const QStringList &l : lines) {
        QCOMPARE(l.size(), Columns);
        numbers << l[0];
        names << l[1];
    }
    // The record without NRec sorts first and its number column prints as an empty string.
    QCOMPARE(names, (QStringList{u"без номера"_s, u"Вентилятор"_s, u"Решётка"_s}));
    QCOMPARE(numbers, (QStringList{QString(), u"1"_s, u"2"_s}));
    // After the table is closed, linesFrom yields no lines rather than stale ones.
    t.close();
    QVERIFY(linesFrom(t).isEmpty());
}

void TestPrint::golden()
{
    // Nineteen lines give two sheets, so the dump covers the header, the full block, a
    // continuation sheet and the short block.
    const QString actual = dump(PreparedSheets::prepare(numberedLines(19), sampleVariables()));
    QFile f(QStringLiteral(RANVEKO_TEST_DATA "/print/sheets19.txt"));
    // With RANVEKO_WRITE_GOLDEN set, the test overwrites the reference file with the current dump
    // and returns without comparing.
    if (qEnvironmentVariableIsSet("RANVEKO_WRITE_GOLDEN")) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList expected = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList got = actual.split(u'\n');
    // Comparing line by line reports the first differing line. Comparing the line counts
    // afterwards still catches a dump that is shorter or longer.
    for (qsizetype i = 0; i < std::min(expected.size(), got.size()); ++i)
        QCOMPARE(got[i], expected[i]);
    QCOMPARE(got.size(), expected.size());
}

void TestPrint::corrections()
{
    PreparedSheets p = PreparedSheets::prepare(numberedLines(19), sampleVariables());
    const Sheet &s = p.sheet(0);
    // The point (100, 46) falls in the first row cell of sheet 1. The test checks that it is a row
    // cell before editing it.
    const int cell = s.cellAt({100, 46});
    QCOMPARE(s.cells[cell].area, Area::Row);
    // Writing back the current text must not set the modified flag; only a real change does.
    p.setCellText(0, cell, s.cells[cell].text); // the same text is no correction
    QVERIFY(!p.sheet(0).modified);
    p.setCellText(0, cell, u"Исправлено"_s);
    QVERIFY(p.sheet(0).modified);
    // The flag is per sheet, so the edit on sheet 0 leaves sheet 1 untouched.
    QVERIFY(!p.sheet(1).modified);
    // rowTexts returns the edited text, so corrections flow into anything built from the rows.
    QCOMPARE(p.rowTexts().first()[1], u"Исправлено"_s);
    const int header = s.cellAt({30, 10});
    p.setCellText(0, header, u"Поз."_s);
    QCOMPARE(p.headerTexts().first(), u"Поз."_s);
    // Header captions may span several lines joined by newlines.
    QCOMPARE(PreparedSheets::prepare({}, {}).headerTexts()[2], u"Тип, марка\nобозначение документа\nопросного листа"_s);
    // A default-constructed PreparedSheets has no sheets, yet headerTexts still returns the
    // captions.
    QCOMPARE(PreparedSheets().headerTexts().first(), u"Позиция"_s); // no sheets: the captions without their empty lines
}

void TestPrint::fileRoundTrip()
{
    // Forty-five lines give 18 + 22 + 5 rows, so sheet index 2 exists. The edited text holds
    // quotes, a semicolon and a newline to exercise escaping in the file format.
    PreparedSheets p = PreparedSheets::prepare(numberedLines(45), sampleVariables());
    p.setCellText(2, p.sheet(2).cellAt({100, 10}), u"Строка с \"кавычками\";\nи переносом"_s);
    const PreparedSheets back = PreparedSheets::fromFileBytes(p.toFileBytes());
    // The round trip must keep the texts and each sheet's modified flag; the flag checks below
    // confirm this for sheets 1 and 2.
    QVERIFY(back == p);
    QVERIFY(back.sheet(2).modified);
    QVERIFY(!back.sheet(1).modified);
}

void TestPrint::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notOurs = u"Это не файл подготовленных листов."_s;
    // An empty input, a file cut to 200 bytes (no longer valid JSON) and a JSON document of
    // another format all get the same message.
    QTest::newRow("empty") << QByteArray() << notOurs;
    QTest::newRow("cut short") << PreparedSheets::prepare(numberedLines(3), {}).toFileBytes().left(200) << notOurs;
    QTest::newRow("foreign json") << QByteArray(R"({"format":"other","version":1})") << notOurs;
    QTest::newRow("newer version") << QByteArray(R"({"format":"ranveko-prepared-sheets","version":7,"sheets":[]})")
                                   << u"Файл подготовленных листов записан в версии 7, а эта программа читает версию 1."_s;
    QTest::newRow("no sheets") << QByteArray(R"({"format":"ranveko-prepared-sheets","version":1,"sheets":[]})")
                               << u"Файл подготовленных листов повреждён: в нём нет ни одного листа."_s;
    // Sheet 1 holds at most 18 rows, so 19 makes the sheet description invalid.
    QTest::newRow("too many rows")
        << QByteArray(R"({"format":"ranveko-prepared-sheets","version":1,"sheets":[{"number":1,"rows":19,"texts":[]}]})")
        << u"Файл подготовленных листов повреждён: лист 1 описан неверно."_s;
    QTest::newRow("wrong number")
        << QByteArray(R"({"format":"ranveko-prepared-sheets","version":1,"sheets":[{"number":2,"rows":0,"texts":[]}]})")
        << u"Файл подготовленных листов повреждён: лист 1 описан неверно."_s;
    QTest::newRow("cells missing")
        << QByteArray(R"({"format":"ranveko-prepared-sheets","version":1,"sheets":[{"number":1,"rows":0,"texts":["a"]}]})")
        << u"Файл подготовленных листов повреждён: на листе 1 не то число ячеек."_s;
    // Starts from a file that loads and replaces only the first cell text with a number. Any
    // failure then comes from that one value, and the message numbers that cell 1, so cell
    // numbering is one-based.
    QJsonObject root = QJsonDocument::fromJson(PreparedSheets::prepare({}, {}).toFileBytes()).object();
    QJsonArray sheets = root[u"sheets"_s].toArray();
    QJsonObject first = sheets[0].toObject();
    QJsonArray texts = first[u"texts"_s].toArray();
    texts[0] = 5;
    first[u"texts"_s] = texts;
    sheets[0] = first;
    root[u"sheets"_s] = sheets;
    const QByteArray numberText = QJsonDocument(root).toJson();
    QTest::newRow("cell not a text") << numberText << u"Файл подготовленных листов повреждён: на листе 1 ячейка 1 не текст."_s;
}

void TestPrint::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // EXPECT_ERROR expects the call to fail with exactly this message text.
    EXPECT_ERROR([&] { PreparedSheets::fromFileBytes(bytes); }, message);
}

void TestPrint::longTextStaysInItsCell()
{
    QList<QStringList> lines = numberedLines(2);
    // The long name is repeated twenty times so it can never fit in one row. The second line's
    // name is emptied so any overflow into it would show as ink.
    lines[0][1] = QString(u"Очень длинное наименование изделия "_s).repeated(20);
    lines[1][1].clear();
    const Sheet s = PreparedSheets::prepare(lines, {}).sheet(0);
    // 150 dpi converted to dots per millimetre, about 5.906, which maps every millimetre
    // coordinate to pixels.
    const double dpm = 150 / 25.4;
    QImage image(qRound(PaperWidth * dpm), qRound(PaperHeight * dpm), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter is scoped so painting finishes before the pixels are read.
        QPainter painter(&image);
        SheetRenderer::paint(painter, s, dpm);
    }
    // Counts pixels darker than gray 160 inside a millimetre rectangle. Starting from the ceiling
    // of the top and left edges keeps each counted pixel inside the rectangle.
    auto inked = [&](QRectF mm) {
        int count = 0;
        for (int y = qCeil(mm.top() * dpm); y < mm.bottom() * dpm; ++y)
            for (int x = qCeil(mm.left() * dpm); x < mm.right() * dpm; ++x)
                count += qGray(image.pixel(x, y)) < 160;
        return count;
    };
    const QRectF first = s.cells[s.cellAt({100, 46})].rect;
    const QRectF second = s.cells[s.cellAt({100, 56})].rect;
    // Insetting by 0.6 mm keeps the grid lines of the cell borders out of the count.
    QVERIFY(inked(first.adjusted(0.6, 0.6, -0.6, -0.6)) > 200); // the text is drawn
    // the row does not grow: nothing reaches the next row's empty cell
    QCOMPARE(inked(second.adjusted(0.6, 0.6, -0.6, -0.6)), 0);
}

void TestPrint::sameLinesAtEveryResolution()
{
    // the preview at several zooms, the printer, the images and the PDF must break each text alike
    QList<QStringList> lines = numberedLines(3);
    lines[0][1] = u"Воздуховодбезпробеловдлинныйоченьдлинныйнастолькочтонепомещаетсявячейкуникак и ещё"_s;
    lines[1][1] = QString(u"Очень длинное наименование изделия "_s).repeated(4);
    lines[2][7] = u"12,345678"_s;
    const PreparedSheets p = PreparedSheets::prepare(lines, sampleVariables());
    CellText::Faces faces;
    QVERIFY(faces.isValid());
    // Lays one cell's text out at a given resolution. Each line becomes its glyph count plus the
    // font size in millimetres to four decimals, so output at different resolutions can be
    // compared directly.
    auto shape = [&](const Cell &c, double dotsPerMm) {
        const double w = c.rect.width() * dotsPerMm, h = c.rect.height() * dotsPerMm;
        // Turned cells swap width and height. The flag is set for every area except rows and
        // header. The last argument is device units per point; for example, 72 dpi gives exactly
        // 1.
        const std::optional<CellText> t = CellText::place(c.text, c.turned ? h : w, c.turned ? w : h, c.fontPt,
                                                          c.align, c.area != Area::Row && c.area != Area::Header,
                                                          dotsPerMm * 25.4 / 72, faces);
        QStringList out;
        if (t)
            for (const CellText::Line &l : t->lines)
                out << QString::number(l.glyphs.size()) + u'@' + QString::number(t->pixelSize / dotsPerMm, 'f', 4);
        return out;
    };
    for (const Cell &c : p.sheet(0).cells) {
        if (c.text.isEmpty())
            continue;
        // The 72 dpi layout (one unit per PDF point) is the reference, and every other resolution
        // must break each text into the same lines at the same size.
        const QStringList pdf = shape(c, 72 / 25.4);
        QVERIFY(!pdf.isEmpty());
        for (double dpi : {48.0, 96.0, 150.0, 600.0})
            QCOMPARE(shape(c, dpi / 25.4), pdf);
    }
}

void TestPrint::titleBlockTextsShrinkToFit_data()
{
    QTest::addColumn<QPointF>("at");     // in the full title block
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("smallest"); // share of the given size
    QTest::addColumn<double>("largest");
    // Bounds are shares of the cell's own font size. For example, the date must shrink to between
    // 80 % and 95 % of it, and a caption that fits keeps exactly 100 %.
    QTest::newRow("date, 6 pt in 10 mm") << QPointF(60, 27) << u"12.12.2026"_s << 1 << 0.8 << 0.95;
    QTest::newRow("caption that fits") << QPointF(5, 22) << u"Изм."_s << 1 << 1.0 << 1.0;
    QTest::newRow("long sheet title") << QPointF(100, 45) << u"Спецификация оборудования, изделий и материалов"_s
                                      << 2 << 0.6 << 1.0;
    // Sixty letters with no space cannot break at a word and reach the 0.6 floor on three lines.
    QTest::newRow("one endless word") << QPointF(100, 45) << QString(60, u'Ж') << 3 << 0.6 << 0.6;
}

void TestPrint::titleBlockTextsShrinkToFit()
{
    QFETCH(QPointF, at);
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    const Sheet s = PreparedSheets::prepare({}, {}).sheet(0);
    const Cell &c = s.cells[s.cellAt(QPointF(230, 237) + at)];
    CellText::Faces faces;
    // The layout is done in points with one unit per point, so pixelSize compares directly with
    // fontPt.
    const double unitsPerPt = 1;
    const double mmToPt = 72 / 25.4;
    const std::optional<CellText> t = CellText::place(text, c.rect.width() * mmToPt, c.rect.height() * mmToPt,
                                                      c.fontPt, c.align, true, unitsPerPt, faces);
    QVERIFY(t);
    QCOMPARE(t->lines.size(), lines);
    QVERIFY2(t->pixelSize >= c.fontPt * smallest - 1e-6 && t->pixelSize <= c.fontPt * largest + 1e-6,
             qPrintable(QString::number(t->pixelSize)));
    // Only texts that can break at spaces, or that fit on one line, must come out uncut; the
    // endless word may be cut.
    if (text.contains(u' ') || lines == 1)
        QVERIFY(!t->cut);
}

namespace {

// Runs an external tool for up to 60 seconds and returns its standard output. On a timeout or a
// non-zero exit it returns a marked message with standard error, so the checks that follow fail
// and print it.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return u"<%1 failed: %2>"_s.arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestPrint::pdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"spec.pdf"_s);
    // Nineteen lines give two pages. The last line gets non-ASCII punctuation so the text
    // extracted from page 2 tests the encoding.
    QList<QStringList> lines = numberedLines(19);
    lines[18][1] = u"Клапан «КВУ» 300×300"_s;
    PreparedSheets p = PreparedSheets::prepare(lines, sampleVariables());
    int calls = 0;
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The callback counts its calls and returns true only while done matches the call number and
    // total is 2. Any other call order makes it return false, which cancels the export.
    out.write(toPdf(p, [&](int done, int total) { return ++calls == done && total == 2; }));
    out.close();
    QCOMPARE(calls, 2);

    const QString pdfInfo = run(u"pdfinfo"_s, {file});
    QVERIFY2(pdfInfo.contains(QRegularExpression(u"Pages:\\s+2\\n"_s)), qPrintable(pdfInfo));
    const QRegularExpressionMatch size = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(pdfInfo);
    QVERIFY(size.hasMatch());
    // pdfinfo reports the size in points, converted back to millimetres at 25.4 / 72.
    QCOMPARE(qRound(size.captured(1).toDouble() * 25.4 / 72), 420);
    QCOMPARE(qRound(size.captured(2).toDouble() * 25.4 / 72), 297);
    const QString fonts = run(u"pdffonts"_s, {file});
    QVERIFY2(fonts.contains(u"Liberation"_s) || fonts.contains(u"Arial"_s), qPrintable(fonts));
    // Matches the three yes/no columns of each pdffonts row. The first column says whether the
    // font is embedded.
    static const QRegularExpression flags(u"\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+"_s);
    for (auto it = flags.globalMatch(fonts); it.hasNext();)
        QCOMPARE(it.next().captured(1), u"yes"_s); // every font embedded

    const QString first = run(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-layout"_s, file, u"-"_s});
    for (const QString &t : {u"Позиция"_s, u"Воздуховод 18"_s, u"Спецификация"_s, u"ОВ-01"_s,
                             u"Иванов"_s, u"Листов"_s, u"12.12.2026"_s})
        QVERIFY2(first.contains(t), qPrintable(t + u" not in:\n"_s + first));
    QVERIFY(!first.contains(u"Клапан"_s));
    const QString second = run(u"pdftotext"_s, {u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, file, u"-"_s});
    QVERIFY2(second.contains(u"Клапан «КВУ» 300×300"_s), qPrintable(second));
    QVERIFY(!second.contains(u"Позиция"_s));   // no header on further sheets
    QVERIFY(!second.contains(u"Иванов"_s));    // the short block

    // a correction is what the PDF shows
    p.setCellText(1, p.sheet(1).cellAt({100, 10}), u"Исправленный клапан"_s);
    // The file on disk still holds the old export until toPdf runs again, which shows that
    // setCellText alone writes nothing.
    QVERIFY(run(u"pdftotext"_s, {u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, file, u"-"_s}).contains(u"КВУ"_s));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(toPdf(p));
    out.close();
    QVERIFY(run(u"pdftotext"_s, {u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, file, u"-"_s}).contains(u"Исправленный клапан"_s));
    // a cancelled export gives nothing to write
    QVERIFY(toPdf(p, [](int, int) { return false; }).isEmpty());

    // a character the sheets' face lacks still reaches the page, in a font that has it
    p.setCellText(0, p.sheet(0).cellAt({100, 46}), u"Воздуховод ⌀160"_s);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(toPdf(p));
    out.close();
    const QString withDiameter = run(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, file, u"-"_s});
    QVERIFY2(withDiameter.contains(u"⌀160"_s), qPrintable(withDiameter));
    QVERIFY(withDiameter.contains(u"Позиция"_s));
}

void TestPrint::clippedLinesLeaveThePdf_data()
{
    QTest::addColumn<QString>("first"); // the first of five lines in a row cell three lines high
    QTest::newRow("the sheets' face") << u"Первая"_s;
    QTest::newRow("a character from another font") << u"Первая ⌀160"_s;
}

// What a search in the PDF finds is what the sheet shows: the lines a cell
// cuts off are not in its text.
void TestPrint::clippedLinesLeaveThePdf()
{
    QFETCH(QString, first);
    QList<QStringList> lines = numberedLines(1);
    // Five newline-separated lines go into the name cell of the only row, and that cell fits three
    // of them.
    lines[0][1] = first + u"\nВторая\nТретья\nЧетвёртая\nПятая"_s;
    const PreparedSheets p = PreparedSheets::prepare(lines, sampleVariables());
    QTemporaryDir dir;
    const QString file = dir.filePath(u"cut.pdf"_s);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(toPdf(p));
    out.close();
    const QString text = run(u"pdftotext"_s, {file, u"-"_s});
    // The first three lines must be extractable and the last two must not, whether or not the
    // first line needs a fallback font.
    for (const QString &shown : {first, u"Вторая"_s, u"Третья"_s})
        QVERIFY2(text.contains(shown), qPrintable(text));
    QVERIFY2(!text.contains(u"Четвёртая"_s) && !text.contains(u"Пятая"_s), qPrintable(text));
}

void TestPrint::images_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("dpi");
    QTest::newRow("png 150") << int(Format::Png) << 150;
    QTest::newRow("bmp 96") << int(Format::Bmp) << 96;
    QTest::newRow("jpeg 150") << int(Format::Jpeg) << 150;
    QTest::newRow("tiff 100") << int(Format::Tiff) << 100;
    QTest::newRow("gif 150") << int(Format::Gif) << 150;
}

void TestPrint::images()
{
    QFETCH(int, format);
    QFETCH(int, dpi);
    const PreparedSheets p = PreparedSheets::prepare(numberedLines(3), sampleVariables());
    // Each format is rendered and decoded back, so lossy JPEG and palette GIF also get checked.
    const QImage drawn = sheetImage(p.sheet(0), dpi);
    const QByteArray bytes = encodeImage(drawn, Format(format));
    QImage back;
    QVERIFY(back.loadFromData(bytes));
    // Expected pixel size is paper millimetres times dots per millimetre, rounded; for example,
    // 420 mm at 96 dpi gives 1587.
    QCOMPARE(back.size(), QSize(qRound(420 * dpi / 25.4), qRound(297 * dpi / 25.4)));
    // the frame's corner is black and the paper white, whatever the encoding
    const double dpm = dpi / 25.4;
    // The thresholds leave room for JPEG noise and GIF palette shifts.
    QVERIFY(qGray(back.pixel(qRound(25 * dpm), qRound(150 * dpm))) < 100);
    QVERIFY(qGray(back.pixel(qRound(10 * dpm), qRound(100 * dpm))) > 240);
    QVERIFY(qGray(back.pixel(qRound(300 * dpm), qRound(150 * dpm))) > 240);
}

void TestPrint::failedExportKeepsOldFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // the file the export writes
    QTest::newRow("pdf") << int(Format::Pdf) << u"spec.pdf"_s << u"spec.pdf"_s;
    QTest::newRow("csv") << int(Format::Csv) << u"spec.csv"_s << u"spec.csv"_s;
    // Image export numbers its files per sheet, so the name spec.png produces spec-1.png for the
    // first sheet.
    QTest::newRow("image") << int(Format::Png) << u"spec.png"_s << u"spec-1.png"_s;
}

void TestPrint::failedExportKeepsOldFile()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const PreparedSheets p = PreparedSheets::prepare(numberedLines(30), sampleVariables());
    // A marker file is written at the path the export will use, so the test can check it survives
    // unchanged.
    const QByteArray old(100, 'x');
    {
        QFile f(dir.filePath(written));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QString message;
    try {
        // While this object is alive, writes beyond 512 bytes are expected to fail with "File too
        // large". Thirty lines give more than that in every format.
        const FileSizeLimit full(512);
        exportSheets(p, Format(format), dir.filePath(name));
    } catch (const RanvekoError &e) {
        message = e.message();
    }
    // The message must name the file that failed and carry the system's error text.
    QVERIFY2(message.contains(written) && message.contains(u"File too large"_s), qPrintable(message));
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // Only the old file remains, so the export left no partial or temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});

    // a folder that is a file
    message.clear();
    try {
        // The target's folder is an existing file, so the export cannot create the output there.
        exportSheets(p, Format(format), dir.filePath(written + u"/"_s + name));
    } catch (const RanvekoError &e) {
        message = e.message();
    }
    // chopped(4) removes the four-character extension; for example, "spec.png" leaves "spec". The
    // message must name the output.
    QVERIFY2(message.contains(name.chopped(4)), qPrintable(message));
}

void TestPrint::imagesReplaceTheOldOnesTogether_data()
{
    QTest::addColumn<QString>("fault"); // on sheet 2 of 2
    QTest::newRow("none") << QString();
    QTest::newRow("a folder in the way") << u"folder"_s;
    QTest::newRow("a read-only old image") << u"read-only"_s;
    QTest::newRow("cancelled") << u"cancel"_s;
}

// One image a sheet: either every old image is replaced or none is, and a
// failed or cancelled export leaves no new image behind.
void TestPrint::imagesReplaceTheOldOnesTogether()
{
    QFETCH(QString, fault);
    // Permission bits do not stop root, so that case would not fail and is skipped.
    if (fault == u"read-only" && geteuid() == 0)
        QSKIP("root writes over read-only files");
    QTemporaryDir dir;
    const PreparedSheets p = PreparedSheets::prepare(numberedLines(30), sampleVariables());
    // Thirty lines give 18 + 12 rows, which makes two sheets and two images. Both old images start
    // with the same 100-byte marker.
    const QString first = dir.filePath(u"spec-1.png"_s), second = dir.filePath(u"spec-2.png"_s);
    const QByteArray old(100, 'x');
    for (const QString &file : {first, second}) {
        if (file == second && fault == u"folder") {
            // A directory named like the second image stands in the way of writing it.
            QVERIFY(QDir(dir.path()).mkdir(u"spec-2.png"_s));
            continue;
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    if (fault == u"read-only")
        QFile::setPermissions(second, QFile::ReadOwner);
    // Hidden entries are listed too, so a leftover temporary file anywhere in the folder would
    // change the listing.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QString message;
    QStringList written;
    try {
        // In the cancel case the callback returns false once the first sheet is done, before the
        // second image.
        written = exportSheets(p, Format::Png, dir.filePath(u"spec.png"_s), 50,
                               [&](int done, int) { return !(fault == u"cancel" && done == 1); });
    } catch (const RanvekoError &e) {
        message = e.message();
    }
    // Whatever the outcome, the directory must list the same entries as before, with no new or
    // leftover files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (fault.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(written, (QStringList{first, second}));
        QVERIFY(QImage(first).width() > 0 && QImage(second).width() > 0);
        return;
    }
    // On any fault no file is reported as written, and the first old image still holds its marker
    // bytes.
    QCOMPARE(written, QStringList());
    if (fault != u"cancel")
        QVERIFY2(message.contains(QDir::toNativeSeparators(second)), qPrintable(message));
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
}

// QTEST_MAIN supplies main() for this test class. Because Q_OBJECT is declared in this .cpp file,
// the moc output must be included at its end.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
