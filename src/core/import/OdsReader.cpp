#include "OdsReader.h"

#include "core/common/ZipReader.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

using SheetImport::NotASheet;
using SheetImport::Refused;

namespace OdsReader {

namespace {

const QString TableNs = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0"_s;
const QString TextNs = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"_s;
const QString OfficeNs = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0"_s;
const QString Content = u"content.xml"_s;

// Deeper nesting than any office suite writes is skipped, not followed.
constexpr int MaxDepth = 16;

[[noreturn]] void xmlFailed(const QXmlStreamReader &xml)
{
    throw NotASheet{u"часть «%1» не читается как XML (%2, строка %3)"_s.arg(Content, xml.errorString())
                        .arg(xml.lineNumber())};
}

bool is(const QXmlStreamReader &xml, const QString &ns, QStringView name)
{
    return xml.name() == name && xml.namespaceUri() == ns;
}

qint64 repeatCount(const QXmlStreamReader &xml, const QString &attribute, qint64 most)
{
    bool ok = false;
    const qint64 n = xml.attributes().value(TableNs, attribute).toLongLong(&ok);
    return ok && n > 1 ? std::min(n, most) : 1;
}

// A paragraph's text as an office suite shows it: runs of white space in the
// markup are one space, none at the ends; <text:s/>, tabs and line breaks
// are spelled out.
class Paragraph
{
public:
    QString read(QXmlStreamReader &xml)
    {
        readInto(xml, 0);
        if (m_collapsed && m_text.endsWith(u' '))
            m_text.chop(1);
        return m_text;
    }

private:
    void readInto(QXmlStreamReader &xml, int depth)
    {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement())
                return;
            if (xml.isCharacters()) {
                for (const QChar c : xml.text()) {
                    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                        if (!m_text.isEmpty() && !m_collapsed)
                            m_text += u' ';
                        m_collapsed = !m_text.isEmpty();
                    } else {
                        m_text += c;
                        m_collapsed = false;
                    }
                }
                continue;
            }
            if (!xml.isStartElement())
                continue;
            m_collapsed = false;
            if (is(xml, TextNs, u"s")) {
                bool ok = false;
                const int n = xml.attributes().value(TextNs, u"c"_s).toInt(&ok);
                m_text += QString(ok && n > 1 ? std::min(n, 1000) : 1, u' ');
                xml.skipCurrentElement();
            } else if (is(xml, TextNs, u"tab")) {
                m_text += u'\t';
                xml.skipCurrentElement();
            } else if (is(xml, TextNs, u"line-break")) {
                m_text += u'\n';
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && !is(xml, TextNs, u"note") && depth < MaxDepth) {
                readInto(xml, depth + 1); // spans, links, fields
            } else {
                xml.skipCurrentElement(); // notes, comments, frames
            }
        }
    }

    QString m_text;
    bool m_collapsed = false;
};

// The decimals a number shows: the digits after its last separator, when the
// shown digits are the value's with that many decimals ("12,50", "1 234,5");
// -1 when the text is not the plain number ("1,5E+03", "1,234" for 1234).
int shownDecimals(const QString &shown, double value)
{
    QString digits;
    qsizetype separator = -1;
    for (const QChar c : shown) {
        if (c.isDigit())
            digits += c;
        else if (c == u'.' || c == u',')
            separator = digits.size();
        else if (c != u'-' && c != u' ' && c != QChar(0xA0) && c != QChar(0x202F) && c != u'\'')
            return -1;
    }
    if (digits.isEmpty())
        return -1;
    const int decimals = separator < 0 ? 0 : int(digits.size() - separator);
    QString expected = SheetImport::numberText(value, decimals, decimals, u'.');
    expected.remove(u'-');
    expected.remove(u'.');
    return expected == digits ? decimals : -1;
}

class Sheet
{
public:
    explicit Sheet(QChar point) : m_point(point) {}

    void read(QXmlStreamReader &xml, SheetImport::Rows &rows, int depth = 0)
    {
        // rows sit in the table, its header rows and its groups
        while (xml.readNextStartElement()) {
            if (is(xml, TableNs, u"table-row"))
                readRow(xml, rows);
            else if (depth < MaxDepth
                     && (is(xml, TableNs, u"table-row-group") || is(xml, TableNs, u"table-header-rows")
                         || is(xml, TableNs, u"table-rows")))
                read(xml, rows, depth + 1);
            else
                xml.skipCurrentElement();
        }
    }

private:
    void readRow(QXmlStreamReader &xml, SheetImport::Rows &rows)
    {
        const qint64 repeat = repeatCount(xml, u"number-rows-repeated"_s, SheetImport::MaxRows + 1);
        rows.startRow(m_row);
        qint64 column = 0;
        while (xml.readNextStartElement()) {
            const bool covered = is(xml, TableNs, u"covered-table-cell");
            if (!covered && !is(xml, TableNs, u"table-cell")) {
                xml.skipCurrentElement();
                continue;
            }
            const qint64 count = repeatCount(xml, u"number-columns-repeated"_s, SheetImport::MaxColumns + 1);
            if (covered)
                xml.skipCurrentElement(); // a merged range shows its text in its first cell
            else
                rows.cell(column, cellText(xml), count);
            column += count;
        }
        rows.endRow(repeat);
        m_row += repeat;
    }

    QString cellText(QXmlStreamReader &xml)
    {
        const QXmlStreamAttributes a = xml.attributes();
        const auto type = a.value(OfficeNs, u"value-type"_s);
        QStringList paragraphs;
        while (xml.readNextStartElement()) {
            if (is(xml, TextNs, u"p") || is(xml, TextNs, u"h"))
                paragraphs.append(Paragraph().read(xml));
            else
                xml.skipCurrentElement(); // comments, pictures
        }
        const QString shown = paragraphs.join(u'\n');
        if (type == u"float") {
            bool ok = false;
            const double value = a.value(OfficeNs, u"value"_s).toDouble(&ok);
            if (ok) {
                const int decimals = shownDecimals(shown, value);
                return SheetImport::numberText(value, std::max(decimals, 0), decimals, m_point);
            }
        }
        if (shown.isEmpty() && type == u"string")
            return a.value(OfficeNs, u"string-value"_s).toString();
        return shown;
    }

    QChar m_point;
    qint64 m_row = 0;
};

} // namespace

void read(const ZipReader &zip, const QString &sheet, QChar decimalPoint, SheetImport::Source &source,
          SheetImport::Rows &rows)
{
    // a password-protected document encrypts its parts under a plain archive
    const QString manifest = u"META-INF/manifest.xml"_s;
    if (zip.contains(manifest) && zip.read(manifest).contains("encryption-data"))
        throw Refused{u"он зашифрован паролем; сохраните его без пароля"_s};

    QXmlStreamReader xml(zip.read(Content));
    QStringList names;
    bool found = false;
    while (!xml.atEnd() && !found) {
        xml.readNext();
        if (!xml.isStartElement() || !is(xml, TableNs, u"table"))
            continue;
        const QString name = xml.attributes().value(TableNs, u"name"_s).toString();
        names.append(u"«%1»"_s.arg(name));
        if (sheet.isEmpty() || name == sheet) {
            found = true;
            source.sheet = name;
            Sheet(decimalPoint).read(xml, rows);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        xmlFailed(xml);
    if (found)
        return;
    if (names.isEmpty())
        throw NotASheet{u"в нём нет ни одного листа"_s};
    throw Refused{u"в нём нет листа «%1»; в нём листы %2"_s.arg(sheet, names.join(u", "_s))};
}

} // namespace OdsReader
