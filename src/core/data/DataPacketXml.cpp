/*
 * Reads and writes the XML data packet. Scanner walks the raw bytes and returns tags whose
 * attribute values are still escaped. ValueDecoder turns those values into text in the file's
 * encoding, which PacketReader chooses once in isUtf8. PacketReader takes tags in order, tracking
 * whether it is inside FIELDS or ROWDATA: FIELD tags build fields, ROW attributes build rows, and
 * PARAMS gives the change log, followed by the shared PacketLimits checks. PacketWriter emits a
 * single line of XML in the same layout, with distinct attribute names from attrNameFor and the
 * escaping and number forms the reader parses back.
 */
#include "DataPacketXml.h"

#include "core/common/Error.h"
#include "Cp1251.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const QString &what)
{
    throw RanvekoError(what);
}

// Checks lead and continuation bytes only. A file declared as UTF-8 is decoded that way only when
// its bytes fit this pattern. A lone 0xE9 followed by ASCII starts a 3-byte sequence and fails;
// leads 0xC0, 0xC1 and those above 0xF4 are refused.
bool isValidUtf8(QByteArrayView b)
{
    const auto *s = reinterpret_cast<const unsigned char *>(b.data());
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            len = 2;
        else if ((c & 0xF0) == 0xE0)
            len = 3;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            len = 4;
        else
            return false;
        // A sequence cut off by the end of the data fails.
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += len;
    }
    return true;
}

struct Attribute
{
    QByteArrayView name;
    QByteArrayView value; // raw, still escaped
};

struct Tag
{
    QByteArrayView name;
    bool closing = false;
    bool selfClosing = false;
    QVarLengthArray<Attribute, 16> attributes;
};

class Scanner
{
public:
    Scanner(const char *begin, const char *end) : m_p(begin), m_end(end) {}

    // The next tag; false at the end of the input. Text between tags,
    // declarations, comments and DOCTYPE are passed over.
    bool nextTag(Tag &tag)
    {
        // "<!--" is tested before "<!", so a comment that holds ">" is skipped whole.
        for (;;) {
            while (m_p < m_end && *m_p != '<')
                ++m_p;
            if (m_p >= m_end)
                return false;
            if (startsWith("<?")) {
                skipPast("?>");
                continue;
            }
            if (startsWith("<!--")) {
                skipPast("-->");
                continue;
            }
            if (startsWith("<!")) {
                skipPast(">");
                continue;
            }
            break;
        }
        ++m_p;
        tag.attributes.clear();
        tag.closing = tag.selfClosing = false;
        if (m_p < m_end && *m_p == '/') {
            tag.closing = true;
            ++m_p;
        }
        tag.name = readName();
        if (tag.name.isEmpty())
            fail(u"malformed XML: a tag without a name"_s);
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                fail(u"the file ends inside the tag <%1>"_s.arg(QString::fromLatin1(tag.name)));
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            if (*m_p == '/') {
                if (m_p + 1 >= m_end || m_p[1] != '>')
                    fail(u"malformed XML in the tag <%1>"_s.arg(QString::fromLatin1(tag.name)));
                tag.selfClosing = true;
                m_p += 2;
                return true;
            }
            // A closing tag may hold nothing but spaces before its ">".
            if (tag.closing)
                fail(u"malformed XML in the tag </%1>"_s.arg(QString::fromLatin1(tag.name)));
            Attribute a;
            a.name = readName();
            if (a.name.isEmpty())
                fail(u"malformed XML in the tag <%1>"_s.arg(QString::fromLatin1(tag.name)));
            skipSpace();
            if (m_p >= m_end || *m_p != '=')
                fail(u"malformed XML: attribute %1 has no value"_s.arg(QString::fromLatin1(a.name)));
            ++m_p;
            skipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                fail(u"malformed XML: attribute %1 has no quoted value"_s.arg(QString::fromLatin1(a.name)));
            const char quote = *m_p++;
            const char *start = m_p;
            // The value ends at the next quote of the same kind, so the other quote character may
            // appear inside it. Unescaping is left to ValueDecoder.
            const void *q = memchr(m_p, quote, size_t(m_end - m_p));
            if (!q)
                fail(u"the file ends inside the value of attribute %1"_s.arg(QString::fromLatin1(a.name)));
            m_p = static_cast<const char *>(q);
            a.value = QByteArrayView(start, m_p - start);
            ++m_p;
            tag.attributes.append(a);
        }
    }

private:
    bool startsWith(const char *s) const
    {
        const size_t n = strlen(s);
        return size_t(m_end - m_p) >= n && memcmp(m_p, s, n) == 0;
    }
    void skipPast(const char *s)
    {
        const size_t n = strlen(s);
        while (m_end - m_p >= qsizetype(n)) {
            if (memcmp(m_p, s, n) == 0) {
                m_p += n;
                return;
            }
            ++m_p;
        }
        // An unclosed declaration or comment is an error rather than the end of input.
        fail(u"the file ends inside a declaration or comment"_s);
    }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }
    // Returns an empty view when the name would start with a delimiter; callers fail on that.
    QByteArrayView readName()
    {
        const char *start = m_p;
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '>' || c == '/' || c == '<'
                || c == '"' || c == '\'')
                break;
            ++m_p;
        }
        return QByteArrayView(start, m_p - start);
    }

    const char *m_p;
    const char *m_end;
};

class ValueDecoder
{
public:
    explicit ValueDecoder(bool utf8) : m_utf8(utf8) {}

    QString decode(QByteArrayView raw) const
    {
        // With no reference in the value, the whole value is decoded in one call.
        const qsizetype amp = raw.indexOf('&');
        if (amp < 0)
            return chunk(raw);
        QString out;
        out.reserve(raw.size());
        qsizetype i = 0;
        while (i < raw.size()) {
            const qsizetype a = raw.indexOf('&', i);
            if (a < 0) {
                out += chunk(raw.sliced(i));
                break;
            }
            // Values are split only at "&" and ";", both ASCII, so no UTF-8 sequence is cut
            // between chunks.
            out += chunk(raw.sliced(i, a - i));
            // The first ";" after "&" ends the reference; without one the value is malformed.
            const qsizetype semi = raw.indexOf(';', a);
            if (semi < 0)
                fail(u"malformed XML: an unterminated character reference"_s);
            const QByteArrayView ent = raw.sliced(a + 1, semi - a - 1);
            if (ent == "lt")
                out += u'<';
            else if (ent == "gt")
                out += u'>';
            else if (ent == "amp")
                out += u'&';
            else if (ent == "quot")
                out += u'"';
            else if (ent == "apos")
                out += u'\'';
            else if (ent.startsWith('#')) {
                bool ok = false;
                // Decimal unless "x" or "X" follows "#", so "&#013;" gives 13. An empty number, as
                // in "&#;", leaves ok false and fails.
                const uint code = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X')
                                      ? QByteArray(ent.sliced(2).data(), ent.size() - 2).toUInt(&ok, 16)
                                      : QByteArray(ent.sliced(1).data(), ent.size() - 1).toUInt(&ok, 10);
                if (!ok || code > 0x10FFFF)
                    fail(u"malformed XML: a bad character reference &%1;"_s.arg(QString::fromLatin1(ent)));
                // string.uni writes UTF-16 code units one by one, so a
                // surrogate arrives alone and pairs with the next reference.
                if (code > 0xFFFF)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                else
                    out += QChar(char16_t(code));
            } else {
                fail(u"malformed XML: an unknown entity &%1;"_s.arg(QString::fromLatin1(ent)));
            }
            i = semi + 1;
        }
        return out;
    }

private:
    QString chunk(QByteArrayView b) const { return m_utf8 ? QString::fromUtf8(b) : Cp1251::decode(b); }
    bool m_utf8;
};

bool parseFieldType(QByteArrayView t, FieldType &type)
{
    // A name missing from this table makes the caller fail. "string.uni" reads as an ordinary
    // string, and every integer and float size is held as Integer or Double.
    static const struct { const char *name; FieldType type; } known[] = {
        {"string", FieldType::String}, {"string.uni", FieldType::String}, {"i4", FieldType::Integer},
        {"i2", FieldType::Integer},    {"i1", FieldType::Integer},        {"ui1", FieldType::Integer},
        {"ui2", FieldType::Integer},   {"r8", FieldType::Double},         {"r4", FieldType::Double},
    };
    for (const auto &k : known) {
        if (t == k.name) {
            type = k.type;
            return true;
        }
    }
    return false;
}

template<typename T>
bool parseNumber(QByteArrayView v, T &out)
{
    const char *b = v.data();
    const char *e = b + v.size();
    // Leading spaces and one "+" are skipped because std::from_chars accepts neither. The rest
    // must be consumed whole, so " +42" gives 42, while "42 ", "4x" or a value out of range for T
    // fails.
    while (b < e && *b == ' ')
        ++b;
    if (b < e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Numbers are parsed from the raw bytes. The value is decoded only for strings and for error
// messages.
QVariant parseValue(const FieldDef &f, QByteArrayView raw, const ValueDecoder &dec)
{
    switch (f.type) {
    case FieldType::Integer: {
        qint32 n = 0;
        if (!parseNumber(raw, n))
            fail(u"'%1' is not a valid integer value for field '%2'"_s.arg(dec.decode(raw), f.name));
        return QVariant(n);
    }
    case FieldType::Double: {
        double d = 0;
        if (!parseNumber(raw, d))
            fail(u"'%1' is not a valid floating point value for field '%2'"_s.arg(dec.decode(raw), f.name));
        return QVariant(d);
    }
    case FieldType::String:
        break;
    }
    return QVariant(dec.decode(raw));
}

// Numbers are separated by spaces only: "3 0 4" gives three numbers, while a tab or a letter
// fails.
QList<qint64> parseIntegers(QByteArrayView v)
{
    QList<qint64> out;
    const char *p = v.data();
    const char *e = p + v.size();
    while (p < e) {
        while (p < e && *p == ' ')
            ++p;
        if (p >= e)
            break;
        qint64 n = 0;
        const auto r = std::from_chars(p, e, n);
        if (r.ec != std::errc())
            fail(u"the change log is not a list of numbers"_s);
        out.append(n);
        p = r.ptr;
    }
    return out;
}

// The field's name as an XML attribute name: offending characters become "_".
QString attrNameFor(const QString &name, bool &needsFieldName)
{
    QString out = name;
    needsFieldName = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // The first character must be a letter or "_"; digits, "-" and "." are allowed after it.
        // "2nd col" becomes "_nd_col" and needs a fieldname.
        const bool ok = c.isLetter() || c == u'_' || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'));
        if (!ok) {
            out[i] = u'_';
            needsFieldName = true;
        }
    }
    return out;
}

// Reads a packet element by element; each element has its own reader.
class PacketReader
{
public:
    // m_bytes refers to the caller's buffer, which the Tag and Attribute views point into, so
    // those bytes must outlive read().
    explicit PacketReader(const QByteArray &bytes) : m_bytes(bytes), m_decoder(isUtf8(bytes)) {}

    DataPacket read()
    {
        const char *begin = m_bytes.constData();
        // A UTF-8 byte order mark is stepped over before scanning.
        if (m_bytes.startsWith("\xEF\xBB\xBF"))
            begin += 3;
        Scanner sc(begin, m_bytes.constData() + m_bytes.size());
        Tag tag;
        // Declarations are passed over, so the first real tag must open DATAPACKET.
        if (!sc.nextTag(tag) || tag.closing || tag.name != "DATAPACKET")
            fail(u"not a data packet (no DATAPACKET element)"_s);
        bool inFields = false, inRows = false, closed = false;
        // Tags after the closing DATAPACKET are never read. METADATA and other unknown tags are
        // passed over.
        while (!closed && sc.nextTag(tag)) {
            if (tag.closing) {
                if (tag.name == "FIELDS")
                    inFields = false;
                else if (tag.name == "ROWDATA")
                    inRows = false;
                else if (tag.name == "DATAPACKET")
                    closed = true;
            } else if (inRows && tag.name == "ROW") {
                // Reached only inside an open ROWDATA, just as FIELD counts only inside an open
                // FIELDS. A self-closing FIELDS or ROWDATA opens nothing.
                readRow(tag);
            } else if (tag.name == "FIELDS") {
                inFields = !tag.selfClosing;
            } else if (inFields && tag.name == "FIELD") {
                readField(tag);
            } else if (tag.name == "PARAMS") {
                readParams(tag);
            } else if (tag.name == "ROWDATA") {
                // A row's attributes are matched against the fields, so every field must be known
                // first.
                if (m_packet.fields.isEmpty())
                    fail(u"the packet has no fields"_s);
                inRows = !tag.selfClosing;
                // From here on, readField refuses any further FIELD.
                m_sawRows = true;
            }
        }
        if (!closed)
            fail(u"the file is truncated (no closing DATAPACKET tag)"_s);
        if (m_packet.fields.isEmpty())
            fail(u"the packet has no fields"_s);
        if (!m_sawRows)
            fail(u"the packet has no ROWDATA"_s);
        // Attribute names are already distinct, but field names must also differ without regard to
        // case.
        PacketLimits::checkFields(m_packet.fields);
        m_packet.changeLog = changeLogFromTriples(m_changeLog, qsizetype(m_packet.rows.size()));
        PacketLimits::checkRowWidths(m_packet);
        return std::move(m_packet);
    }

private:
    static bool isUtf8(const QByteArray &bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return true;
        if (!bytes.startsWith("<?xml"))
            return false;
        const qsizetype close = bytes.indexOf("?>");
        const QByteArray decl = bytes.left(close < 0 ? 0 : close).toLower();
        // The declaration up to the first "?>" is lowercased and must name utf-8 with no spaces
        // around "=". Both encoding = "UTF-8" and a missing "?>" fall back to code page 1251, as
        // do bytes that are not valid UTF-8. A byte order mark decides on its own.
        return (decl.contains("encoding=\"utf-8\"") || decl.contains("encoding='utf-8'")) && isValidUtf8(bytes);
    }

    void readField(const Tag &tag)
    {
        if (m_sawRows)
            fail(u"a FIELD comes after the rows"_s);
        FieldDef f;
        QByteArrayView attrName, type, width;
        QString realName;
        for (const Attribute &a : tag.attributes) {
            if (a.name == "attrname")
                attrName = a.value;
            else if (a.name == "fieldname")
                realName = m_decoder.decode(a.value);
            else if (a.name == "fieldtype")
                type = a.value;
            else if (a.name == "WIDTH")
                width = a.value;
        }
        if (attrName.isEmpty())
            fail(u"a FIELD has no attrname"_s);
        // A non-empty fieldname gives the real name; otherwise the attrname is used.
        f.name = realName.isEmpty() ? m_decoder.decode(attrName) : realName;
        if (!parseFieldType(type, f.type))
            fail(u"field '%1' has the type '%2', which this program cannot hold"_s.arg(f.name,
                                                                                      QString::fromLatin1(type)));
        // A missing WIDTH is an empty view, which parseNumber refuses.
        if (f.type == FieldType::String && !parseNumber(width, f.width))
            fail(u"field '%1' has no valid WIDTH"_s.arg(f.name));
        if (!tag.selfClosing)
            fail(u"field '%1' has a nested structure, which this program cannot hold"_s.arg(f.name));
        if (attrName == "RowState")
            fail(u"a field has the attrname RowState, which the rows use for their state"_s);
        // Names are compared as exact bytes, the way ROW attributes are matched.
        if (m_byAttr.contains(attrName.toByteArray()))
            fail(u"two fields have the attrname '%1'"_s.arg(m_decoder.decode(attrName)));
        m_byAttr.insert(attrName.toByteArray(), int(m_packet.fields.size()));
        m_attrNames.append(attrName.toByteArray());
        m_packet.fields.append(f);
    }

    void readRow(const Tag &tag)
    {
        // Checked before each row is added, so the count never passes MaxRows however long the
        // file is.
        PacketLimits::checkRowCount(qint64(m_packet.rows.size()) + 1);
        PacketRow row;
        row.values.resize(m_packet.fields.size());
        // Values come in field order: try the next field's name before the
        // lookup.
        int expect = 0;
        for (const Attribute &a : tag.attributes) {
            int f = -1;
            // When attributes come in field order, each one matches here with no hash lookup. An
            // attribute out of order falls back to m_byAttr.
            if (expect < m_attrNames.size() && a.name == m_attrNames[expect]) {
                f = expect;
            } else if (a.name == "RowState") {
                int s = 0;
                if (!parseNumber(a.value, s) || s < 0 || s > 255)
                    fail(u"a row has a bad RowState"_s);
                row.state = quint8(s);
                continue;
            } else {
                // Unknown attributes are ignored, and a field with no attribute stays NULL. A
                // repeated attribute overwrites the earlier value.
                f = m_byAttr.value(a.name.toByteArray(), -1);
                if (f < 0)
                    continue;
            }
            row.values[f] = parseValue(m_packet.fields[f], a.value, m_decoder);
            expect = f + 1;
        }
        m_packet.rows.push_back(std::move(row));
    }

    void readParams(const Tag &tag)
    {
        for (const Attribute &a : tag.attributes) {
            // Only CHANGE_LOG is used; a later PARAMS replaces an earlier log.
            if (a.name == "CHANGE_LOG")
                m_changeLog = parseIntegers(a.value);
        }
    }

    const QByteArray &m_bytes;
    const ValueDecoder m_decoder;
    DataPacket m_packet;
    QList<QByteArray> m_attrNames; // per field, as the rows name them
    QHash<QByteArray, int> m_byAttr;
    QList<qint64> m_changeLog;
    bool m_sawRows = false;
};

} // namespace

namespace DataPacketXml {

DataPacket read(QIODevice &device)
{
    return read(device.readAll());
}

DataPacket read(const QByteArray &bytes)
{
    return PacketReader(bytes).read();
}

namespace {

// Besides the markup characters, tab, CR, LF and backslash are written as numeric references,
// which ValueDecoder turns back. An XML parser would otherwise normalise raw whitespace in an
// attribute value to spaces.
void appendEscaped(QByteArray &out, QByteArrayView v)
{
    for (const char c : v) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        case '\'': out.append("&apos;"); break;
        case '\r': out.append("&#013;"); break;
        case '\n': out.append("&#010;"); break;
        case '\t': out.append("&#009;"); break;
        case '\\': out.append("&#092;"); break;
        default: out.append(c);
        }
    }
}

// A double with at most 16 significant digits, trailing zeros dropped. The
// library rounds through 80-bit extended precision, which behaves as if the
// 17th and 18th digits had to exceed 50 to round up: 8.8 gives
// 8.800000000000001 while 859.57 stays 859.57.
void appendDouble(QByteArray &out, double v)
{
    // Both zeros, -0.0 included, are written as "0".
    if (v == 0) {
        out.append("0");
        return;
    }
    if (std::isnan(v)) {
        // std::from_chars reads NAN and INF back without regard to case.
        out.append("NAN");
        return;
    }
    if (std::isinf(v)) {
        out.append(v < 0 ? "-INF" : "INF");
        return;
    }
    // Near the largest double, 16 digits round up past it and would not read
    // back; there the shortest exact form is written instead.
    if (std::fabs(v) > 1.797693134862315e308) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        // to_chars gives the shortest exact form, such as "1.7976931348623157e+308", which is
        // written as 1.7976931348623157E308.
        out.append(QByteArrayView(buf, r.ptr - buf).toByteArray().toUpper().replace("E+", "E"));
        return;
    }
    char buf[40];
    // "%.17e" gives 18 significant digits, one before the point and 17 after; digits collects them
    // without the point.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 17);
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // tail is the 17th and 18th digits read as a number from 0 to 99.
    const int tail = (digits[16] - '0') * 10 + (digits[17] - '0');
    digits.truncate(16);
    if (tail > 50) {
        int i = 15;
        // Rounding carries through trailing 9s. When all 16 digits are 9, the result is 1 followed
        // by zeros and the exponent rises by one.
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.prepend('1');
            digits.truncate(16);
            ++exp;
        } else {
            digits[i] = char(digits[i] + 1);
        }
    }
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    if (v < 0)
        out.append('-');
    // Exponents from -4 to 15 are written positionally and all others with E: 1.5e-5 gives 1.5E-5
    // and 1e16 gives 1E16.
    if (exp >= 16 || exp < -4) {
        out.append(digits[0]);
        if (digits.size() > 1)
            out.append('.').append(digits.mid(1));
        out.append('E').append(QByteArray::number(exp));
    } else if (exp < 0) {
        // 0.001 has digits "1" and exponent -3, giving "0." plus two zeros plus "1".
        out.append("0.").append(QByteArray(-exp - 1, '0')).append(digits);
    } else if (digits.size() <= exp + 1) {
        // Whole numbers are padded with zeros: 100 has digits "1" and exponent 2.
        out.append(digits).append(QByteArray(exp + 1 - digits.size(), '0'));
    } else {
        // 1234.5 has digits "12345" and exponent 3, giving 1234.5.
        out.append(digits.left(exp + 1)).append('.').append(digits.mid(exp + 1));
    }
}

// Writes a packet element by element, in the order the reader takes them.
class PacketWriter
{
public:
    PacketWriter(const DataPacket &packet, Encoding encoding) : m_packet(packet), m_utf8(encoding == Encoding::Utf8) {}

    QByteArray write()
    {
        PacketLimits::checkFields(m_packet.fields);
        PacketLimits::checkRowCount(qint64(m_packet.rows.size()));
        PacketLimits::checkRowWidths(m_packet);
        // Only a capacity hint; the buffer grows past it as needed.
        m_out.reserve(qsizetype(256 + m_packet.rows.size() * 160));
        // The UTF-8 declaration is spelled exactly as isUtf8 looks for it. Without it, the reader
        // takes code page 1251.
        m_out.append(m_utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "
                            : "<?xml version=\"1.0\" standalone=\"yes\"?>  ");
        m_out.append("<DATAPACKET Version=\"2.0\">");
        writeMetadata();
        writeRowData();
        m_out.append("</DATAPACKET>");
        return std::move(m_out);
    }

private:
    QByteArray encode(const QString &s) const { return m_utf8 ? s.toUtf8() : Cp1251::encode(s); }

    void writeMetadata()
    {
        m_out.append("<METADATA>");
        writeFields();
        writeParams();
        m_out.append("</METADATA>");
    }

    void writeFields()
    {
        m_out.append("<FIELDS>");
        for (const FieldDef &f : m_packet.fields)
            writeField(f);
        m_out.append("</FIELDS>");
    }

    void writeField(const FieldDef &f)
    {
        bool needsFieldName = false;
        QByteArray attr = encode(attrNameFor(f.name, needsFieldName));
        // "A B" and "A_B" would share an attribute name, and a field may be
        // called RowState: the rows need each name for one thing only.
        if (m_attrNames.contains(attr) || attr == "RowState") {
            needsFieldName = true;
            const QByteArray base = attr;
            // Suffixes count up from 2 until a name is free. Fields "A B" and "A_B" become A_B and
            // A_B_2, the second with fieldname A_B.
            for (int n = 2; m_attrNames.contains(attr) || attr == "RowState"; ++n)
                attr = base + '_' + QByteArray::number(n);
        }
        m_attrNames.append(attr);
        m_out.append("<FIELD ");
        // A fieldname is written only when the attribute name differs from the real name; the
        // reader prefers it when present.
        if (needsFieldName) {
            m_out.append("fieldname=\"");
            appendEscaped(m_out, encode(f.name));
            m_out.append("\" ");
        }
        m_out.append("attrname=\"").append(attr).append("\" fieldtype=\"");
        switch (f.type) {
        // Integers are always written as i4 and doubles as r8, whatever sizes they were read as.
        case FieldType::Integer: m_out.append("i4\""); break;
        case FieldType::Double: m_out.append("r8\""); break;
        case FieldType::String: m_out.append("string\" WIDTH=\"").append(QByteArray::number(f.width)).append('"'); break;
        }
        m_out.append("/>");
    }

    void writeParams()
    {
        if (m_packet.changeLog.empty()) {
            m_out.append("<PARAMS/>");
            return;
        }
        m_out.append("<PARAMS CHANGE_LOG=\"");
        bool firstNumber = true;
        for (const ChangeEntry &c : m_packet.changeLog) {
            // Made 1-based, so an original of -1 becomes 0: the entry {2, -1, 4} is written as "3
            // 0 4".
            for (const int n : {c.current + 1, c.original + 1, c.kind}) {
                if (!firstNumber)
                    m_out.append(' ');
                firstNumber = false;
                m_out.append(QByteArray::number(n));
            }
        }
        m_out.append("\"/>");
    }

    void writeRowData()
    {
        m_out.append("<ROWDATA>");
        for (const PacketRow &r : m_packet.rows)
            writeRow(r);
        m_out.append("</ROWDATA>");
    }

    void writeRow(const PacketRow &r)
    {
        m_out.append("<ROW");
        // A state of 0 is left out, since readRow starts every row at 0.
        if (r.state != 0)
            m_out.append(" RowState=\"").append(QByteArray::number(r.state)).append('"');
        for (int i = 0; i < m_packet.fields.size(); ++i) {
            const QVariant &v = r.values.at(i);
            // NULL values are left out; the reader leaves any field without an attribute NULL.
            if (v.isNull())
                continue;
            // Attributes follow field order, which readRow's expect path matches without lookups.
            m_out.append(' ').append(m_attrNames[i]).append("=\"");
            writeValue(m_packet.fields[i], v);
            m_out.append('"');
        }
        m_out.append("/>");
    }

    void writeValue(const FieldDef &f, const QVariant &v)
    {
        switch (f.type) {
        case FieldType::Integer:
            // Integers are written as decimal text, which parseNumber reads back.
            m_out.append(QByteArray::number(v.toInt()));
            break;
        case FieldType::Double:
            appendDouble(m_out, v.toDouble());
            break;
        case FieldType::String:
            appendEscaped(m_out, encode(*static_cast<const QString *>(v.constData())));
            break;
        }
    }

    const DataPacket &m_packet;
    const bool m_utf8;
    QByteArray m_out;
    QList<QByteArray> m_attrNames; // per field, as the rows name them
};

} // namespace

QByteArray write(const DataPacket &packet, Encoding encoding)
{
    return PacketWriter(packet, encoding).write();
}

} // namespace DataPacketXml
