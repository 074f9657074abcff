/*
 * Tests the reading of XLSX and ODS spreadsheets into import lines. Each result is checked against
 * expected cell texts, against the CSV of the same list, against the printed form's own exports,
 * and against files that must be refused. Fixtures are built in memory from XML snippets by
 * SheetFixture or read from the test data folder, and a file on disk goes through ImportCommands
 * as a user's import would. SheetImport::rows gives each sheet row's texts, while
 * SheetImport::lines maps columns onto ImportLine fields. Every expected number uses the decimal
 * comma of the locale that initTestCase sets, and QtTest runs initTestCase before the other slots.
 */
#include "ExpectError.h"
#include "SheetFixture.h"
#include "TestTables.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/import/CsvImport.h"
#include "core/import/ImportCommands.h"
#include "core/import/SheetImport.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;
using Kind = SheetImport::Kind;

// Lets QTest::addColumn and QFETCH carry SheetImport::Kind as a test data column.
Q_DECLARE_METATYPE(SheetImport::Kind)

namespace {

// Folder of the fixture files; it ends in a slash, so a bare file name can be appended, as
// sameAsTheirCsv does.
const QString Sheets = QStringLiteral(RANVEKO_TEST_DATA "/sheets/");

QString inlineCell(const QString &ref, const QString &text)
{
    // An XLSX inline-string cell with an explicit reference; the text goes into the XML as given,
    // so it may carry markup or escapes such as _x000D_ but must stay well formed.
    return u"<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>"_s.arg(ref, text);
}

QString numberCell(const QString &value, int style = 0)
{
    // An XLSX number cell without a reference, so it takes the next place in its row; the style is
    // an index into cellXfs, where 0 means the first xf.
    return u"<c s=\"%1\"><v>%2</v></c>"_s.arg(style).arg(value);
}

QString floatCell(const QString &value, const QString &shown)
{
    // An ODS float cell; a null shown text leaves out the paragraph, giving a value with nothing
    // displayed, while an empty non-null text still writes an empty paragraph.
    return u"<table:table-cell office:value-type=\"float\" office:value=\"%1\">%2</table:table-cell>"_s.arg(
        value, shown.isNull() ? QString() : u"<text:p>%1</text:p>"_s.arg(shown));
}

Rows values(const QList<ImportLine> &lines)
{
    // Flattens import lines to their field texts so QCOMPARE can compare them and print the
    // difference.
    Rows out;
    for (const ImportLine &l : lines)
        out.append(QStringList(l.values.begin(), l.values.end()));
    return out;
}

QStringList line(QStringList texts)
{
    // Pads an expected line with null strings up to ImportLine::Count, since every imported line
    // carries all fields; line({"Кран"}) grows to Count entries with only the first set.
    while (texts.size() < ImportLine::Count)
        texts.append(QString());
    return texts;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // A fixture that cannot be written stops the whole run with qFatal, so no refusal row can pass
    // on a file that was never written.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

} // namespace

// Each test slot has a _data twin that fills its rows, and QtTest runs the slot once per row.
class TstSheetImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cells_data();
    void cells();
    void numberText_data();
    void numberText();
    void header_data();
    void header();
    void sameAsTheirCsv_data();
    void sameAsTheirCsv();
    void refusedAddsNothing_data();
    void refusedAddsNothing();
    void exportsReadBack_data();
    void exportsReadBack();
};

// The editor's locale, which writes numbers with a decimal comma.
void TstSheetImport::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TstSheetImport::cells_data()
{
    // Each row gives the format, the file bytes and the texts expected per non-empty row, with
    // trailing empty cells dropped.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("rows");
    using SheetFixture::xlsx;
    using SheetFixture::ods;

    // Shared string 1 has two rich-text runs that join without a separator, plus a phonetic run
    // that must not show; B1 points at string 0.
    QTest::newRow("xlsx: shared strings, rich text runs, no phonetic run")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"_s,
                u"<si><t>Кран</t></si><si><r><rPr><b/></rPr><t xml:space=\"preserve\">Кран </t></r>"
                "<r><t>шаровой</t></r><rPh sb=\"0\" eb=\"1\"><t>ХХ</t></rPh></si>"_s)
        << Rows{{u"Кран шаровой"_s, u"Кран"_s}};
    // The runs of an inline string join as Ду15. In the second cell, _x000D_ becomes a carriage
    // return, _x005F_ becomes an underscore before the literal x, and the lone-surrogate escape
    // _xD800_ leaves nothing, which gives a\rb_x.
    QTest::newRow("xlsx: inline strings, Office's escapes")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>Ду</t></r><r><t>15</t></r></is></c>"_s
                + inlineCell(u"B1"_s, u"a_x000D_b_x005F_x_xD800_"_s) + u"</row>"_s)
        << Rows{{u"Ду15"_s, u"a\rb_x"_s}};
    // With style 0, values show at most 15 significant digits: 12.499999999999998 and
    // 0.30000000000000004 come out as 12,5 and 0,3, 1E-7 appears without an exponent, and -0 loses
    // its sign.
    QTest::newRow("xlsx: numbers as typed")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\">"_s + numberCell(u"12.5"_s) + numberCell(u"12.499999999999998"_s)
                + numberCell(u"0.30000000000000004"_s) + numberCell(u"1E-7"_s) + numberCell(u"123456789012"_s)
                + numberCell(u"-0"_s) + numberCell(u"-3.25"_s) + u"</row>"_s)
        << Rows{{u"12,5"_s, u"12,5"_s, u"0,3"_s, u"0,0000001"_s, u"123456789012"_s, u"0"_s, u"-3,25"_s}};
    // numberCell's style picks one of these ten xf entries. Styles 1, 4, 8 and 9 point at the
    // custom formats 164, 165, 166 and 167, and styles 2, 3, 5, 6 and 7 point at the built-in ids
    // 4, 9, 14, 22 and 21.
    const QString formats =
        u"<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00\"/><numFmt numFmtId=\"165\" formatCode=\"0.0#\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"dd\\.mm\\.yyyy\"/><numFmt numFmtId=\"167\""
        " formatCode=\"[$-419]#,##0.00&quot;р.&quot;;[Red]-#,##0.00\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
        "<xf numFmtId=\"164\"/><xf numFmtId=\"4\"/><xf numFmtId=\"9\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"22\"/><xf numFmtId=\"21\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs>"_s;
    // The format sets the decimals. 0.00 turns 12.5 into 12,50, id 4 gives 1234,50 with no
    // grouping, id 9 gives 25%, and 0.0# rounds 1.234 to 1,23 yet leaves 1.5 as 1,5. Format 167
    // keeps two decimals but drops its quoted text, giving 7,00.
    QTest::newRow("xlsx: the decimals a format shows")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\">"_s + numberCell(u"12.5"_s, 1) + numberCell(u"1234.5"_s, 2)
                    + numberCell(u"0.25"_s, 3) + numberCell(u"1.234"_s, 4) + numberCell(u"1.5"_s, 4)
                    + numberCell(u"7"_s, 9) + u"</row>"_s,
                {}, formats)
        << Rows{{u"12,50"_s, u"1234,50"_s, u"25%"_s, u"1,23"_s, u"1,5"_s, u"7,00"_s}};
    // Serial 46086 shows as 05.03.2026 and 46086.5 adds 12:00, while style 7 shows a bare time.
    // Serials 59 and 61 give 28.02.1900 and 01.03.1900, one day apart as dates though two apart as
    // serials. A t="d" cell carries an ISO date and shows in the same form.
    QTest::newRow("xlsx: dates and times")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\">"_s + numberCell(u"46086"_s, 5) + numberCell(u"46086.5"_s, 6)
                    + numberCell(u"0.5"_s, 7) + numberCell(u"46086"_s, 8) + numberCell(u"59"_s, 5)
                    + numberCell(u"61"_s, 5) + u"<c t=\"d\"><v>2026-03-05T00:00:00</v></c></row>"_s,
                {}, formats)
        << Rows{{u"05.03.2026"_s, u"05.03.2026 12:00"_s, u"12:00:00"_s, u"05.03.2026"_s, u"28.02.1900"_s,
                 u"01.03.1900"_s, u"05.03.2026"_s}};
    // The true flag builds a 1904-based book, whose serials run 1462 lower: 44624 + 1462 = 46086,
    // the same 05.03.2026 as above.
    QTest::newRow("xlsx: dates of a 1904 book")
        << Kind::Xlsx << xlsx(u"<row r=\"1\">"_s + numberCell(u"44624"_s, 5) + u"</row>"_s, {}, formats, true)
        << Rows{{u"05.03.2026"_s}};
    // A formula cell shows its cached value, and a formula with no cached value shows nothing.
    // Booleans show as ИСТИНА and ЛОЖЬ, and an error cell shows its code.
    QTest::newRow("xlsx: formulas give their last values")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\"><c t=\"str\"><f>A2&amp;B2</f><v>ab</v></c><c><f>2*3</f><v>6</v></c>"
                "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#DIV/0!</v></c><c><f>1/0</f></c><c t=\"b\"><v>0</v></c>"
                "</row>"_s)
        << Rows{{u"ab"_s, u"6"_s, u"ИСТИНА"_s, u"#DIV/0!"_s, QString(), u"ЛОЖЬ"_s}};
    // B1 lies under the merge and is empty, so row 1 ends at m, and the empty row 2 is left out.
    // In row 3 the unreferenced cell follows C3 into column D, and row 4 reads without an r
    // attribute.
    QTest::newRow("xlsx: cells by reference or in turn, empty rows and a merged range")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\">"_s + inlineCell(u"A1"_s, u"m"_s)
                    + u"<c r=\"B1\"/></row><row r=\"2\"/><row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>c</t></is>"
                      "</c><c t=\"inlineStr\"><is><t>d</t></is></c></row><row>"_s
                    + inlineCell(u"A4"_s, u"e"_s) + u"</row>"_s,
                {}, {}, false, u"<mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>"_s)
        << Rows{{u"m"_s}, {QString(), QString(), u"c"_s, u"d"_s}, {u"e"_s}};
    // A reference to a column before the previous cell's still lands in its own column, and the
    // gap at B stays empty.
    QTest::newRow("xlsx: a reference back in its row takes its place")
        << Kind::Xlsx
        << xlsx(u"<row r=\"1\">"_s + inlineCell(u"C1"_s, u"c"_s) + inlineCell(u"A1"_s, u"a"_s) + u"</row>"_s)
        << Rows{{u"a"_s, QString(), u"c"_s}};

    // Values come from office:value, with as many decimals as the shown text has: 12,50 and 1
    // 234,50 keep two. Shown texts 1,234 for 1234 and 1,5E+03 for 1500 give plain integers, and a
    // cell with no shown text falls back to the value.
    QTest::newRow("ods: numbers with the decimals they show")
        << Kind::Ods
        << ods(u"<table:table-row>"_s + floatCell(u"12.5"_s, u"12,50"_s) + floatCell(u"1234"_s, u"1,234"_s)
               + floatCell(u"0.1"_s, u"0.1"_s) + floatCell(u"1500"_s, u"1,5E+03"_s) + floatCell(u"2.25"_s, {})
               + floatCell(u"1234.5"_s, u"1 234,50"_s) + floatCell(u"0.30000000000000004"_s, u"0,3"_s)
               + u"</table:table-row>"_s)
        << Rows{{u"12,50"_s, u"1234"_s, u"0,1"_s, u"1500"_s, u"2,25"_s, u"1234,50"_s, u"0,3"_s}};
    // The first row spans 2 + 1 + 1 + 16380 = 16384 columns, and the sheet spans 2 + 1048574 =
    // 1048576 rows, exactly at the limits, so it is accepted. Its empty trailing cells and rows do
    // not appear in the result.
    QTest::newRow("ods: repeated cells and rows, trailing empties")
        << Kind::Ods
        << ods(u"<table:table-row table:number-rows-repeated=\"2\"><table:table-cell"
               " table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>x</text:p>"
               "</table:table-cell><table:table-cell/><table:table-cell office:value-type=\"string\">"
               "<text:p>y</text:p></table:table-cell><table:table-cell table:number-columns-repeated=\"16380\"/>"
               "</table:table-row><table:table-row table:number-rows-repeated=\"1048574\"><table:table-cell"
               " table:number-columns-repeated=\"16384\"/></table:table-row>"_s)
        << Rows{{u"x"_s, u"x"_s, QString(), u"y"_s}, {u"x"_s, u"x"_s, QString(), u"y"_s}};
    // The covered cell's text is hidden but still holds its column, so n stays in the third place.
    QTest::newRow("ods: a merged range keeps the places after it")
        << Kind::Ods
        << ods(u"<table:table-row><table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\">"
               "<text:p>m</text:p></table:table-cell><table:covered-table-cell><text:p>hidden</text:p>"
               "</table:covered-table-cell><table:table-cell office:value-type=\"string\"><text:p>n</text:p>"
               "</table:table-cell></table:table-row>"_s)
        << Rows{{u"m"_s, QString(), u"n"_s}};
    // Paragraphs join with a newline, and text:s c="2" adds two spaces to the literal one. Other
    // runs of whitespace in the markup collapse or fall away at the ends, span and link texts
    // stay, and the annotation is not read.
    QTest::newRow("ods: paragraphs, spaces, tabs, line breaks; no comment")
        << Kind::Ods
        << ods(u"<table:table-row><table:table-cell office:value-type=\"string\"><office:annotation><text:p>note"
               "</text:p></office:annotation><text:p>a<text:s text:c=\"2\"/> b<text:tab/>c</text:p><text:p>\n"
               "  d  <text:span>e</text:span><text:line-break/>f <text:a>g</text:a>  </text:p>"
               "</table:table-cell></table:table-row>"_s)
        << Rows{{u"a   b\tc\nd e\nf g"_s}};
    // Rows inside table-header-rows and table-row-group read like plain rows, and the date and the
    // percentage keep their shown text.
    QTest::newRow("ods: dates and percentages as shown, header rows and groups")
        << Kind::Ods
        << ods(u"<table:table-header-rows><table:table-row><table:table-cell office:value-type=\"date\""
               " office:date-value=\"2026-03-05\"><text:p>05.03.2026</text:p></table:table-cell>"
               "</table:table-row></table:table-header-rows><table:table-row-group><table:table-row>"
               "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"><text:p>25%</text:p>"
               "</table:table-cell></table:table-row></table:table-row-group>"_s)
        << Rows{{u"05.03.2026"_s}, {u"25%"_s}};
}

// What each cell shows becomes its text; rows without a text are left out.
void TstSheetImport::cells()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, file);
    QFETCH(Rows, rows);
    // u',' is the same decimal comma that numberText takes, matching the expected texts.
    QCOMPARE(SheetImport::rows(kind, file, u"list"_s, {}, u','), rows);
}

void TstSheetImport::numberText_data()
{
    QTest::addColumn<double>("value");
    // A maxDecimals of -1 sets no fixed cap and leaves the digits to the 15-significant-digit
    // rule.
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("shortest") << 12.5 << 0 << -1 << u"12,5"_s;
    // Two thirds shows 15 significant digits, the last rounded up: 0,666666666666667.
    QTest::newRow("15 digits shown") << 2.0 / 3.0 << 0 << -1 << u"0,666666666666667"_s;
    QTest::newRow("no exponent") << 1e20 << 0 << -1 << u"100000000000000000000"_s;
    QTest::newRow("fixed decimals") << 12.5 << 2 << 2 << u"12,50"_s;
    // The double nearest 2.675 lies a little below it, so rounding the stored value would give
    // 2,67; the expected 2,68 is the rounding of the decimal text.
    QTest::newRow("rounded as shown, not as stored") << 2.675 << 2 << 2 << u"2,68"_s;
    // Between one and three decimals, 1.5 keeps only the single decimal it needs.
    QTest::newRow("optional decimals dropped") << 1.5 << 1 << 3 << u"1,5"_s;
    QTest::newRow("none") << 12.0 << 0 << 2 << u"12"_s;
    // -0.001 at two decimals rounds to zero and loses its minus sign.
    QTest::newRow("negative zero") << -0.001 << 2 << 2 << u"0,00"_s;
    // An infinite value gives a null text.
    QTest::newRow("not finite") << qInf() << 0 << -1 << QString();
}

void TstSheetImport::numberText()
{
    QFETCH(double, value);
    QFETCH(int, minDecimals);
    QFETCH(int, maxDecimals);
    QFETCH(QString, text);
    QCOMPARE(SheetImport::numberText(value, minDecimals, maxDecimals, u','), text);
}

void TstSheetImport::header_data()
{
    // sheet holds the rows written into an ODS here, and lines holds the expected ImportLine
    // fields.
    QTest::addColumn<Rows>("sheet");
    QTest::addColumn<Rows>("lines");
    // Positional field order; the expected line shows the mass 12,50 read back as 12,5.
    const QStringList data{u"Кран"_s, u"Ду15"_s, u"101"_s, u"Завод"_s, u"шт."_s, u"2"_s, u"12,50"_s, u"прим"_s};
    const Rows expected{{u"Кран"_s, u"Ду15"_s, u"101"_s, u"Завод"_s, u"шт."_s, u"2"_s, u"12,5"_s, u"прим"_s}};

    // The printed captions are trimmed, and the data row gets an extra leading 1 under the first
    // caption, which the expected line does not include.
    QStringList printed = Print::headerCaptions();
    for (QString &c : printed)
        c = c.trimmed();
    QTest::newRow("the printed form's captions")
        << Rows{printed, QStringList{u"1"_s} + data} << expected;
    // Captions match in any order, letter case and inner spacing, as with Кол - во and ПРИМЕЧАНИЕ,
    // and each value follows its caption to its field.
    QTest::newRow("short captions in another order, any case and spacing")
        << Rows{{u"Масса"_s, u"ПРИМЕЧАНИЕ"_s, u"Кол - во"_s, u"Ед."_s, u"Завод"_s, u"Код"_s, u"тип"_s,
                 u" Наименование "_s},
                {u"12,50"_s, u"прим"_s, u"2"_s, u"шт."_s, u"Завод"_s, u"101"_s, u"Ду15"_s, u"Кран"_s}}
        << expected;
    // Цена matches no field and is dropped. Fields with no column stay empty, except the mass,
    // which reads as 0.
    QTest::newRow("a column of its own, a field without a column")
        << Rows{{u"Наименование"_s, u"Цена"_s, u"Кол-во"_s}, {u"Кран"_s, u"100"_s, u"2"_s}}
        << Rows{line({u"Кран"_s, {}, {}, {}, {}, u"2"_s, u"0"_s})};
    QTest::newRow("no header: positional") << Rows{data} << expected;
    // A single caption-like text in the first row does not make a header, so the row reads by
    // position.
    QTest::newRow("one caption among texts is no header")
        << Rows{{u"Наименование"_s, u"x"_s, u"y"_s}}
        << Rows{line({u"Наименование"_s, u"x"_s, u"y"_s, {}, {}, {}, u"0"_s})};
    // A header row with no data under it yields no lines.
    QTest::newRow("a header alone") << Rows{{u"Наименование"_s, u"Тип"_s}} << Rows{};
    // A line break and a tab inside a cell each become one space.
    QTest::newRow("a cell's lines run on as words")
        << Rows{{u"Труба\nстальная"_s, u"Ду\t15"_s}} << Rows{line({u"Труба стальная"_s, u"Ду 15"_s, {}, {}, {}, {},
                                                                     u"0"_s})};
}

// A first row of captions places the columns; the fields then read as the
// CSV's do (the mass converted, tabs and controls cleaned).
void TstSheetImport::header()
{
    QFETCH(Rows, sheet);
    QFETCH(Rows, lines);
    QString rows;
    for (const QStringList &r : sheet) {
        QString row = SheetFixture::odsRow(r);
        // Turning newlines into paragraph breaks and tabs into text:tab gives the reader real ODS
        // paragraphs and tabs, which the last header_data row relies on.
        row.replace(u"\n"_s, u"</text:p><text:p>"_s);
        row.replace(u"\t"_s, u"<text:tab/>"_s);
        rows += row;
    }
    QCOMPARE(values(SheetImport::lines(Kind::Ods, SheetFixture::ods(rows), u"list.ods"_s, {}, u',')), lines);
}

void TstSheetImport::sameAsTheirCsv_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << u"list.xlsx"_s;
    QTest::newRow("ods") << u"list.ods"_s;
}

// A list saved by LibreOffice Calc (from list.fods, its columns in another
// order under a header row, numbers, a formula, a date, a merged range, a long
// note) reads as the CSV of the same list, into the import table too.
void TstSheetImport::sameAsTheirCsv()
{
    QFETCH(QString, file);
    const QString path = Sheets + file;
    const auto csv = ImportCommands::readLines(ImportCommands::Format::Csv, Sheets + u"list.csv"_s);
    // Checks that the CSV fixture holds its five lines, so the comparisons below cannot pass on
    // nothing.
    QCOMPARE(csv.size(), 5);
    // formatForName picks the reader from the file's extension.
    const auto sheet = ImportCommands::readLines(ImportCommands::formatForName(path), path);
    QCOMPARE(values(sheet), values(csv));

    // Both readings go through appendToImp into identically built import tables, so any conversion
    // done on appending is compared too.
    Table fromCsv(u"CDSImp"_s), fromSheet(u"CDSImp"_s);
    for (Table *t : {&fromCsv, &fromSheet}) {
        t->setFields(Schemas::imp());
        t->createDataSet();
    }
    ImportCommands::appendToImp(fromCsv, csv);
    ImportCommands::appendToImp(fromSheet, sheet);
    for (const char16_t *field : {u"Name", u"Kolvo", u"MassaEd", u"Prim"})
        QCOMPARE(column(fromSheet, field), column(fromCsv, field));

    // The third argument names another sheet of the same book, which holds a single line.
    const auto other = ImportCommands::readLines(ImportCommands::formatForName(path), path, u"Запас"_s);
    QCOMPARE(values(other), (Rows{{u"Заглушка д.100"_s, u"ЗГ-100"_s, {}, u"Вентзавод"_s, u"шт."_s, u"4"_s,
                                    u"0,1"_s, u"запас"_s}}));
}

void TstSheetImport::refusedAddsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // after "Файл "<path>" "
    using SheetFixture::xlsx;
    using SheetFixture::ods;
    const QString notXlsx = u"не является таблицей Excel (XLSX) или повреждён: "_s;
    const QString notOds = u"не является таблицей OpenDocument (ODS) или повреждён: "_s;
    const QString refused = u"не импортирован: "_s;
    const QByteArray book = xlsx(u"<row r=\"1\">"_s + inlineCell(u"A1"_s, u"x"_s) + u"</row>"_s);

    // Taking 40 bytes out of the middle breaks the archive at a place that depends on its packing,
    // so that row checks only the start of the message.
    QByteArray cut = book;
    cut.remove(cut.size() / 2, 40);
    // the flag of an encrypted entry, in content.xml's local and central headers
    QByteArray zipEncrypted = ods(SheetFixture::odsRow({u"x"_s}));
    // In ZIP, the entry name follows the 30-byte fixed part of the local header and the 46-byte
    // fixed part of the central header; the first match is the local one and the last match the
    // central one.
    const qsizetype local = zipEncrypted.indexOf("content.xml") - 30;
    const qsizetype central = zipEncrypted.lastIndexOf("content.xml") - 46;
    // The general-purpose flags sit 6 bytes into the local header and 8 into the central one,
    // stored little-endian; setting bit 0 marks the entry encrypted.
    for (const qsizetype at : {local + 6, central + 8})
        qToLittleEndian(quint16(qFromLittleEndian<quint16>(zipEncrypted.constData() + at) | 1), zipEncrypted.data() + at);
    // Three MiB of spaces deflates to far less than a hundredth of its size.
    const QString spaces(3 * 1024 * 1024, u' ');

    QTest::newRow("a CSV named .xlsx") << u"list.xlsx"_s << QByteArray("Кран;Ду15;\r\n")
                                       << notXlsx + u"это текст, а не архив ZIP (файл CSV импортируется как CSV)."_s;
    // An empty message makes the test check only the start of the refusal.
    QTest::newRow("damaged") << u"list.xlsx"_s << cut << QString();
    // Eight signature bytes padded with zeros to 512 bytes in all.
    QTest::newRow("an encrypted Office book") << u"list.xlsx"_s
                                              << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(504, '\0')
                                              << refused + u"он зашифрован паролем или сохранён в старом формате XLS; "
                                                           "сохраните его как XLSX без пароля."_s;
    // The manifest gives content.xml encryption data, although the content itself is plain.
    QTest::newRow("a password-protected ODS")
        << u"list.ods"_s
        << ods(SheetFixture::odsRow({u"x"_s}), u"Лист1"_s,
               "<manifest:manifest><manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
               "</manifest:file-entry></manifest:manifest>")
        << refused + u"он зашифрован паролем; сохраните его без пароля."_s;
    QTest::newRow("an encrypted ZIP entry")
        << u"list.ods"_s << zipEncrypted
        << refused + u"он зашифрован (часть «content.xml» зашифрована); сохраните его без пароля."_s;
    QTest::newRow("a ZIP bomb") << u"list.xlsx"_s << xlsx(spaces)
                                << refused + u"часть «xl/worksheets/sheet1.xml» распаковывается больше чем в 100 раз "
                                             "против своего сжатого размера."_s;
    // Column BDWGN is 2·26⁴ + 4·26³ + 23·26² + 7·26 + 14 = 1000000, past 16384.
    QTest::newRow("a cell in column 1,000,000 of an XLSX")
        << u"list.xlsx"_s << xlsx(u"<row r=\"1\">"_s + inlineCell(u"BDWGN1"_s, u"x"_s) + u"</row>"_s)
        << refused + u"в листе «Лист1» больше 16384 столбцов."_s;
    QTest::newRow("a million columns of an ODS")
        << u"list.ods"_s
        << ods(u"<table:table-row><table:table-cell table:number-columns-repeated=\"1000000\""
               " office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"_s)
        << refused + u"в листе «Лист1» больше 16384 столбцов."_s;
    QTest::newRow("two million rows of an ODS")
        << u"list.ods"_s
        << ods(u"<table:table-row table:number-rows-repeated=\"2000000\"><table:table-cell office:value-type=\"string\">"
               "<text:p>x</text:p></table:table-cell></table:table-row>"_s)
        << refused + u"в листе «Лист1» больше 1048576 строк."_s;
    // 1000000 rows of 16000 columns stay within both the 16384-column and 1048576-row limits, so
    // only the cell limit can refuse this file.
    QTest::newRow("more cells than a sheet should hold")
        << u"list.ods"_s
        << ods(u"<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell"
               " table:number-columns-repeated=\"16000\" office:value-type=\"string\"><text:p>x</text:p>"
               "</table:table-cell></table:table-row>"_s)
        << refused + u"в листе «Лист1» больше 33554432 ячеек."_s;
    QTest::newRow("an XLSX read as ODS") << u"list.ods"_s << book << notOds + u"в нём нет части «content.xml»."_s;
    QTest::newRow("broken XML")
        << u"list.ods"_s << ods(u"<table:table-row><table:table-cell>"_s)
        << notOds + u"часть «content.xml» не читается как XML (Opening and ending tag mismatch., строка 1)."_s;
    // Index 3 points past the single shared string at index 0.
    QTest::newRow("a shared string that is not there")
        << u"list.xlsx"_s << xlsx(u"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>"_s, u"<si><t>a</t></si>"_s)
        << notXlsx + u"в части «xl/worksheets/sheet1.xml» ссылка на общую строку 3, которой нет."_s;
}

// Every refusal names the file and says why; the import table keeps its
// lines, nothing added.
void TstSheetImport::refusedAddsNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writeFile(dir, name, bytes);
    Table imp(u"CDSImp"_s);
    imp.setFields(Schemas::imp());
    imp.createDataSet();
    // One line in the table beforehand lets the end check that a refusal leaves exactly what was
    // there.
    ImportCommands::appendToImp(imp, CsvImport::lines("old;\n", u','));
    try {
        // readLines runs as appendToImp's argument, so a throw while reading leaves appendToImp
        // uncalled.
        ImportCommands::appendToImp(imp, ImportCommands::readLines(ImportCommands::formatForName(path), path));
        QFAIL("the file was read");
    } catch (const RanvekoError &e) {
        const QString start = u"Файл \"%1\" "_s.arg(path);
        // Damaged files fail at varying points, so only the common start of the message is fixed.
        if (message.isEmpty())
            QVERIFY2(e.message().startsWith(start + u"не является таблицей"_s), qPrintable(e.message()));
        else
            QVERIFY2(e.message() == start + message, qPrintable(e.message()));
    }
    QCOMPARE(column(imp, u"Name"), QStringList{u"old"_s});
}

void TstSheetImport::exportsReadBack_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("xlsx") << Kind::Xlsx;
    QTest::newRow("ods") << Kind::Ods;
}

// The printed form's own spreadsheets import back into the lines they were
// made of.
void TstSheetImport::exportsReadBack()
{
    QFETCH(Kind, kind);
    // The first field is a position number and the rest are ImportLine fields. The values include
    // doubled and leading spaces, a decimal-looking type, an 18-digit code, a negative number and
    // markup-like text, all of which must come back unchanged as text.
    const Rows lines{
        {u"1"_s, u"Кран шаровой  Ду15"_s, u"КШ-15"_s, u"007"_s, u"Завод"_s, u"шт."_s, u"2"_s, u"0,45"_s, u"стояк 1"_s},
        {u"2"_s, u"Труба стальная"_s, u"ГОСТ 3262-75"_s, u"1-2"_s, QString(), u"м"_s, u"12,5"_s, u"1,28"_s, {}},
        {QString(), u"Система П1"_s, {}, {}, {}, {}, {}, u"0"_s, {}},
        {u"3"_s, u" Радиатор"_s, u"12,50"_s, u"123456789012345678"_s, u"-3"_s, u"шт."_s, u"1,0"_s, u"1234,5"_s,
         u"<b>&amp;</b>"_s},
    };
    const auto sheets = Print::PreparedSheets::prepare(lines, Print::Variables{});
    const QByteArray bytes = kind == Kind::Xlsx ? Print::toXlsx(sheets) : Print::toOds(sheets);
    Rows expected;
    for (const QStringList &l : lines)
        expected.append(l.mid(1));
    QCOMPARE(values(SheetImport::lines(kind, bytes, u"spec"_s, {}, u',')), expected);
}

QTEST_GUILESS_MAIN(TstSheetImport)
#include "tst_sheetimport.moc"
