/*
 * Writes the print table, a header row and data rows of texts, in nine formats, each returned as
 * bytes: CSV, padded plain text, HTML, Excel XML spreadsheet, RTF, ODF text and spreadsheet, dBase
 * and XLSX. Every row is first cut or padded to Columns cells by nine, often through table, which
 * puts the header first. The spreadsheet formats share CellLook, numberIn and numberFormat, so a
 * text that reads as a plain number becomes a numeric cell with a matching decimal format. The two
 * ODF formats share the namespaces, column styles, paragraph spelling and zip package. The Print
 * functions at the end feed each format the prepared sheets' header and row texts.
 */
#include "TableExport.h"

#include "PrintSheets.h"
#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/common/ZipWriter.h"
#include "core/data/Cp1251.h"
#include "core/data/Csv.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

#include <xlsxwriter.h>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace Print::TableExport {

namespace {

// The printed columns' widths, mm.
constexpr std::array<double, Columns> ColumnMm = {19.5, 130, 60, 35, 45, 20, 20, 25, 35};

// The sheet or table name in the spreadsheet formats, the ODT table and the HTML title.
const QString SheetName = u"Спецификация"_s;

// dBase field names, one per column in order; each is copied into the first bytes of its 32-byte
// field descriptor.
constexpr std::array<const char *, Columns> DbfFields = {"NREC",  "NAME",  "TIP",     "COD", "ZAVOD",
                                                         "EDIZM", "KOLVO", "MASSAED", "PRIM"};
// A dBase character field holds at most 254 bytes; longer values are cut there.
constexpr int DbfMaxWidth = 254;

// Cuts a row to Columns texts or pads it with empty ones: with nine columns, a row of 3 texts
// gains 6 empty ones and a row of 12 loses its last 3.
QStringList nine(const QStringList &texts)
{
    QStringList out = texts.mid(0, Columns);
    while (out.size() < Columns)
        out.append(QString());
    return out;
}

// Header first, then each row, all made Columns wide.
QList<QStringList> table(const QStringList &header, const QList<QStringList> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size() + 1);
    out.append(nine(header));
    for (const QStringList &row : rows)
        out.append(nine(row));
    return out;
}

// CRLF must be replaced before a lone CR, or it would turn into two breaks.
QString unifyBreaks(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

// Counts Unicode characters by skipping each low surrogate, so a surrogate pair counts once; text
// uses it to pad columns evenly.
qsizetype codePoints(QStringView text)
{
    qsizetype n = 0;
    for (const QChar ch : text)
        n += ch.isLowSurrogate() ? 0 : 1;
    return n;
}

// Characters an XML 1.0 document cannot hold: the C0 controls but tab and
// line feed, unpaired surrogates and the two non-characters U+FFFE/U+FFFF.
bool xmlAllowed(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\n';
    // A high surrogate passes only with a low one right after it, a low one only with a high one
    // right before, so pairs stay whole and strays are dropped.
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i > 0 && text[i - 1].isHighSurrogate();
    return c != 0xFFFE && c != 0xFFFF;
}

// Escaped for element text and attribute values alike; line breaks are
// handed to `lineBreak`'s text.
QString xmlEscaped(const QString &raw, const QString &lineBreak)
{
    // Breaks are unified first so no CR reaches the output; disallowed characters are dropped, not
    // replaced.
    const QString text = unifyBreaks(raw);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!xmlAllowed(text, i))
            continue;
        const QChar ch = text[i];
        switch (ch.unicode()) {
        case u'&': out += u"&amp;"_s; break;
        case u'<': out += u"&lt;"_s; break;
        case u'>': out += u"&gt;"_s; break;
        case u'"': out += u"&quot;"_s; break;
        // The apostrophe is escaped as well, so the result also fits single-quoted attributes.
        case u'\'': out += u"&#39;"_s; break;
        case u'\n': out += lineBreak; break;
        default: out += ch;
        }
    }
    return out;
}

// Millimetres with two decimals: 19.5 gives "19.50mm".
QString mm(double value)
{
    return QString::number(value, 'f', 2) + u"mm"_s;
}

// ---------------------------------------------------------------- spreadsheet cells

// The one look of a spreadsheet's cells, whichever format carries it: the
// printed form's font, a thin black border round every cell, the text
// centred both ways and wrapped.
struct CellLook
{
    bool bold;
    double points;
};
// Header cells are 9.75 pt bold, line cells 8.25 pt regular.
constexpr CellLook HeadLook{true, 9.75};
constexpr CellLook LineLook{false, 8.25};
const QString SheetFont = u"Arial"_s;

// Decimals a number format can show; more would pass what a double keeps.
constexpr int MaxDecimals = 15;

// A line's text that a spreadsheet stores as a number and shows unchanged:
// an optional minus, a whole part without leading zeros, the locale's
// decimal separator and its decimals (a format shows them all, "12,50"
// included), at most 15 significant digits. "007", "1-2", "+5", "-0",
// "1 000" and longer runs of digits stay texts.
struct Number
{
    QString plain; // with a full stop, as the files write numbers
    double value = 0;
    // Decimals to show, 0 to MaxDecimals; they choose the number format and its style.
    int decimals = 0;
};

// Scans an optional minus, the whole digits and, if anything follows, exactly the separator and at
// least one digit to the end. With a comma: "12,50" gives plain 12.50, value 12.5, 2 decimals;
// "12," and "1,2,3" fail; "0" and "-0,5" pass, while "-0" and "-0,00" fail.
std::optional<Number> numberIn(const QString &text, QChar point)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = text.size();
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype whole = i;
    while (i < n && digit(text[i]))
        ++i;
    // No whole digits, or a leading zero before more whole digits, keeps it a text.
    if (i == whole || (i - whole > 1 && text[whole] == u'0'))
        return std::nullopt;
    const qsizetype wholeEnd = i;
    int decimals = 0;
    if (i < n) {
        if (text[i] != point)
            return std::nullopt;
        // Decimals are counted up to the first non-digit; anything left after them fails.
        while (++i < n && digit(text[i]))
            ++decimals;
        if (decimals == 0 || i < n || decimals > MaxDecimals)
            return std::nullopt;
    }
    // Significant digits are the whole and decimal digits without leading zeros: "0,0012" has the
    // 2 digits 12.
    QString digits = text.mid(whole, wholeEnd - whole) + text.right(decimals);
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    // More than 15 significant digits would not survive a double; a minus before nothing but zeros
    // stays a text.
    if (digits.size() - lead > 15 || (whole == 1 && lead == digits.size()))
        return std::nullopt;
    Number out;
    out.plain = text;
    // Only the separator is swapped, so plain keeps every digit as typed.
    if (decimals > 0)
        out.plain[wholeEnd] = u'.';
    out.value = out.plain.toDouble();
    out.decimals = decimals;
    return out;
}

// The current locale's separator, or a full stop if it is empty.
QChar decimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

// The number format that shows `decimals` decimals, "0" or "0.00".
QString numberFormat(int decimals)
{
    return decimals == 0 ? u"0"_s : u"0."_s + QString(decimals, u'0');
}

// ---------------------------------------------------------------- ODF

const QString OdfNamespaces =
    u" xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " office:version=\"1.2\""_s;

// One <text:p> per line. ODF readers collapse runs of spaces and drop
// them at a paragraph's ends, so all but a single inner space are spelled
// out as <text:s/>.
QString odfParagraphs(const QString &raw)
{
    // Each LF starts a new paragraph; an empty line gives an empty <text:p/>.
    const QStringList lines = unifyBreaks(raw).split(u'\n');
    QString out;
    for (const QString &line : lines) {
        // No break text is needed, as the line holds no LF after the split.
        const QString escaped = xmlEscaped(line, QString());
        QString p;
        qsizetype spaces = 0;
        // Writes the pending run of spaces: inside a line the first stays a real space and the
        // rest are coded, at either end all are coded. Example: "a   b" gives a, one space and
        // <text:s text:c="2"/>; two leading spaces give <text:s text:c="2"/>.
        auto flush = [&](bool atEnd) {
            if (spaces == 0)
                return;
            qsizetype coded = spaces;
            if (!p.isEmpty() && !atEnd) {
                p += u' ';
                --coded;
            }
            if (coded == 1)
                p += u"<text:s/>"_s;
            else if (coded > 1)
                p += u"<text:s text:c=\"%1\"/>"_s.arg(coded);
            spaces = 0;
        };
        for (const QChar ch : escaped) {
            if (ch == u' ') {
                ++spaces;
                continue;
            }
            flush(false);
            // Tabs become <text:tab/>; escaped entities pass through one character at a time.
            p += ch == u'\t' ? u"<text:tab/>"_s : QString(ch);
        }
        flush(true);
        out += p.isEmpty() ? u"<text:p/>"_s : u"<text:p>"_s + p + u"</text:p>"_s;
    }
    return out;
}

// One column style per column, named co1 onward, with its printed width.
QString odfColumnStyles()
{
    QString out;
    for (int c = 0; c < Columns; ++c)
        out += u"<style:style style:name=\"co%1\" style:family=\"table-column\">"
               "<style:table-column-properties style:column-width=\"%2\"/></style:style>"_s.arg(c + 1).arg(
                   mm(ColumnMm[c]));
    return out;
}

// One table column per column, referring to the style of the same number.
QString odfColumns()
{
    QString out;
    for (int c = 0; c < Columns; ++c)
        out += u"<table:table-column table:style-name=\"co%1\"/>"_s.arg(c + 1);
    return out;
}

// Both documents print on the form's paper: A3 landscape, 5 mm margins.
QByteArray odfStyles()
{
    // The default paragraph font is Arial 8.25 pt; page layout pm1 is tied to the Standard master
    // page.
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles"_s + OdfNamespaces
            + u"><office:styles><style:default-style style:family=\"paragraph\">"
              "<style:text-properties fo:font-family=\"Arial\" fo:font-size=\"8.25pt\"/></style:default-style>"
              "</office:styles><office:automatic-styles><style:page-layout style:name=\"pm1\">"
              "<style:page-layout-properties fo:page-width=\"420mm\" fo:page-height=\"297mm\""
              " style:print-orientation=\"landscape\" fo:margin-top=\"5mm\" fo:margin-bottom=\"5mm\""
              " fo:margin-left=\"5mm\" fo:margin-right=\"5mm\"/></style:page-layout></office:automatic-styles>"
              "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
              "</office:master-styles></office:document-styles>\n"_s)
        .toUtf8();
}

// Packs an ODF document: the mimetype entry first and stored uncompressed, as ODF readers expect,
// then a manifest naming the media type, the content and the styles.
QByteArray odfPackage(const QString &mediaType, const QString &content)
{
    const QString manifest =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
        " manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"%1\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n"_s.arg(mediaType);
    ZipWriter zip;
    zip.add(u"mimetype"_s, mediaType.toUtf8(), ZipWriter::Method::Stored);
    zip.add(u"META-INF/manifest.xml"_s, manifest.toUtf8());
    zip.add(u"content.xml"_s, content.toUtf8());
    zip.add(u"styles.xml"_s, odfStyles());
    return zip.finish();
}

// ---------------------------------------------------------------- RTF

int twips(double millimetres)
{
    // 1440 twips per inch: 5 mm gives 283 and 19.5 mm gives 1106.
    return qRound(millimetres * 1440.0 / 25.4);
}

// RTF is 7-bit: everything past ASCII goes as \uN? with N the signed UTF-16 unit.
QByteArray rtfEscaped(const QString &raw)
{
    const QString text = unifyBreaks(raw);
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            // Other control characters are dropped.
            continue;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
    return out;
}

// One table row: the row definition with each cell's right edge, then one paragraph per cell.
// cells must hold Columns texts to match the \cellx count.
QByteArray rtfRow(const QStringList &cells, bool header)
{
    // \trhdr repeats the header row at the top of each page; \trgaph57 sets half the gap between
    // cells, in twips.
    QByteArray out = header ? "\\trowd\\trhdr\\trgaph57\\trleft0" : "\\trowd\\trgaph57\\trleft0";
    double right = 0;
    for (int c = 0; c < Columns; ++c) {
        // Right edges accumulate: the first column ends at twips(19.5) = 1106, the second at
        // twips(149.5) = 8476.
        right += ColumnMm[c];
        out += "\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
               "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
            + QByteArray::number(twips(right));
    }
    out += '\n';
    for (const QString &cell : cells)
        out += (header ? "\\pard\\intbl\\qc\\f0\\fs20 " : "\\pard\\intbl\\qc\\f0\\fs17 ") + rtfEscaped(cell)
            + "\\cell\n";
    out += "\\row\n";
    return out;
}

// ---------------------------------------------------------------- XLSX

// Excel measures a column in widths of the default font's digit, 7 px at
// 96 dpi, plus 5 px of padding.
double excelWidth(double millimetres)
{
    // Example: 19.5 mm is 73.7 px; less 5 gives 68.7, over 7 about 9.81 digit widths.
    return (millimetres / 25.4 * 96.0 - 5.0) / 7.0;
}

} // namespace

// Semicolon-separated with CRLF line ends, each value through Csv::field and the whole text
// through Cp1251::encode; the header comes first.
QByteArray csv(const QStringList &header, const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &line : table(header, rows)) {
        QStringList fields;
        for (const QString &value : line)
            fields.append(Csv::field(value));
        out += fields.join(u';') + u"\r\n"_s;
    }
    return Cp1251::encode(out);
}

// Pads every column to its longest value in code points, joins columns with one space and strips
// trailing spaces; breaks and tabs become spaces so each row stays one line. Example: widths 3 and
// 5 turn "a", "bc" into "a   bc".
QByteArray text(const QStringList &header, const QList<QStringList> &rows)
{
    QList<QStringList> lines = table(header, rows);
    std::array<qsizetype, Columns> widths{};
    for (QStringList &line : lines) {
        for (int c = 0; c < Columns; ++c) {
            QString &value = line[c];
            value = unifyBreaks(value);
            value.replace(u'\n', u' ');
            value.replace(u'\t', u' ');
            widths[c] = std::max(widths[c], codePoints(value));
        }
    }
    QString out;
    for (const QStringList &line : lines) {
        QString printed;
        bool first = true;
        for (int c = 0; c < Columns; ++c) {
            if (widths[c] == 0)
                continue; // a column empty throughout takes no room
            if (!first)
                printed += u' ';
            first = false;
            printed += line[c] + QString(widths[c] - codePoints(line[c]), u' ');
        }
        while (printed.endsWith(u' '))
            printed.chop(1);
        // A row whose shown values are all empty leaves no line.
        if (!printed.isEmpty())
            out += printed + u'\n';
    }
    return out.toUtf8();
}

// Void elements are closed with "/>", so the document is well-formed XML as well.
QByteArray html(const QStringList &header, const QList<QStringList> &rows)
{
    const QString br = u"<br/>"_s;
    // Cells are centred and keep their spaces and breaks (pre-wrap), each break written as <br/>;
    // header cells are larger but not bold.
    QString out = u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                  "<style>\n"
                  "table { border-collapse: collapse; font-family: Arial, sans-serif; font-size: 8.25pt; }\n"
                  "th, td { border: 1px solid #000; padding: 0.5mm; text-align: center; vertical-align: middle;"
                  " white-space: pre-wrap; }\n"
                  "th { font-size: 9.75pt; font-weight: normal; }\n"
                  "</style>\n</head>\n<body>\n<table>\n<colgroup>"_s.arg(SheetName);
    for (int c = 0; c < Columns; ++c)
        out += u"<col style=\"width: %1\"/>"_s.arg(mm(ColumnMm[c]));
    out += u"</colgroup>\n<thead>\n<tr>"_s;
    // Header and rows are widened here with nine rather than through table, since they go to
    // separate sections.
    for (const QString &caption : nine(header))
        out += u"<th>"_s + xmlEscaped(caption, br) + u"</th>"_s;
    out += u"</tr>\n</thead>\n<tbody>\n"_s;
    for (const QStringList &row : rows) {
        out += u"<tr>"_s;
        for (const QString &value : nine(row))
            out += u"<td>"_s + xmlEscaped(value, br) + u"</td>"_s;
        out += u"</tr>\n"_s;
    }
    out += u"</tbody>\n</table>\n</body>\n</html>\n"_s;
    return out.toUtf8();
}

QByteArray spreadsheetXml(const QStringList &header, const QList<QStringList> &rows)
{
    // Breaks inside String data are written as the character reference &#10;.
    const QString lf = u"&#10;"_s;
    const QChar point = decimalPoint();
    const auto style = [](const QString &id, const CellLook &look, const QString &format) {
        QString out = u"  <Style ss:ID=\"%1\"><Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\""
                      " ss:WrapText=\"1\"/><Borders>"_s.arg(id);
        for (const char16_t *side : {u"Left", u"Top", u"Right", u"Bottom"})
            out += u"<Border ss:Position=\"%1\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>"_s.arg(
                QStringView(side));
        out += u"</Borders><Font ss:FontName=\"%1\" ss:Size=\"%2\"%3/>"_s.arg(
            SheetFont, QString::number(look.points), look.bold ? u" ss:Bold=\"1\""_s : QString());
        if (!format.isEmpty())
            out += u"<NumberFormat ss:Format=\"%1\"/>"_s.arg(format);
        return out + u"</Style>\n"_s;
    };
    QString cells;
    // Which decimal counts occur; only their n<d> styles are written, so the cells are built first
    // even though the styles come before them in the file.
    std::array<bool, MaxDecimals + 1> used{};
    const QList<QStringList> lines = table(header, rows);
    for (qsizetype r = 0; r < lines.size(); ++r) {
        cells += u"   <Row>"_s;
        for (const QString &value : lines[r]) {
            // The header row is never numeric.
            const std::optional<Number> number = r == 0 ? std::nullopt : numberIn(value, point);
            if (number) {
                used[size_t(number->decimals)] = true;
                cells += u"<Cell ss:StyleID=\"n%1\"><Data ss:Type=\"Number\">%2</Data></Cell>"_s.arg(
                    QString::number(number->decimals), number->plain);
            } else {
                cells += u"<Cell ss:StyleID=\"%1\"><Data ss:Type=\"String\">%2</Data></Cell>"_s.arg(
                    r == 0 ? u"header"_s : u"line"_s, xmlEscaped(value, lf));
            }
        }
        cells += u"</Row>\n"_s;
    }
    QString out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                  "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
                  " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                  " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
                  " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                  " <Styles>\n"_s;
    out += style(u"header"_s, HeadLook, {}) + style(u"line"_s, LineLook, {});
    for (int d = 0; d <= MaxDecimals; ++d)
        if (used[size_t(d)])
            out += style(u"n%1"_s.arg(d), LineLook, numberFormat(d));
    out += u" </Styles>\n <Worksheet ss:Name=\"%1\">\n  <Table>\n"_s.arg(SheetName);
    for (int c = 0; c < Columns; ++c)
        out += u"   <Column ss:Width=\"%1\"/>\n"_s.arg(QString::number(ColumnMm[c] * 72.0 / 25.4, 'f', 2));
    out += cells + u"  </Table>\n </Worksheet>\n</Workbook>\n"_s;
    return out.toUtf8();
}

QByteArray rtf(const QStringList &header, const QList<QStringList> &rows)
{
    // PaperWidth and PaperHeight go through twips, so they are millimetres; the 5 mm margins
    // become 283 twips.
    const int paperWidth = twips(PaperWidth);
    const int paperHeight = twips(PaperHeight);
    const int margin = twips(5);
    // ANSI code page 1251, with Arial as font 0 in the Cyrillic charset 204.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\n{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n";
    out += "\\paperw" + QByteArray::number(paperWidth) + "\\paperh" + QByteArray::number(paperHeight)
        + "\\landscape\\margl" + QByteArray::number(margin) + "\\margr" + QByteArray::number(margin) + "\\margt"
        + QByteArray::number(margin) + "\\margb" + QByteArray::number(margin) + "\n\\sectd\\lndscpsxn\\pgwsxn"
        + QByteArray::number(paperWidth) + "\\pghsxn" + QByteArray::number(paperHeight) + "\n";
    out += rtfRow(nine(header), true);
    for (const QStringList &row : rows)
        out += rtfRow(nine(row), false);
    // A closing empty paragraph ends the table before the final brace.
    out += "\\pard\\par\n}\n";
    return out;
}

QByteArray odt(const QStringList &header, const QList<QStringList> &rows)
{
    // The table is as wide as its columns together, 389.5 mm for the widths above.
    double width = 0;
    for (const double w : ColumnMm)
        width += w;
    QString content =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content"_s + OdfNamespaces
        + u"><office:automatic-styles>"
          "<style:style style:name=\"Table\" style:family=\"table\"><style:table-properties style:width=\"%1\""
          " table:align=\"left\"/></style:style>"_s.arg(mm(width))
        + odfColumnStyles()
        + u"<style:style style:name=\"Cell\" style:family=\"table-cell\"><style:table-cell-properties"
          " fo:border=\"0.26mm solid #000000\" fo:padding=\"0.5mm\" style:vertical-align=\"middle\"/></style:style>"
          "<style:style style:name=\"Head\" style:family=\"paragraph\"><style:paragraph-properties"
          " fo:text-align=\"center\"/><style:text-properties fo:font-size=\"9.75pt\"/></style:style>"
          "<style:style style:name=\"Line\" style:family=\"paragraph\"><style:paragraph-properties"
          " fo:text-align=\"center\"/><style:text-properties fo:font-size=\"8.25pt\"/></style:style>"
          "</office:automatic-styles><office:body><office:text>\n"
          "<table:table table:name=\"%1\" table:style-name=\"Table\">"_s.arg(SheetName)
        + odfColumns() + u"\n"_s;
    auto row = [](const QStringList &cells, const QString &paragraphStyle) {
        QString out = u"<table:table-row>"_s;
        for (const QString &value : cells) {
            QString paragraphs = odfParagraphs(value);
            // Styles every paragraph of the cell; user text is escaped, so only paragraph tags can
            // match "<text:p".
            paragraphs.replace(u"<text:p"_s, u"<text:p text:style-name=\"%1\""_s.arg(paragraphStyle));
            out += u"<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\">"_s + paragraphs
                + u"</table:table-cell>"_s;
        }
        return out + u"</table:table-row>\n"_s;
    };
    // The header row goes into table-header-rows, which repeats it on each page.
    content += u"<table:table-header-rows>"_s + row(nine(header), u"Head"_s) + u"</table:table-header-rows>\n"_s;
    for (const QStringList &r : rows)
        content += row(nine(r), u"Line"_s);
    content += u"</table:table>\n</office:text></office:body></office:document-content>\n"_s;
    return odfPackage(u"application/vnd.oasis.opendocument.text"_s, content);
}

QByteArray ods(const QStringList &header, const QList<QStringList> &rows)
{
    const QChar point = decimalPoint();
    // One table-cell style: wrapped, middle-aligned, thin black border, centred, in the look's
    // font; a data style name ties it to a number format.
    const auto cellStyle = [](const QString &name, const CellLook &look, const QString &dataStyle) {
        return u"<style:style style:name=\"%1\" style:family=\"table-cell\"%2><style:table-cell-properties"
               " fo:wrap-option=\"wrap\" style:vertical-align=\"middle\" fo:border=\"0.26mm solid #000000\"/>"
               "<style:paragraph-properties fo:text-align=\"center\"/><style:text-properties"
               " fo:font-family=\"%3\" fo:font-size=\"%4pt\"%5/></style:style>"_s.arg(
                   name, dataStyle.isEmpty() ? QString() : u" style:data-style-name=\"%1\""_s.arg(dataStyle),
                   SheetFont, QString::number(look.points),
                   look.bold ? u" fo:font-weight=\"bold\""_s : QString());
    };
    QString body;
    std::array<bool, MaxDecimals + 1> used{};
    const QList<QStringList> lines = table(header, rows);
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QString style = r == 0 ? u"Head"_s : u"Line"_s;
        body += u"<table:table-row>"_s;
        for (const QString &value : lines[r]) {
            const std::optional<Number> number = r == 0 ? std::nullopt : numberIn(value, point);
            if (number) {
                used[size_t(number->decimals)] = true;
                // office:value holds the number with a full stop, while the paragraph shows the
                // text as typed.
                body += u"<table:table-cell table:style-name=\"LineN%1\" office:value-type=\"float\""
                        " office:value=\"%2\"><text:p>%3</text:p></table:table-cell>"_s.arg(
                            QString::number(number->decimals), number->plain, value);
            } else if (value.isEmpty()) {
                // An empty cell still gets its style, so its border shows.
                body += u"<table:table-cell table:style-name=\"%1\"/>"_s.arg(style);
            } else {
                body += u"<table:table-cell table:style-name=\"%1\" office:value-type=\"string\">"_s.arg(style)
                    + odfParagraphs(value) + u"</table:table-cell>"_s;
            }
        }
        body += u"</table:table-row>\n"_s;
    }
    QString styles = odfColumnStyles() + cellStyle(u"Head"_s, HeadLook, {}) + cellStyle(u"Line"_s, LineLook, {});
    // For each decimal count used, a number style N<d> and a cell style LineN<d> that shows it.
    for (int d = 0; d <= MaxDecimals; ++d) {
        if (!used[size_t(d)])
            continue;
        styles += u"<number:number-style style:name=\"N%1\"><number:number number:decimal-places=\"%1\""
                  " number:min-decimal-places=\"%1\" number:min-integer-digits=\"1\"/></number:number-style>"_s
                      .arg(d);
        styles += cellStyle(u"LineN%1"_s.arg(d), LineLook, u"N%1"_s.arg(d));
    }
    const QString content = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content"_s
        + OdfNamespaces + u"><office:automatic-styles>"_s + styles
        + u"</office:automatic-styles><office:body><office:spreadsheet>\n"
          "<table:table table:name=\"%1\">"_s.arg(SheetName)
        + odfColumns() + u"\n"_s + body
        + u"</table:table>\n</office:spreadsheet></office:body></office:document-content>\n"_s;
    return odfPackage(u"application/vnd.oasis.opendocument.spreadsheet"_s, content);
}

// Builds a dBase III table with one character field per column, each as wide as its longest
// encoded value: at least 1 byte, at most 254. Only the rows are written; the header texts do not
// appear.
QByteArray dbf(const QList<QStringList> &rows, QDate updated)
{
    QList<std::array<QByteArray, Columns>> records;
    records.reserve(rows.size());
    std::array<int, Columns> widths;
    widths.fill(1);
    for (const QStringList &row : rows) {
        const QStringList cells = nine(row);
        std::array<QByteArray, Columns> record;
        for (int c = 0; c < Columns; ++c) {
            record[c] = Cp1251::encode(cells[c]).left(DbfMaxWidth);
            widths[c] = std::max(widths[c], int(record[c].size()));
        }
        records.append(record);
    }

    // One leading byte per record for the deletion flag, plus the field widths.
    int recordSize = 1;
    for (const int w : widths)
        recordSize += w;
    // A 32-byte file header, one 32-byte descriptor per field and the 0x0D terminator: 321 bytes
    // for nine fields.
    const int headerSize = 32 + 32 * Columns + 1;

    QByteArray out(32, '\0');
    // 0x03 marks a dBase III file without memo; bytes 1 to 3 hold the update date, the year
    // counted from 1900.
    out[0] = 0x03;
    out[1] = char(updated.year() - 1900);
    out[2] = char(updated.month());
    out[3] = char(updated.day());
    // Bytes 4 to 11 are the record count, header size and record size, little-endian.
    qToLittleEndian(quint32(records.size()), out.data() + 4);
    qToLittleEndian(quint16(headerSize), out.data() + 8);
    qToLittleEndian(quint16(recordSize), out.data() + 10);
    out[29] = char(0xC9); // language driver: code page 1251
    for (int c = 0; c < Columns; ++c) {
        QByteArray field(32, '\0');
        const QByteArray name(DbfFields[c]);
        // The name takes the first bytes, type C goes at 11 and the field length at 16.
        field.replace(0, name.size(), name);
        field[11] = 'C';
        field[16] = char(quint8(widths[c]));
        out += field;
    }
    out += '\x0D';
    for (const auto &record : records) {
        // A space marks the record as not deleted; each value is padded with spaces to its field's
        // width.
        out += ' ';
        for (int c = 0; c < Columns; ++c)
            out += record[c] + QByteArray(widths[c] - record[c].size(), ' ');
    }
    // 0x1A ends the file.
    out += '\x1A';
    return out;
}

// Writes the book with libxlsxwriter into a temporary directory, then reads the file back; each
// library or read error is thrown as RanvekoError carrying the reason.
QByteArray xlsx(const QStringList &header, const QList<QStringList> &rows)
{
    auto failed = [](const QString &why) { return RanvekoError(u"Не удалось создать книгу XLSX: %1"_s.arg(why)); };
    QTemporaryDir dir;
    if (!dir.isValid())
        throw failed(dir.errorString());
    const QByteArray path = QFile::encodeName(dir.filePath(u"book.xlsx"_s));
    // path and tmp outlive the workbook; options.tmpdir points into tmp until the workbook is
    // closed.
    QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    options.tmpdir = tmp.data();
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book)
        throw failed(u"out of memory"_s);

    lxw_error error = LXW_NO_ERROR;
    lxw_worksheet *sheet = workbook_add_worksheet(book, SheetName.toUtf8().constData());
    const QByteArray font = SheetFont.toUtf8();
    // Each call adds a new format to the workbook: centred both ways, wrapped, thin border, in the
    // look's font; decimals of -1 leave the number format out.
    const auto format = [&](const CellLook &look, int decimals) {
        lxw_format *f = workbook_add_format(book);
        if (look.bold)
            format_set_bold(f);
        format_set_font_name(f, font.constData());
        format_set_font_size(f, look.points);
        format_set_text_wrap(f);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(f, LXW_BORDER_THIN);
        if (decimals >= 0)
            format_set_num_format(f, numberFormat(decimals).toLatin1().constData());
        return f;
    };
    lxw_format *head = format(HeadLook, -1);
    lxw_format *line = format(LineLook, -1);
    // Number formats are made on first use, one per decimal count, and reused after that.
    std::array<lxw_format *, MaxDecimals + 1> numbers{};
    const QChar point = decimalPoint();
    // A missing sheet counts as an error, so the loops are skipped and the workbook is still
    // closed below.
    if (!sheet)
        error = LXW_ERROR_MEMORY_MALLOC_FAILED;

    for (int c = 0; c < Columns && !error; ++c)
        error = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), excelWidth(ColumnMm[c]), nullptr);
    const QList<QStringList> lines = table(header, rows);
    for (qsizetype r = 0; r < lines.size() && !error; ++r) {
        // A row past the library's last row index stops the writing with an error.
        if (r > LXW_ROW_MAX - 1) {
            error = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        for (int c = 0; c < Columns && !error; ++c) {
            const std::optional<Number> number = r == 0 ? std::nullopt : numberIn(lines[r][c], point);
            if (number) {
                lxw_format *&f = numbers[size_t(number->decimals)];
                if (!f)
                    f = format(LineLook, number->decimals);
                error = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number->value, f);
            } else {
                // Breaks are unified so each one reaches the cell as a single LF.
                error = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                               unifyBreaks(lines[r][c]).toUtf8().constData(), r == 0 ? head : line);
            }
        }
    }
    // Closing frees the workbook, so it runs whatever went wrong before.
    const lxw_error closing = workbook_close(book);
    // The first error wins; a closing error counts only when all before it succeeded.
    if (!error)
        error = closing;
    if (error)
        throw failed(QString::fromUtf8(lxw_strerror(error)));

    // The file is read before dir goes out of scope and removes the directory with it.
    try {
        // Written just now from the sheets; the bound only caps the memory.
        return ReadFile::read(QFile::decodeName(path), qint64(1) << 30);
    } catch (const ReadFile::Error &e) {
        throw failed(e.reason());
    }
}

} // namespace Print::TableExport

namespace Print {

// Each to* function passes the prepared sheets' header and row texts to its format; toDbf passes
// only the rows.
QByteArray toCsv(const PreparedSheets &sheets)
{
    return TableExport::csv(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toText(const PreparedSheets &sheets)
{
    return TableExport::text(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toHtml(const PreparedSheets &sheets)
{
    return TableExport::html(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toSpreadsheetXml(const PreparedSheets &sheets)
{
    return TableExport::spreadsheetXml(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toRtf(const PreparedSheets &sheets)
{
    return TableExport::rtf(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toOdt(const PreparedSheets &sheets)
{
    return TableExport::odt(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toOds(const PreparedSheets &sheets)
{
    return TableExport::ods(sheets.headerTexts(), sheets.rowTexts());
}

QByteArray toDbf(const PreparedSheets &sheets)
{
    return TableExport::dbf(sheets.rowTexts());
}

QByteArray toXlsx(const PreparedSheets &sheets)
{
    return TableExport::xlsx(sheets.headerTexts(), sheets.rowTexts());
}

} // namespace Print
