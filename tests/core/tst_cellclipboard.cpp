/*
 * Tests CellClipboard: fromTsv turns tab-separated clipboard text into rows of cells, toTsv writes
 * rows back, and paste and clear write cells into a Table that spec builds. The paste cases start
 * at a given row over a given list of fields. They check that existing records are overwritten,
 * that records are appended past the end, and that values beyond the field list are dropped. A
 * refused value must end the paste and leave the table in Browse.
 */
#include "ExpectError.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/document/CellClipboard.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

class TstCellClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTsv_data();
    void fromTsv();
    void roundTrip();
    void pasteOverAndPastTheEnd();
    void refusedValueStopsThePaste();
};

void TstCellClipboard::fromTsv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("one cell") << u"a"_s << Rows{{u"a"_s}};
    QTest::newRow("trailing line break ends the row") << u"a\tb\n"_s << Rows{{u"a"_s, u"b"_s}};
    QTest::newRow("CR LF rows") << u"a\tb\r\nc\td\r\n"_s << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    // Two tabs give three cells; the empty first and last cells come back as null QStrings.
    QTest::newRow("empty cells kept") << u"\tb\t\n"_s << Rows{{QString(), u"b"_s, QString()}};
    // Unlike a trailing line break, an empty line between two rows is a row of one empty cell.
    QTest::newRow("empty row inside") << u"a\n\nb\n"_s << Rows{{u"a"_s}, {QString()}, {u"b"_s}};
    QTest::newRow("quoted tab, line break and quote")
        << u"\"x\ty\"\t\"1\n2\"\t\"say \"\"hi\"\"\"\n"_s << Rows{{u"x\ty"_s, u"1\n2"_s, u"say \"hi\""_s}};
    QTest::newRow("quote inside an unquoted cell") << u"прим \"5\"\tb"_s << Rows{{u"прим \"5\""_s, u"b"_s}};
    // With no closing quote, the opening quote and the tab stay in one cell instead of splitting
    // it.
    QTest::newRow("unterminated quote kept as typed") << u"\"abc\td"_s << Rows{{u"\"abc\td"_s}};
    QTest::newRow("nothing") << QString() << Rows{};
}

void TstCellClipboard::fromTsv()
{
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    QCOMPARE(CellClipboard::fromTsv(text), rows);
}

void TstCellClipboard::roundTrip()
{
    // A tab, quotes, CR LF and an empty cell must all survive toTsv and read back unchanged.
    const Rows rows{{u"a\tb"_s, u"\"q\""_s, QString()}, {u"1\r\n2"_s, u"Клапан"_s, u"x"_s}};
    QCOMPARE(CellClipboard::fromTsv(CellClipboard::toTsv(rows)), rows);
}

// Builds a Table on the vedaz schema with one posted record per name, so the table is in Browse
// when it is returned.
static std::unique_ptr<Table> spec(const QStringList &names)
{
    auto t = std::make_unique<Table>(u"CDSVedaz"_s);
    t->setFields(Schemas::vedaz());
    t->createDataSet();
    for (const QString &n : names) {
        t->append();
        t->setValue(u"Name", n);
        t->post();
    }
    return t;
}

void TstCellClipboard::pasteOverAndPastTheEnd()
{
    auto t = spec({u"a"_s, u"b"_s});
    const QList<int> fields{t->field(u"Name"), t->field(u"Tip")};
    // Pasting at row 1 over Name and Tip: the first clipboard row overwrites record 1, and its
    // third value has no field to go to. The second row falls past the last record, so a third
    // record is appended with Name C.
    CellClipboard::paste(*t, 1, fields, {{u"B"_s, u"T"_s, u"dropped"_s}, {u"C"_s}});
    QCOMPARE(t->recordCount(), 3);
    QCOMPARE(t->valueAt(0, t->field(u"Name")).toString(), u"a"_s);
    QCOMPARE(t->valueAt(1, t->field(u"Name")).toString(), u"B"_s);
    QCOMPARE(t->valueAt(1, t->field(u"Tip")).toString(), u"T"_s);
    QCOMPARE(t->valueAt(2, t->field(u"Name")).toString(), u"C"_s);
    QCOMPARE(t->state(), Table::State::Browse);
    // clear empties the given fields of the current record and leaves that record in Edit, not
    // posted.
    CellClipboard::clear(*t, fields);
    QVERIFY(t->value(u"Name").isNull());
    QCOMPARE(t->state(), Table::State::Edit);
}

void TstCellClipboard::refusedValueStopsThePaste()
{
    auto t = spec({u"a"_s});
    const QList<int> fields{t->field(u"NRec"), t->field(u"Name")};
    // The first row sets NRec to 7 and Name to x on record 0. The second row needs a new record,
    // and 'x1' is refused for the integer field NRec.
    EXPECT_ERROR([&] { CellClipboard::paste(*t, 0, fields, {{u"7"_s, u"x"_s}, {u"x1"_s, u"y"_s}}); },
                 u"'x1' is not a valid integer value for field 'NRec'"_s);
    QCOMPARE(t->recordCount(), 1); // the refused new line is dropped, the first one kept
    QCOMPARE(t->text(u"Name"), u"x"_s);
    QCOMPARE(t->state(), Table::State::Browse);
}

QTEST_GUILESS_MAIN(TstCellClipboard)
#include "tst_cellclipboard.moc"
