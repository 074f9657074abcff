/*
 * Exports a nine-column specification table to CSV, HTML, Excel XML, RTF, ODT, ODS, XLSX, plain
 * text and DBF, and checks the results by reading them back. exportAs picks the exporter by format
 * name, either from header and rows or from prepared print sheets. readBack turns the bytes back
 * into rows with a small reader per format, and unzip, run through QProcess, opens the ZIP-based
 * formats. Other tests inspect bytes directly: the DBF and ZIP headers, RTF control words, XLSX
 * column widths and styles, and which cells are stored as numbers. initTestCase sets a Russian
 * default locale, so that decimal commas count as numbers, and requires unzip.
 */
#include "core/common/Error.h"
#include "core/common/ZipReader.h"
#include "core/common/ZipWriter.h"
#include "core/data/Cp1251.h"
#include "core/data/Csv.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"
#include "core/print/TableExport.h"
#include "core/import/SheetImport.h"

#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cctype>
#include <numeric>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;
namespace TE = Print::TableExport;

namespace {

// The nine column captions of the specification header, three of them with embedded line feeds;
// exported headers are compared against this list.
QStringList captions()
{
    return {u"Позиция"_s,
            u"Наименование и техническая характеристика"_s,
            u"Тип, марка\nобозначение документа\nопросного листа"_s,
            u"Код оборудования,\nизделия\nматериала"_s,
            u"Завод - изготовитель"_s,
            u"Еденица\nизмерения"_s,
            u"Количество"_s,
            u"Масса еденицы,\nкг"_s,
            u"Примечания"_s};
}

// Texts every exporter has to carry through: separators, quotes, markup,
// line breaks of both kinds, runs of spaces, a tab, text outside code page
// 1251 and a row shorter than nine columns.
Rows trickyRows()
{
    // Row two's Name uses CR LF while row one's Zavod uses a plain LF, so both kinds of break are
    // covered.
    return {
        {u"1"_s, u"Кран шаровой; латунь"_s, u"Ду15 \"PN16\""_s, u"<b>&amp;</b>"_s, u"Завод\nвторая строка"_s,
         u"шт."_s, u"2"_s, u"0,5"_s, u"  два пробела   внутри  "_s},
        {u"2"_s, u"Труба\r\nстальная"_s, u"ГОСТ 3262-75"_s, QString(), u"tab\there"_s, u"м"_s, u"12,5"_s,
         QString(), u"'кавычки' и € \U0001F600"_s},
        {u"3"_s, u"Короткая строка"_s},
    };
}

// Pads the list to nine cells with empty texts; a longer list is returned unchanged.
QStringList nine(QStringList texts)
{
    while (texts.size() < 9)
        texts.append(QString());
    return texts;
}

// What a reader gets back from a format that keeps Unicode: header and rows
// as nine texts each, every line break a plain "\n".
Rows unicodeTable(const QStringList &header, const Rows &rows)
{
    // Header and rows are padded first, then every CR LF becomes LF; a lone CR is left as it is.
    Rows out{nine(header)};
    for (const QStringList &row : rows)
        out.append(nine(row));
    for (QStringList &row : out)
        for (QString &text : row)
            text.replace(u"\r\n"_s, u"\n"_s);
    return out;
}

// Starts program, feeds input to its standard input and closes it, so the program sees the end of
// input. Standard output and error come back joined, and exitCode gets -1 if the process crashed.
// If the program never starts, the returned text says so and exitCode is left unset.
QByteArray run(const QString &program, const QStringList &args, const QByteArray &input = {}, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return "cannot start " + program.toUtf8();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

// One member of a ZIP archive, as unzip extracts it.
QByteArray unzipMember(const QByteArray &archive, const QString &member)
{
    // The archive is written to a file because unzip reads only files, and -p prints the member's
    // bytes to standard output; a failed write returns an empty array.
    QTemporaryDir dir;
    QFile f(dir.filePath(u"archive.zip"_s));
    if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size())
        return {};
    f.close();
    QProcess p;
    p.start(u"unzip"_s, {u"-p"_s, f.fileName(), member});
    p.waitForFinished();
    return p.readAllStandardOutput();
}

// unzip's integrity test (every CRC and size) and its list of names in order.
int unzipTest(const QByteArray &archive, QStringList *names = nullptr)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"archive.zip"_s));
    if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size())
        return -1;
    f.close();
    int rc = -1;
    // -tq tests every entry, and its exit code is the result; -Z1 lists one name per line, in
    // archive order.
    run(u"unzip"_s, {u"-tq"_s, f.fileName()}, {}, &rc);
    if (names)
        *names = QString::fromUtf8(run(u"unzip"_s, {u"-Z1"_s, f.fileName()})).split(u'\n', Qt::SkipEmptyParts);
    return rc;
}

// Turns a parse error into a one-cell table, so that a comparison fails and shows the reader's
// message.
Rows xmlError(const QXmlStreamReader &xml)
{
    return {{u"XML error: "_s + xml.errorString()}};
}

// Reads the exported HTML as XML: each tr starts a row, each th or td starts a cell, a br inside a
// cell becomes a line feed, and text outside cells is ignored. The HTML therefore has to be
// well-formed XML, or the result is the error row.
Rows readHtml(const QByteArray &bytes)
{
    Rows rows;
    QXmlStreamReader xml(bytes);
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"tr")
                rows.append(QStringList());
            else if (xml.name() == u"th" || xml.name() == u"td") {
                rows.last().append(QString());
                inCell = true;
            } else if (xml.name() == u"br" && inCell)
                rows.last().last() += u'\n';
        } else if (xml.isEndElement() && (xml.name() == u"th" || xml.name() == u"td")) {
            inCell = false;
        } else if (xml.isCharacters() && inCell) {
            rows.last().last() += xml.text();
        }
    }
    return xml.hasError() ? xmlError(xml) : rows;
}

// Collects Row elements and their Data cells; a Data whose Type is neither Number nor String turns
// the whole result into a one-cell failure row.
Rows readSpreadsheetXml(const QByteArray &bytes)
{
    Rows rows;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"Row")
            rows.append(QStringList());
        else if (xml.name() == u"Data") {
            const auto type = xml.attributes().value(u"urn:schemas-microsoft-com:office:spreadsheet"_s, u"Type"_s);
            if (type == u"Number") // written with a full stop and shown in the locale
                rows.last().append(xml.readElementText().replace(u'.', QLocale().decimalPoint()));
            else if (type == u"String")
                rows.last().append(xml.readElementText());
            else
                return {{u"a cell neither text nor number"_s}};
        }
    }
    return xml.hasError() ? xmlError(xml) : rows;
}

// content.xml of an OpenDocument file as an office suite reads it: every
// table row, paragraphs of a cell joined by line breaks, white space in the
// text collapsed and dropped at a paragraph's start and end, <text:s/> and
// <text:tab/> spelled out.
Rows readOdfContent(const QByteArray &content)
{
    Rows rows;
    QXmlStreamReader xml(content);
    bool inCell = false;
    int paragraphs = 0;
    bool afterSpace = true;
    qsizetype pendingSpaces = 0; // collapsed spaces not yet known to be inner ones
    // Writes text after any collapsed spaces still pending, which are now known to be inner ones.
    auto append = [&](const QString &text) {
        rows.last().last() += QString(pendingSpaces, u' ') + text;
        pendingSpaces = 0;
        afterSpace = false;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.qualifiedName();
            if (name == u"table:table-row") {
                rows.append(QStringList());
            } else if (name == u"table:table-cell") {
                rows.last().append(QString());
                inCell = true;
                paragraphs = 0;
            } else if (name == u"text:p" && inCell) {
                // A second or later paragraph in the same cell is joined with a line feed.
                if (paragraphs++ > 0)
                    rows.last().last() += u'\n';
                // White space at the start of a paragraph is dropped, and spaces pending from the
                // previous paragraph are discarded, so trailing spaces never reach the cell.
                afterSpace = true;
                pendingSpaces = 0;
            } else if (name == u"text:s") {
                // text:s stands for text:c spaces, or one space when the attribute is missing; for
                // example text:c="3" adds three, and they are kept even at the start of a
                // paragraph.
                const auto c = xml.attributes().value(u"text:c"_s);
                append(QString(c.isEmpty() ? 1 : c.toInt(), u' '));
            } else if (name == u"text:tab") {
                append(u"\t"_s);
            }
        } else if (xml.isEndElement() && xml.qualifiedName() == u"table:table-cell") {
            inCell = false;
        } else if (xml.isCharacters() && inCell) {
            for (const QChar ch : xml.text()) {
                // A run of white space counts once, and only after some text; it is written only
                // if more text follows.
                if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') {
                    if (!afterSpace)
                        ++pendingSpaces;
                    afterSpace = true;
                } else {
                    append(ch);
                }
            }
        }
    }
    return xml.hasError() ? xmlError(xml) : rows;
}

// The cells as a spreadsheet shows them, through the import's reader.
Rows readXlsx(const QByteArray &bytes)
{
    // Passes the locale's decimal point (a comma in the Russian locale) to the import's reader,
    // then pads each row to nine cells.
    Rows rows = SheetImport::rows(SheetImport::Kind::Xlsx, bytes, u"book.xlsx"_s, {}, QLocale().decimalPoint().front());
    for (QStringList &row : rows)
        row = nine(row);
    return rows;
}

// The texts of the table's cells: \uN? read back into UTF-16 units, \line
// into line breaks; everything outside a row is skipped.
Rows readRtf(const QByteArray &bytes)
{
    Rows rows;
    QString cell;
    bool inRow = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\\') {
            // A backslash followed by \, { or } is an escaped literal character.
            const char next = i + 1 < bytes.size() ? bytes[i + 1] : char(0);
            if (next == '\\' || next == '{' || next == '}') {
                cell += QLatin1Char(next);
                ++i;
                continue;
            }
            // Otherwise this is a control word: its letters, then an optional minus and digits as
            // its number, then one space that only ends the word.
            qsizetype j = i + 1;
            while (j < bytes.size() && std::isalpha(uchar(bytes[j])))
                ++j;
            const QByteArray word = bytes.mid(i + 1, j - i - 1);
            const qsizetype numberAt = j;
            if (j < bytes.size() && bytes[j] == '-')
                ++j;
            while (j < bytes.size() && std::isdigit(uchar(bytes[j])))
                ++j;
            const int number = bytes.mid(numberAt, j - numberAt).toInt();
            if (j < bytes.size() && bytes[j] == ' ')
                ++j;
            // i is set to one before j, so that the loop's ++i resumes right after the word.
            i = j - 1;
            if (word == "trowd") {
                inRow = true;
                rows.append(QStringList());
            } else if (word == "u") {
                cell += QChar(char16_t(number));
                ++i; // the '?' a reader without Unicode shows
            } else if (word == "line") {
                cell += u'\n';
            } else if (word == "tab") {
                cell += u'\t';
            } else if (word == "cell") {
                rows.last().append(cell);
                cell.clear();
            } else if (word == "row") {
                inRow = false;
            }
        } else if (c != '{' && c != '}' && c != '\n' && c != '\r' && inRow) {
            cell += QLatin1Char(c);
        }
    }
    return rows;
}

// Maps a format name to the exporter that takes header and rows; an unknown name gives an empty
// array.
QByteArray exportAs(const QString &format, const QStringList &header, const Rows &rows)
{
    if (format == u"csv")
        return TE::csv(header, rows);
    if (format == u"html")
        return TE::html(header, rows);
    if (format == u"xml")
        return TE::spreadsheetXml(header, rows);
    if (format == u"rtf")
        return TE::rtf(header, rows);
    if (format == u"odt")
        return TE::odt(header, rows);
    if (format == u"ods")
        return TE::ods(header, rows);
    if (format == u"xlsx")
        return TE::xlsx(header, rows);
    return {};
}

// The same names, mapped to the exporters that take prepared print sheets.
QByteArray exportAs(const QString &format, const Print::PreparedSheets &sheets)
{
    if (format == u"csv")
        return Print::toCsv(sheets);
    if (format == u"html")
        return Print::toHtml(sheets);
    if (format == u"xml")
        return Print::toSpreadsheetXml(sheets);
    if (format == u"rtf")
        return Print::toRtf(sheets);
    if (format == u"odt")
        return Print::toOdt(sheets);
    if (format == u"ods")
        return Print::toOds(sheets);
    if (format == u"xlsx")
        return Print::toXlsx(sheets);
    return {};
}

// CSV is read through the program's own 1251 decoder and CSV parser; ODT and ODS are read from
// their content.xml, which unzip extracts.
Rows readBack(const QString &format, const QByteArray &bytes)
{
    if (format == u"csv")
        return Csv::parse(Cp1251::decode(bytes));
    if (format == u"html")
        return readHtml(bytes);
    if (format == u"xml")
        return readSpreadsheetXml(bytes);
    if (format == u"rtf")
        return readRtf(bytes);
    if (format == u"odt" || format == u"ods")
        return readOdfContent(unzipMember(bytes, u"content.xml"_s));
    if (format == u"xlsx")
        return readXlsx(bytes);
    return {};
}

} // namespace

class TstTableExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsBack_data();
    void readsBack();
    void csvBytes_data();
    void csvBytes();
    void text();
    void markupEscaped_data();
    void markupEscaped();
    void wellFormedXml_data();
    void wellFormedXml();
    void rtfShape();
    void xlsxSheet();
    void odfPackage_data();
    void odfPackage();
    void dbf_data();
    void dbf();
    void xlsxWithoutTemporaryFolder();
    void zipArchive();
    void numbersStored_data();
    void numbersStored();
    void fromPreparedSheets_data();
    void fromPreparedSheets();
};

void TstTableExport::initTestCase()
{
    // the editor's locale: numbers with a decimal comma are numbers
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Several tests extract archive members with unzip, so the run stops here when it is missing.
    QVERIFY2(!QStandardPaths::findExecutable(u"unzip"_s).isEmpty(), "unzip is needed to read the archives back");
}

void TstTableExport::readsBack_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"csv", "html", "xml", "rtf", "odt", "ods", "xlsx"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TstTableExport::readsBack()
{
    QFETCH(QString, format);
    // Formats that hold Unicode keep every character and give LF where the text had CR LF.
    Rows expected = unicodeTable(captions(), trickyRows());
    if (format == u"csv") {
        // The file keeps each value's own line breaks but only what code page 1251 holds.
        expected = Rows{captions()};
        for (const QStringList &row : trickyRows())
            expected.append(nine(row));
        for (QStringList &row : expected)
            for (QString &text : row)
                text = Cp1251::fit(text);
    }
    QCOMPARE(readBack(format, exportAs(format, captions(), trickyRows())), expected);
    // A table with no rows still exports its header and reads it back.
    QCOMPARE(readBack(format, exportAs(format, captions(), {})), Rows{captions()});
}

void TstTableExport::csvBytes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("Cyrillic") << u"Кран"_s << QByteArray("\xCA\xF0\xE0\xED");
    QTest::newRow("separator") << u"a;b"_s << QByteArray("\"a;b\"");
    QTest::newRow("quotes doubled") << u"Ду \"15\""_s << QByteArray("\"\xC4\xF3 \"\"15\"\"\"");
    QTest::newRow("line feed") << u"a\nb"_s << QByteArray("\"a\nb\"");
    // A CR LF inside a value is written as it is, within the quotes, not changed to LF.
    QTest::newRow("CR LF kept") << u"a\r\nb"_s << QByteArray("\"a\r\nb\"");
    // Leading and trailing spaces need no quotes and are kept.
    QTest::newRow("spaces kept") << u" a  "_s << QByteArray(" a  ");
    QTest::newRow("euro sign in 1251") << u"€"_s << QByteArray("\x88");
    // The emoji becomes a single ? although it takes two UTF-16 units.
    QTest::newRow("outside 1251") << u"\U0001F600x"_s << QByteArray("?x");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TstTableExport::csvBytes()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, field);
    // The header line every CSV starts with: separator ;, fields holding line feeds quoted, lines
    // ended by CR LF, and all of it in code page 1251.
    const QByteArray header = Cp1251::encode(
        u"Позиция;Наименование и техническая характеристика;\"Тип, марка\nобозначение документа\nопросного листа\";"
        "\"Код оборудования,\nизделия\nматериала\";Завод - изготовитель;\"Еденица\nизмерения\";Количество;"
        "\"Масса еденицы,\nкг\";Примечания\r\n"_s);
    // The row is padded to nine fields, so x is followed by six empty ones: x;;;;;;.
    QCOMPARE(TE::csv(captions(), {{u"1"_s, value, u"x"_s}}), header + "1;" + field + ";x;;;;;;\r\n");
}

void TstTableExport::text()
{
    const QStringList header{u"Поз."_s, u"Наименование\nхарактеристика"_s, u"Тип"_s, QString(), QString(),
                             QString(), u"Кол."_s, QString(), u"Прим."_s};
    const Rows rows{
        {u"1"_s, u"Кран"_s, u"Ду15"_s, QString(), QString(), QString(), u"2"_s},
        {QString(), u"  "_s},
        {u"10"_s, u"Труба\r\nстальная"_s, QString(), QString(), QString(), QString(), u"12,5"_s, QString(),
         u"см.\tлист 2"_s},
        {u"\U0001F600"_s, u"x"_s},
    };
    // Empty columns take no room, the blank line is dropped, an emoji is one column wide.
    const QString expected = u"Поз. Наименование характеристика Тип  Кол. Прим.\n"
                             "1    Кран                        Ду15 2\n"
                             "10   Труба стальная                   12,5 см. лист 2\n"
                             "\U0001F600    x\n"_s;
    QCOMPARE(QString::fromUtf8(TE::text(header, rows)), expected);
}

void TstTableExport::markupEscaped_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QByteArray>("raw");
    // The escaped form must be present and the raw one absent; the & becomes &amp;amp; because the
    // source text already holds the entity &amp;.
    QTest::newRow("html") << u"html"_s << QByteArray("<td>&lt;b&gt;&amp;amp;&lt;/b&gt;</td>")
                          << QByteArray("<b>");
    // A line break inside a cell becomes br in HTML and a character reference in Excel XML; the
    // raw text followed by a line feed must not appear.
    QTest::newRow("html line break") << u"html"_s
                                     << QByteArray("<td>\xD0\x97\xD0\xB0\xD0\xB2\xD0\xBE\xD0\xB4<br/>")
                                     << QByteArray("\xD0\x97\xD0\xB0\xD0\xB2\xD0\xBE\xD0\xB4\n");
    QTest::newRow("html quotes") << u"html"_s << QByteArray("&quot;PN16&quot;") << QByteArray("\"PN16\"");
    QTest::newRow("xml") << u"xml"_s << QByteArray(">&lt;b&gt;&amp;amp;&lt;/b&gt;</Data>") << QByteArray("<b>");
    QTest::newRow("xml line break") << u"xml"_s << QByteArray("\xD0\x97\xD0\xB0\xD0\xB2\xD0\xBE\xD0\xB4&#10;")
                                    << QByteArray("\xD0\x97\xD0\xB0\xD0\xB2\xD0\xBE\xD0\xB4\n");
    QTest::newRow("xml quotes") << u"xml"_s << QByteArray("&quot;PN16&quot;") << QByteArray("\"PN16\"");
}

void TstTableExport::markupEscaped()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, escaped);
    QFETCH(QByteArray, raw);
    const QByteArray bytes = exportAs(format, captions(), trickyRows());
    QVERIFY2(bytes.contains(escaped), escaped.constData());
    QVERIFY2(!bytes.contains(raw), raw.constData());
}

void TstTableExport::wellFormedXml_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("member");
    QTest::newRow("Excel XML") << u"xml"_s << QString();
    QTest::newRow("HTML") << u"html"_s << QString();
    QTest::newRow("ODS content") << u"ods"_s << u"content.xml"_s;
    QTest::newRow("ODT content") << u"odt"_s << u"content.xml"_s;
    QTest::newRow("ODT styles") << u"odt"_s << u"styles.xml"_s;
    QTest::newRow("ODS manifest") << u"ods"_s << u"META-INF/manifest.xml"_s;
}

// Control characters and a lone surrogate have no place in XML: they are
// dropped, never written.
void TstTableExport::wellFormedXml()
{
    QFETCH(QString, format);
    QFETCH(QString, member);
    // Without xmllint the check cannot run, so the row is skipped instead of failed.
    if (QStandardPaths::findExecutable(u"xmllint"_s).isEmpty())
        QSKIP("xmllint is not installed");
    Rows rows = trickyRows();
    // A fourth row with a bell, a NUL and a vertical tab, plus an unpaired high surrogate before
    // x.
    rows.append({u"bell\x07"_s, u"nul"_s + QChar(0) + u"\x0B"_s, QString(QChar(0xD800)) + u"x"_s});
    QByteArray bytes = exportAs(format, captions(), rows);
    if (!member.isEmpty())
        bytes = unzipMember(bytes, member);
    int rc = -1;
    // xmllint reads the document from standard input (-) and exits with 0 only when it is
    // well-formed.
    const QByteArray messages = run(u"xmllint"_s, {u"--noout"_s, u"-"_s}, bytes, &rc);
    QVERIFY2(rc == 0, messages.constData());
    if (format == u"xml") {
        // The bad characters are gone from the cells and nothing else is, and the worksheet keeps
        // its name.
        QCOMPARE(readSpreadsheetXml(bytes).last(),
                 QStringList({u"bell"_s, u"nul"_s, u"x"_s}) + QStringList(6));
        QVERIFY(bytes.contains("<Worksheet ss:Name=\"Спецификация\">"));
    }
}

void TstTableExport::rtfShape()
{
    const QByteArray rtf = TE::rtf(captions(), trickyRows());
    for (const char ch : rtf)
        QVERIFY2(uchar(ch) < 0x80, "RTF is 7-bit");
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    // A3 landscape: 420 × 297 mm in twips.
    QVERIFY(rtf.contains("\\paperw23811\\paperh16838\\landscape"));
    QVERIFY(rtf.contains("\\u1055?\\u1086?\\u1079?")); // "Поз"
    // U+1F600 is the pair D83D DE00; as signed 16-bit numbers, 0xD83D − 0x10000 = −10179 and
    // 0xDE00 − 0x10000 = −8704.
    QVERIFY(rtf.contains("\\u-10179?\\u-8704?"));      // U+1F600 as its surrogate pair
    // \trhdr marks the header row as one that repeats at the top of each page.
    QVERIFY(rtf.contains("\\trhdr"));
    // One row per data line plus the header, and each row has nine cellx borders.
    QCOMPARE(rtf.count("\\row"), 1 + trickyRows().size());
    QCOMPARE(rtf.count("\\cellx"), 9 * (1 + trickyRows().size()));
    // The nine widths 19.5 + 130 + 60 + 35 + 45 + 20 + 20 + 25 + 35 add up to 389.5 mm, and 389.5
    // × 1440 / 25.4 ≈ 22082 twips.
    QVERIFY(rtf.contains("\\cellx22082\n")); // the last column ends at 389.5 mm
    // Braces must balance and must never close more than they opened; a backslash skips the byte
    // after it, so escaped braces are not counted.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
}

void TstTableExport::xlsxSheet()
{
    const QByteArray book = TE::xlsx(captions(), trickyRows());
    // unzip's test of every entry must pass before any member is read.
    QCOMPARE(unzipTest(book), 0);
    QVERIFY(unzipMember(book, u"xl/workbook.xml"_s).contains("name=\"Спецификация\""));

    const QByteArray sheet = unzipMember(book, u"xl/worksheets/sheet1.xml"_s);
    QXmlStreamReader xml(sheet);
    QList<double> widths;
    QStringList headerStyles, lineStyles;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The col widths, in the order they are written.
        if (xml.name() == u"col")
            widths.append(xml.attributes().value(u"width"_s).toDouble());
        // Cells A1 to I1 have a two-character reference ending in 1; A11 and later are longer, so
        // only header cells go into headerStyles.
        if (xml.name() == u"c") {
            const QString ref = xml.attributes().value(u"r"_s).toString();
            (ref.endsWith(u"1"_s) && ref.size() == 2 ? headerStyles : lineStyles)
                .append(xml.attributes().value(u"s"_s).toString());
        }
    }
    QVERIFY(!xml.hasError());
    // The printed columns' 19.5, 130, 60, 35, 45, 20, 20, 25 and 35 mm.
    const QList<double> expected{9.8, 69.5, 31.6, 18.3, 23.9, 10.2, 10.2, 13, 18.3};
    QCOMPARE(widths.size(), expected.size());
    // Each width must lie within one character of its expected value.
    for (int c = 0; c < expected.size(); ++c)
        QVERIFY2(qAbs(widths[c] - expected[c]) < 1.0, qPrintable(u"column %1: %2"_s.arg(c).arg(widths[c])));
    // All nine header cells share one style index, and no other cell uses it.
    QCOMPARE(headerStyles.size(), 9);
    QCOMPARE(headerStyles.count(headerStyles.first()), 9);
    QVERIFY(!lineStyles.contains(headerStyles.first()));

    // The header's style: a bold font and wrapped text.
    QXmlStreamReader styles(unzipMember(book, u"xl/styles.xml"_s));
    // Collects, in order, whether each font is bold, and each cellXfs entry's fontId and wrapText,
    // so that the header's style index can be followed to its font.
    QList<bool> boldFonts;
    QList<int> xfFonts;
    QList<bool> xfWrap;
    bool inFonts = false, inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        const auto name = styles.name();
        if (styles.isStartElement()) {
            if (name == u"fonts")
                inFonts = true;
            else if (name == u"cellXfs")
                inXfs = true;
            else if (inFonts && name == u"font")
                boldFonts.append(false);
            else if (inFonts && name == u"b")
                boldFonts.last() = true;
            else if (inXfs && name == u"xf") {
                xfFonts.append(styles.attributes().value(u"fontId"_s).toInt());
                xfWrap.append(false);
            } else if (inXfs && name == u"alignment")
                xfWrap.last() = styles.attributes().value(u"wrapText"_s) == u"1";
        } else if (styles.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"cellXfs")
                inXfs = false;
        }
    }
    // The s attribute is an index into cellXfs, whose fontId in turn indexes the fonts list;
    // value() yields false for an index outside that list.
    const int headerXf = headerStyles.first().toInt();
    QVERIFY(headerXf < xfFonts.size());
    QVERIFY(boldFonts.value(xfFonts[headerXf]));
    QVERIFY(xfWrap[headerXf]);
}

// The workbook is made in a temporary folder; without one the export says
// why instead of returning a broken file.
void TstTableExport::xlsxWithoutTemporaryFolder()
{
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath(u"file"_s));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // TMPDIR names an ordinary file, so no temporary folder can be made there; the guard puts the
    // old value back when the test leaves, even on failure.
    const QByteArray old = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", old); });
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    try {
        TE::xlsx(captions(), trickyRows());
        QFAIL("no RanvekoError was thrown");
    } catch (const RanvekoError &e) {
        const QString prefix = u"Не удалось создать книгу XLSX: "_s;
        // Only the prefix is fixed, and some reason text must follow it.
        QVERIFY2(e.message().startsWith(prefix) && e.message().size() > prefix.size(), qPrintable(e.message()));
    }
}

void TstTableExport::odfPackage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("mediaType");
    QTest::newRow("ods") << u"ods"_s << QByteArray("application/vnd.oasis.opendocument.spreadsheet");
    QTest::newRow("odt") << u"odt"_s << QByteArray("application/vnd.oasis.opendocument.text");
}

void TstTableExport::odfPackage()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, mediaType);
    const QByteArray doc = exportAs(format, captions(), trickyRows());
    // "mimetype" first, stored, so the type sits at a fixed offset.
    QVERIFY(doc.startsWith("PK\x03\x04"));
    // Offset 8 of a local header is the compression method, and 0 means stored.
    QCOMPARE(qFromLittleEndian<quint16>(doc.constData() + 8), quint16(0));
    // The name starts at offset 30, right after the fixed 30-byte local header; with no extra
    // field, the stored data follows the 8-byte name, so the media type starts at offset 38.
    QCOMPARE(doc.mid(30, 8), QByteArray("mimetype"));
    QCOMPARE(doc.mid(38, mediaType.size()), mediaType);
    QStringList names;
    QCOMPARE(unzipTest(doc, &names), 0);
    QCOMPARE(names, QStringList({u"mimetype"_s, u"META-INF/manifest.xml"_s, u"content.xml"_s, u"styles.xml"_s}));
    // every other part deflated: the method field of each later local header
    for (qsizetype at = doc.indexOf("PK\x03\x04", 1); at > 0; at = doc.indexOf("PK\x03\x04", at + 1))
        QCOMPARE(qFromLittleEndian<quint16>(doc.constData() + at + 8), quint16(8));
    const QByteArray manifest = unzipMember(doc, u"META-INF/manifest.xml"_s);
    // The root entry carries version 1.2 and the same media type as mimetype.
    QVERIFY(manifest.contains("manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"" + mediaType));
    QVERIFY(manifest.contains("manifest:full-path=\"content.xml\""));
    QVERIFY(unzipMember(doc, u"content.xml"_s).contains("<table:table table:name=\"Спецификация\""));
}

void TstTableExport::dbf_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<Rows>("records");
    // With no rows, each column is one character wide, the smallest width.
    QTest::newRow("no rows") << Rows{} << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1} << Rows{};
    QTest::newRow("widest value") << Rows{{u"1"_s, u"Кран"_s}, {u"12"_s, u"Труба стальная"_s, u"Ду15"_s}}
                                  << QList<int>{2, 14, 4, 1, 1, 1, 1, 1, 1}
                                  << Rows{nine({u"1"_s, u"Кран"_s}), nine({u"12"_s, u"Труба стальная"_s, u"Ду15"_s})};
    // Texts longer than 254 bytes are cut to 254.
    QTest::newRow("cut at 254") << Rows{{u"1"_s, QString(300, u'ж')}} << QList<int>{1, 254, 1, 1, 1, 1, 1, 1, 1}
                                << Rows{nine({u"1"_s, QString(254, u'ж')})};
    // The emoji becomes one ?, so the first column is two wide, and the line feed stays inside the
    // record.
    QTest::newRow("outside 1251, line break kept")
        << Rows{{u"\U0001F600a"_s, u"две\nстроки"_s}} << QList<int>{2, 10, 1, 1, 1, 1, 1, 1, 1}
        << Rows{nine({u"?a"_s, u"две\nстроки"_s})};
}

void TstTableExport::dbf()
{
    QFETCH(Rows, rows);
    QFETCH(QList<int>, widths);
    QFETCH(Rows, records);
    // The header date holds the year since 1900 at byte 1 (2026 − 1900 = 126), then the month and
    // the day.
    const QByteArray dbf = TE::dbf(rows, QDate(2026, 12, 12));
    const auto u8 = [&](qsizetype at) { return int(uchar(dbf.at(at))); };
    QCOMPARE(u8(0), 0x03);
    QCOMPARE(u8(1), 126);
    QCOMPARE(u8(2), 12);
    QCOMPARE(u8(3), 12);
    QCOMPARE(u8(29), 0xC9);
    // Record count at offset 4 (32-bit), header size at 8 and record size at 10 (16-bit each), all
    // little-endian.
    const auto count = qFromLittleEndian<quint32>(dbf.constData() + 4);
    const auto headerSize = qFromLittleEndian<quint16>(dbf.constData() + 8);
    const auto recordSize = qFromLittleEndian<quint16>(dbf.constData() + 10);
    QCOMPARE(count, quint32(records.size()));
    // A 32-byte header, nine 32-byte field descriptors and one terminating 0x0D byte: 321 in all.
    QCOMPARE(headerSize, quint16(32 + 9 * 32 + 1));
    QCOMPARE(u8(headerSize - 1), 0x0D);

    QStringList names;
    QList<int> readWidths;
    // Each descriptor holds the name in its first 11 bytes, padded with NULs, the type at 11 (C
    // for character), the width at 16 and the decimal count at 17.
    for (int f = 0; f < 9; ++f) {
        const char *field = dbf.constData() + 32 + 32 * f;
        names.append(QString::fromLatin1(field, qstrnlen(field, 11)));
        QCOMPARE(field[11], 'C');
        QCOMPARE(field[17], '\0');
        readWidths.append(uchar(field[16]));
    }
    QCOMPARE(names, QStringList({u"NREC"_s, u"NAME"_s, u"TIP"_s, u"COD"_s, u"ZAVOD"_s, u"EDIZM"_s, u"KOLVO"_s,
                                 u"MASSAED"_s, u"PRIM"_s}));
    QCOMPARE(readWidths, widths);
    // A record is one flag byte plus all the widths; for the widest-value row, 1 + 2 + 14 + 4 + 6
    // × 1 = 27.
    QCOMPARE(int(recordSize), 1 + std::accumulate(widths.begin(), widths.end(), 0));
    // One 0x1A end-of-file byte follows the last record.
    QCOMPARE(dbf.size(), qsizetype(headerSize + count * recordSize + 1));
    QCOMPARE(u8(dbf.size() - 1), 0x1A);

    Rows read;
    for (quint32 r = 0; r < count; ++r) {
        qsizetype at = headerSize + r * recordSize;
        // A space in the flag byte marks a record that is not deleted.
        QCOMPARE(dbf.at(at++), ' ');
        QStringList record;
        for (const int w : widths) {
            // Each field is decoded from 1251 and trimmed of its padding spaces.
            record.append(Cp1251::decode(dbf.mid(at, w)).trimmed());
            at += w;
        }
        read.append(record);
    }
    QCOMPARE(read, records);
}

// Entries in the order added, each read back whole by unzip and by our
// reader; a part that compresses is deflated, a stored one is not.
void TstTableExport::zipArchive()
{
    const QByteArray xml = u"<a>Спецификация</a>"_s.toUtf8().repeated(200);
    // A fixed timestamp, so the DOS date and time fields can be checked exactly.
    ZipWriter zip(QDateTime(QDate(2026, 12, 12), QTime(19, 30, 10)));
    // first.txt is forced to Stored; the other two take the writer's default method, which must
    // deflate text.xml.
    zip.add(u"first.txt"_s, "plain", ZipWriter::Method::Stored);
    zip.add(u"dir/empty"_s, {});
    zip.add(u"dir/text.xml"_s, xml);
    const QByteArray archive = zip.finish();
    QStringList names;
    QCOMPARE(unzipTest(archive, &names), 0);
    const QStringList added{u"first.txt"_s, u"dir/empty"_s, u"dir/text.xml"_s};
    QCOMPARE(names, added);
    QCOMPARE(unzipMember(archive, u"dir/text.xml"_s), xml);
    // Two hundred copies of one short element compress well, so deflating must bring the whole
    // archive below a tenth of the XML's size.
    QVERIFY2(archive.size() < xml.size() / 10, "the XML part is deflated");
    // DOS date and time of the first local header.
    QCOMPARE(qFromLittleEndian<quint16>(archive.constData() + 10), quint16((19 << 11) | (30 << 5) | 5));
    // DOS date is (year − 1980) << 9, month << 5, day, and 2026 − 1980 = 46.
    QCOMPARE(qFromLittleEndian<quint16>(archive.constData() + 12), quint16((46 << 9) | (12 << 5) | 12));

    // The program's own reader must list the same names in the same order and return each member
    // whole, the empty one as an empty array.
    const ZipReader reader(archive, u"a.zip"_s);
    QCOMPARE(reader.names(), added);
    QCOMPARE(reader.read(u"first.txt"_s), QByteArray("plain"));
    QCOMPARE(reader.read(u"dir/empty"_s), QByteArray());
    QCOMPARE(reader.read(u"dir/text.xml"_s), xml);
}

void TstTableExport::numbersStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    // Whole and decimal numbers written with a comma count as numbers; a full stop, a leading + or
    // zero, negative zero, stray spaces, a lone comma, digit groups, an exponent, 16 digits and
    // empty text stay text.
    const QList<std::pair<QString, bool>> values{
        {u"12"_s, true},     {u"12,5"_s, true},       {u"12,50"_s, true},   {u"0,5"_s, true},
        {u"-3"_s, true},     {u"0"_s, true},          {u"123456789012345"_s, true},
        {u"0,000000000000001"_s, true},               {u"007"_s, false},    {u"1-2"_s, false},
        {u"12.5"_s, false},  {u"+5"_s, false},        {u"-0"_s, false},     {u"-0,00"_s, false},
        {u" 12"_s, false},   {u"12,"_s, false},       {u",5"_s, false},     {u"1 000"_s, false},
        {u"1e3"_s, false},   {u"1234567890123456"_s, false},                {u"Ду15"_s, false},
        {QString(), false},
    };
    for (const char *format : {"xlsx", "ods", "xml"})
        for (const auto &[text, number] : values)
            QTest::addRow("%s \"%s\"", format, qPrintable(text)) << QString::fromLatin1(format) << text << number;
}

// A line's whole or decimal number in the locale is stored as a number that
// shows the same text, so a spreadsheet sums it; anything else stays text.
void TstTableExport::numbersStored()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(bool, number);
    // The value goes into the seventh column, Количество, of the first line, which is cell G2
    // below the header.
    const QByteArray bytes = exportAs(format, captions(), {{u"1"_s, u"Кран"_s, {}, {}, {}, u"шт."_s, text}});
    QString type;
    if (format == u"xlsx") {
        QXmlStreamReader xml(unzipMember(bytes, u"xl/worksheets/sheet1.xml"_s));
        while (!xml.atEnd() && type.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"c" && xml.attributes().value(u"r"_s) == u"G2") {
                const QString t = xml.attributes().value(u"t"_s).toString();
                // A t attribute is taken as the type exactly as written; without one, a v child
                // makes the cell a number, and no v means it is empty.
                type = !t.isEmpty() ? t : xml.readNextStartElement() && xml.name() == u"v" ? u"number"_s : u"empty"_s;
            }
        }
    } else {
        const bool ods = format == u"ods";
        QXmlStreamReader xml(ods ? unzipMember(bytes, u"content.xml"_s) : bytes);
        int row = 0, cell = 0;
        while (!xml.atEnd() && type.isEmpty()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == (ods ? u"table-row" : u"Row")) {
                ++row;
                cell = 0;
            } else if (xml.name() == (ods ? u"table-cell" : u"Cell") && row == 2 && ++cell == 7) {
                if (ods)
                    type = xml.attributes().value(u"office:value-type"_s).toString();
                else if (xml.readNextStartElement())
                    type = xml.attributes().value(u"ss:Type"_s).toString();
                if (type.isEmpty())
                    type = u"empty"_s;
            }
        }
    }
    // The name each format uses for a numeric cell.
    const QString numberType = format == u"xlsx" ? u"number"_s : format == u"ods" ? u"float"_s : u"Number"_s;
    QCOMPARE(type == numberType, number);
    // Whatever the type, the text reads back unchanged, so 12,50 keeps its trailing zero.
    QCOMPARE(readBack(format, bytes).value(1).value(6), text);
}

void TstTableExport::fromPreparedSheets_data()
{
    // The same format rows as readsBack.
    readsBack_data();
}

// Two sheets, a corrected cell on the second: every row in sheet order, the
// correction instead of the line's text, the header without its empty lines.
void TstTableExport::fromPreparedSheets()
{
    QFETCH(QString, format);
    Rows lines;
    // Nineteen lines whose Name holds a line feed, a separator and quotes, and whose Tip holds
    // markup.
    for (int i = 1; i <= 19; ++i)
        lines.append({QString::number(i), u"Воздуховод\n%1; \"круглый\""_s.arg(i), u"Тип <%1>"_s.arg(i), {},
                      u"Завод"_s, u"м"_s, QString::number(i * 2), {}, {}});
    Print::PreparedSheets sheets = Print::PreparedSheets::prepare(lines, Print::Variables{});
    // The sheet layout puts these 19 lines on two sheets.
    QCOMPARE(sheets.count(), 2);
    const Print::Sheet &second = sheets.sheet(1);
    int corrected = -1;
    // Looks for the cell in the Примечания column, index 8, of the second sheet's first row.
    for (int i = 0; i < second.cells.size(); ++i)
        if (second.cells[i].area == Print::Area::Row && second.cells[i].row == 0 && second.cells[i].column == 8)
            corrected = i;
    QVERIFY(corrected >= 0);
    sheets.setCellText(1, corrected, u"исправлено"_s);
    // The test expects the second sheet's first row to be the nineteenth line, so the same
    // corrected text replaces lines[18][8].
    lines[18][8] = u"исправлено"_s;

    QCOMPARE(readBack(format, exportAs(format, sheets)), unicodeTable(captions(), lines));

    // With no lines, the export still holds the header.
    const auto empty = Print::PreparedSheets::prepare({}, Print::Variables{});
    QCOMPARE(readBack(format, exportAs(format, empty)), unicodeTable(captions(), {}));
}

QTEST_GUILESS_MAIN(TstTableExport)
#include "tst_tableexport.moc"
