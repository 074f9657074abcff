#include "XlsxReader.h"

#include "core/common/ZipReader.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::StringLiterals;

using SheetImport::NotASheet;
using SheetImport::Refused;

namespace XlsxReader {

namespace {

[[noreturn]] void xmlFailed(const QString &part, const QXmlStreamReader &xml)
{
    throw NotASheet{u"часть «%1» не читается как XML (%2, строка %3)"_s.arg(part, xml.errorString())
                        .arg(xml.lineNumber())};
}

QString directoryOf(const QString &part)
{
    return part.left(part.lastIndexOf(u'/') + 1);
}

QString resolve(const QString &fromPart, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(directoryOf(fromPart) + target);
}

struct Relation
{
    QString type;
    QString target;
};

// A part's relations by id, targets resolved to part names.
QHash<QString, Relation> relations(const ZipReader &zip, const QString &part)
{
    const QString rels = directoryOf(part) + u"_rels/"_s + part.mid(part.lastIndexOf(u'/') + 1) + u".rels"_s;
    QHash<QString, Relation> out;
    if (!zip.contains(rels))
        return out;
    QXmlStreamReader xml(zip.read(rels));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(u"TargetMode"_s) == u"External")
            continue;
        out.insert(a.value(u"Id"_s).toString(),
                   {a.value(u"Type"_s).toString(), resolve(part, a.value(u"Target"_s).toString())});
    }
    if (xml.hasError())
        xmlFailed(rels, xml);
    return out;
}

// The relation of a type, in either the transitional or the strict namespace.
QString targetOfType(const QHash<QString, Relation> &rels, QStringView type)
{
    for (const Relation &r : rels)
        if (r.type.size() > type.size() && r.type.endsWith(type) && r.type[r.type.size() - type.size() - 1] == u'/')
            return r.target;
    return QString();
}

// "_x000D_" and its kin: characters XML cannot carry, as Office spells them.
QString unescaped(QString text)
{
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).sliced(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                // a surrogate or non-character spelled so stands for nothing a cell shows
                if (!QChar::isSurrogate(code) && code != 0xFFFE && code != 0xFFFF)
                    out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// The text of a string item (<si>, <is>): its <t> and the <t> of its runs;
// phonetic runs are hints, never shown.
QString itemText(QXmlStreamReader &xml, bool inRun = false)
{
    QString out;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            out += unescaped(xml.readElementText());
        else if (xml.name() == u"r" && !inRun)
            out += itemText(xml, true);
        else
            xml.skipCurrentElement();
    }
    return out;
}

QStringList sharedStrings(const ZipReader &zip, const QString &part)
{
    QStringList out;
    if (part.isEmpty() || !zip.contains(part))
        return out;
    QXmlStreamReader xml(zip.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            out.append(itemText(xml));
    }
    if (xml.hasError())
        xmlFailed(part, xml);
    return out;
}

// What a cell's number format makes of its value, as far as the import
// cares: how many decimals, a percentage, a date, a time.
struct Format
{
    enum Kind { Number, Percent, Date, Time, DateTime };
    Kind kind = Number;
    int minDecimals = 0;
    int maxDecimals = -1; // as many as the value needs
    bool seconds = false;
};

QString builtinCode(int id)
{
    switch (id) {
    case 1: return u"0"_s;
    case 2: return u"0.00"_s;
    case 3: return u"#,##0"_s;
    case 4: return u"#,##0.00"_s;
    case 9: return u"0%"_s;
    case 10: return u"0.00%"_s;
    case 14: return u"mm-dd-yy"_s;
    case 15: return u"d-mmm-yy"_s;
    case 16: return u"d-mmm"_s;
    case 17: return u"mmm-yy"_s;
    case 18: return u"h:mm AM/PM"_s;
    case 19: return u"h:mm:ss AM/PM"_s;
    case 20: return u"h:mm"_s;
    case 21: return u"h:mm:ss"_s;
    case 22: return u"m/d/yy h:mm"_s;
    case 37: return u"#,##0 ;(#,##0)"_s;
    case 38: return u"#,##0 ;[Red](#,##0)"_s;
    case 39: return u"#,##0.00;(#,##0.00)"_s;
    case 40: return u"#,##0.00;[Red](#,##0.00)"_s;
    case 45: return u"mm:ss"_s;
    case 46: return u"[h]:mm:ss"_s;
    case 47: return u"mm:ss.0"_s;
    default:
        // the East Asian date formats
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return u"yyyy-mm-dd"_s;
        return QString();
    }
}

Format classify(const QString &code)
{
    // The first section, without quoted text, escaped characters, fills,
    // paddings and bracketed colours or locales; elapsed time ([h]) stays.
    QString plain;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                plain += inside;
            i = end < 0 ? code.size() : end;
        } else {
            plain += c.toLower();
        }
    }
    Format f;
    if (plain.isEmpty() || plain == u"general" || plain == u"@" || plain.contains(u"e+") || plain.contains(u"e-"))
        return f;
    const bool hours = plain.contains(u'h'), seconds = plain.contains(u's');
    const bool date = plain.contains(u'y') || plain.contains(u'd') || (plain.contains(u'm') && !hours && !seconds);
    if (date || hours || seconds) {
        f.kind = date && (hours || seconds) ? Format::DateTime : date ? Format::Date : Format::Time;
        f.seconds = seconds;
        return f;
    }
    if (plain.contains(u'%'))
        f.kind = Format::Percent;
    f.maxDecimals = 0;
    const qsizetype point = plain.indexOf(u'.');
    for (qsizetype i = point + 1; point >= 0 && i < plain.size(); ++i) {
        const QChar c = plain[i];
        if (c == u'0' || c == u'?')
            ++f.minDecimals;
        else if (c != u'#')
            break;
        ++f.maxDecimals;
    }
    return f;
}

struct Styles
{
    QList<Format> cellFormats; // by the cell's style index
};

Styles styles(const ZipReader &zip, const QString &part)
{
    Styles out;
    if (part.isEmpty() || !zip.contains(part))
        return out;
    QHash<int, QString> codes;
    QList<int> xfFormats;
    QXmlStreamReader xml(zip.read(part));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"numFmt") {
            const QXmlStreamAttributes a = xml.attributes();
            codes.insert(a.value(u"numFmtId"_s).toInt(), a.value(u"formatCode"_s).toString());
        } else if (name == u"cellXfs") {
            inCellXfs = true;
        } else if (name == u"xf" && inCellXfs) {
            xfFormats.append(xml.attributes().value(u"numFmtId"_s).toInt());
        }
    }
    if (xml.hasError())
        xmlFailed(part, xml);
    QHash<int, Format> byId;
    for (const int id : xfFormats) {
        if (!byId.contains(id))
            byId.insert(id, classify(codes.contains(id) ? codes.value(id) : builtinCode(id)));
        out.cellFormats.append(byId.value(id));
    }
    return out;
}

// Day 1 is 1 January 1900, and the day after 28 February 1900 is the 29th
// that never was; a 1904 workbook counts from 1 January 1904.
QString dateText(double serial, const Format &f, bool date1904)
{
    if (!(serial >= 0 && serial < 2958466))
        return QString();
    auto days = qint64(std::floor(serial));
    auto seconds = qint64(std::llround((serial - double(days)) * 86400));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QDate day = date1904 ? QDate(1904, 1, 1).addDays(days)
        : days >= 61           ? QDate(1899, 12, 30).addDays(days)
                               : QDate(1899, 12, 31).addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QString clock = time.toString(f.seconds ? u"hh:mm:ss"_s : u"hh:mm"_s);
    switch (f.kind) {
    case Format::Date: return day.toString(u"dd.MM.yyyy"_s);
    case Format::Time: return clock;
    default: return day.toString(u"dd.MM.yyyy"_s) + u' ' + clock;
    }
}

// The column of a reference such as "AB12", 0-based; past MaxColumns it
// stops counting. -1 when there is none.
qint64 columnOf(QStringView ref)
{
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z'; ++i)
        column = std::min(column * 26 + (ref[i].unicode() - u'A' + 1), SheetImport::MaxColumns + 1);
    return i == 0 ? -1 : column - 1;
}

class Sheet
{
public:
    Sheet(const QStringList &strings, const Styles &styles, bool date1904, QChar point)
        : m_strings(strings), m_styles(styles), m_date1904(date1904), m_point(point)
    {
    }

    void read(QXmlStreamReader &xml, SheetImport::Rows &rows, const QString &part)
    {
        qint64 next = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"row")
                continue;
            bool ok = false;
            const qint64 r = xml.attributes().value(u"r"_s).toLongLong(&ok);
            const qint64 index = ok && r > 0 ? r - 1 : next;
            rows.startRow(index);
            readRow(xml, rows, part);
            rows.endRow();
            next = index + 1;
        }
        if (xml.hasError())
            xmlFailed(part, xml);
    }

private:
    void readRow(QXmlStreamReader &xml, SheetImport::Rows &rows, const QString &part)
    {
        qint64 column = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            if (const qint64 at = columnOf(a.value(u"r"_s)); at >= 0)
                column = at;
            const QStringView type = a.value(u"t"_s);
            const int style = a.value(u"s"_s).toInt();
            QString value;
            QString inlineText;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.name() == u"is")
                    inlineText = itemText(xml);
                else
                    xml.skipCurrentElement();
            }
            rows.cell(column, shown(type, style, value, inlineText, part));
            ++column;
        }
    }

    QString shown(QStringView type, int style, const QString &value, const QString &inlineText,
                  const QString &part) const
    {
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                throw NotASheet{u"в части «%1» ссылка на общую строку %2, которой нет"_s.arg(part, value)};
            return m_strings[index];
        }
        if (type == u"inlineStr")
            return inlineText;
        if (type == u"str" || type == u"e")
            return unescaped(value);
        if (type == u"b")
            return value.isEmpty() ? QString() : value == u"0" ? u"ЛОЖЬ"_s : u"ИСТИНА"_s;
        if (type == u"d") {
            const QDateTime at = QDateTime::fromString(value, Qt::ISODate);
            if (!at.isValid())
                return value;
            return at.time() == QTime(0, 0) ? at.date().toString(u"dd.MM.yyyy"_s)
                                            : at.toString(u"dd.MM.yyyy hh:mm"_s);
        }
        if (value.isEmpty())
            return QString();
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        const Format f = style >= 0 && style < m_styles.cellFormats.size() ? m_styles.cellFormats[style] : Format{};
        switch (f.kind) {
        case Format::Number:
            return SheetImport::numberText(number, f.minDecimals, f.maxDecimals, m_point);
        case Format::Percent:
            return SheetImport::numberText(number * 100, f.minDecimals, f.maxDecimals, m_point) + u'%';
        default: {
            const QString date = dateText(number, f, m_date1904);
            return date.isEmpty() ? SheetImport::numberText(number, 0, -1, m_point) : date;
        }
        }
    }

    const QStringList &m_strings;
    const Styles &m_styles;
    bool m_date1904;
    QChar m_point;
};

} // namespace

void read(const ZipReader &zip, const QString &sheet, QChar decimalPoint, SheetImport::Source &source,
          SheetImport::Rows &rows)
{
    QString workbook = targetOfType(relations(zip, QString()), u"officeDocument");
    if (workbook.isEmpty())
        workbook = u"xl/workbook.xml"_s;

    struct SheetEntry
    {
        QString name;
        QString relation;
    };
    QList<SheetEntry> sheets;
    bool date1904 = false;
    {
        QXmlStreamReader xml(zip.read(workbook));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"workbookPr") {
                const auto v = a.value(u"date1904"_s);
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                SheetEntry e{a.value(u"name"_s).toString(), {}};
                for (const QXmlStreamAttribute &attribute : a)
                    if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                        e.relation = attribute.value().toString();
                sheets.append(e);
            }
        }
        if (xml.hasError())
            xmlFailed(workbook, xml);
    }
    if (sheets.isEmpty())
        throw NotASheet{u"в книге нет ни одного листа"_s};
    const SheetEntry *chosen = &sheets.first();
    if (!sheet.isEmpty()) {
        chosen = nullptr;
        QStringList names;
        for (const SheetEntry &e : sheets) {
            names.append(u"«%1»"_s.arg(e.name));
            if (!chosen && e.name == sheet)
                chosen = &e;
        }
        if (!chosen)
            throw Refused{u"в нём нет листа «%1»; в нём листы %2"_s.arg(sheet, names.join(u", "_s))};
    }
    source.sheet = chosen->name;

    const QHash<QString, Relation> rels = relations(zip, workbook);
    const QString sheetPart = rels.value(chosen->relation).target;
    if (sheetPart.isEmpty())
        throw NotASheet{u"лист «%1» не найден в книге"_s.arg(chosen->name)};
    const QStringList strings = sharedStrings(zip, targetOfType(rels, u"sharedStrings"));
    const Styles cellStyles = styles(zip, targetOfType(rels, u"styles"));
    const QByteArray bytes = zip.read(sheetPart);
    QXmlStreamReader xml(bytes);
    Sheet(strings, cellStyles, date1904, decimalPoint).read(xml, rows, sheetPart);
}

} // namespace XlsxReader
