/*
 * Data-driven tests for Csv::parse, which splits semicolon-separated text into rows of cells, and
 * for Csv::field, which writes one value so that parse reads it back. parse_data covers quoting,
 * doubled quotes, quotes inside unquoted cells, CR, LF and CR LF line ends, empty cells, blank
 * lines and a leading BOM. unterminatedQuote expects the error for a quote that is never closed.
 * fieldReadsBack checks the exact written form of a value, and checks that two written fields
 * joined by a separator parse back as one row.
 */
#include "ExpectError.h"
#include "core/data/Csv.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

class TstCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void unterminatedQuote_data();
    void unterminatedQuote();
    void fieldReadsBack_data();
    void fieldReadsBack();
};

void TstCsv::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("plain") << u"Name;Tip\nКран;Ду15\n"_s << Rows{{u"Name"_s, u"Tip"_s}, {u"Кран"_s, u"Ду15"_s}};
    QTest::newRow("quoted") << u"\"Кран\";x"_s << Rows{{u"Кран"_s, u"x"_s}};
    QTest::newRow("doubled quotes") << u"\"ГОСТ \"\"А\"\"\";x"_s << Rows{{u"ГОСТ \"А\""_s, u"x"_s}};
    // A quote opens a quoted cell only when it is the cell's first character; anywhere else it is
    // plain text.
    QTest::newRow("quotes inside an unquoted cell are kept") << u"Кран;прим \"5\"\n"_s
                                                             << Rows{{u"Кран"_s, u"прим \"5\""_s}};
    QTest::newRow("a lone quote inside a cell") << u"5\" дюймов;x"_s << Rows{{u"5\" дюймов"_s, u"x"_s}};
    // After the closing quote, the rest of the cell is taken as typed, quote included: a, then b
    // and a quote.
    QTest::newRow("text after the closing quote") << u"\"a\"b\";c"_s << Rows{{u"ab\""_s, u"c"_s}};
    QTest::newRow("separator in quotes") << u"\"Кран; шаровой\";x"_s << Rows{{u"Кран; шаровой"_s, u"x"_s}};
    QTest::newRow("CR LF") << u"a;b\r\nc;d\r\n"_s << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    // A lone CR ends a line just as LF does.
    QTest::newRow("CR alone") << u"a\rb"_s << Rows{{u"a"_s}, {u"b"_s}};
    QTest::newRow("line breaks inside quotes") << u"\"две\nстроки\";\"CR\r\nLF\"\n"_s
                                               << Rows{{u"две\nстроки"_s, u"CR\r\nLF"_s}};
    QTest::newRow("empty cells") << u";a;;\n"_s << Rows{{QString(), u"a"_s, QString(), QString()}};
    QTest::newRow("trailing separator") << u"a;b;\nc"_s << Rows{{u"a"_s, u"b"_s, QString()}, {u"c"_s}};
    // A quoted empty cell makes a row of one empty cell, while the blank lines in the next case
    // give no row at all.
    QTest::newRow("quoted empty value is a line") << u"\"\"\n"_s << Rows{{QString()}};
    QTest::newRow("blank lines skipped") << u"\n\na\r\n\r\nb"_s << Rows{{u"a"_s}, {u"b"_s}};
    QTest::newRow("no final line break") << u"a;b"_s << Rows{{u"a"_s, u"b"_s}};
    QTest::newRow("BOM") << u"\uFEFFName;Tip\n"_s << Rows{{u"Name"_s, u"Tip"_s}};
    // The BOM is dropped before the first cell, so the quote after it still opens a quoted cell
    // and the separator inside stays in the value.
    QTest::newRow("BOM and a quoted first cell") << u"\uFEFF\"N;1\"\n"_s << Rows{{u"N;1"_s}};
    QTest::newRow("empty text") << QString() << Rows{};
}

void TstCsv::parse()
{
    QFETCH(QString, text);
    QTEST(Csv::parse(text), "rows");
}

void TstCsv::unterminatedQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("at the end") << u"a;\"b"_s;
    QTest::newRow("over the following lines") << u"\"a;b\nc;d\n"_s;
    // The doubled quote after a is a literal quote, not the closing one, so the text ends inside
    // the value.
    QTest::newRow("a doubled quote does not close") << u"\"a\"\""_s;
}

void TstCsv::unterminatedQuote()
{
    QFETCH(QString, text);
    EXPECT_ERROR([&] { Csv::parse(text); }, u"The CSV file ends inside a quoted value"_s);
}

void TstCsv::fieldReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"Кран"_s << u"Кран"_s;
    QTest::newRow("separator") << u"a;b"_s << u"\"a;b\""_s;
    QTest::newRow("quote") << u"ГОСТ \"А\""_s << u"\"ГОСТ \"\"А\"\"\""_s;
    // A leading quote alone forces quoting, since unquoted it would open a quoted cell; inside the
    // quotes it is written doubled.
    QTest::newRow("quote first") << u"\"a"_s << u"\"\"\"a\""_s;
    QTest::newRow("line break") << u"a\r\nb"_s << u"\"a\r\nb\""_s;
    // A BOM at the start of a value is quoted, so that when it lands in the first cell parse does
    // not strip it as the text's BOM.
    QTest::newRow("BOM first") << u"\uFEFFa"_s << u"\"\uFEFFa\""_s;
}

void TstCsv::fieldReadsBack()
{
    QFETCH(QString, value);
    QTEST(Csv::field(value), "written");
    // Writing the value twice on one line checks that a written field ends exactly where the
    // separator begins, not only that it reads back alone.
    const QString line = Csv::field(value) + u';' + Csv::field(value);
    QCOMPARE(Csv::parse(line), (Rows{{value, value}}));
}

QTEST_GUILESS_MAIN(TstCsv)
#include "tst_csv.moc"
