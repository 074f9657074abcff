/*
 * Turns a TdxfFile's texts and lines into the bytes of an ASCII DXF file. AddText copies the
 * file's current text settings into each text as it is added, so those settings must be set before
 * the call. bytes() runs a DxfWriter, which writes header, tables, blocks, entities and objects in
 * that order into an Out buffer; Out writes ASCII bytes as they are and passes any non-ASCII text
 * through Cp1251. Fixed records use handles up to 0x24, and entities are numbered upward from
 * 0x25, which the header's $HANDSEED accounts for. lines() decodes those bytes again, and Write
 * hands them to SaveFile.
 */
#include "uDXF.h"

#include "core/data/Cp1251.h"
#include "core/common/SaveFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// A value is one line of the file: a line break in it becomes the MTEXT
// paragraph code and any other control character a blank, as readers take
// them for the end of the value or refuse the file.
QString textValue(const QString &s)
{
    // Fast path: a value with no control character is returned as it is, without a copy.
    if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x20; }))
        return s;
    QString out;
    out.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair gives a single paragraph code because the LF is skipped, so "a\r\nb"
            // becomes "a\Pb". Two bare CRs give two codes.
            out += u"\\P"_s;
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            // Tabs and other control characters below 0x20 become one blank each, so the value
            // keeps its length.
            out += c < 0x20 ? QChar(u' ') : QChar(c);
        }
    }
    return out;
}

} // namespace

QString TdxfMText::GetTextStr() const
{
    // The font name and the text both go through textValue, so a line break in either cannot end
    // the DXF value line early.
    return u"{\\f"_s + textValue(FontName) + u"|b"_s + (Bold ? u"1"_s : u"0"_s) + u"|i"_s + (Italic ? u"1"_s : u"0"_s)
           + u"|c204|p34;"_s + textValue(Text) + u"}"_s;
}

void TdxfFile::AddText(const TdxfPoint &BasePoint, const QString &aText, int Height, int Width, bool Vertical,
                       double _FontSize)
{
    // Each text takes the file's align, bold, direction, font, italic and spacing at the time of
    // this call, so a later setter call does not change texts already added.
    TdxfMText t;
    t.Align = FAlign;
    t.Bold = FBold;
    t.Direction = FDirection;
    t.FontName = FFontName;
    t.Italic = FItalic;
    t.Spacing = FSpacing;
    t.Base = BasePoint;
    t.Text = aText;
    t.Height = Height;
    t.Width = Width;
    t.Vertical = Vertical;
    t.FontSize = _FontSize;
    FContent.append(t);
}

void TdxfFile::AddLine(const TdxfPoint &Pt1, const TdxfPoint &Pt2)
{
    FContent.append(TdxfLine{Pt1, Pt2});
}

// Zero, NaN and infinities all give "0", and so does -0.0, so "-0" never appears. 148.5 gives
// "148.5". 1e20 would first give "1e+20" and is then written in fixed form with six decimals.
QString TdxfFile::formatGeneral(double v)
{
    // to_chars ignores the C locale, which the application sets from the user's
    if (v == 0 || !std::isfinite(v))
        return u"0"_s;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (std::find(buf, r.ptr, 'e') != r.ptr) // magnitudes a sheet never has; still no exponent
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Worked values: 2.5 gives 25 tenths and "2.5". 3.0 gives "3.0" and is chopped to "3". 0.25 gives
// 2.5 tenths, rounded to 3, so "0.3". Anything under 0.05 in size, including negative values,
// gives "0".
QString TdxfFile::formatHeight(double v)
{
    // "0.#": one decimal at most, rounded half away from zero
    const double tenths = std::round(v * 10);
    if (tenths == 0)
        return u"0"_s;
    QString s = QString::number(tenths / 10, 'f', 1);
    if (s.endsWith(u".0"_s))
        s.chop(2);
    return s;
}

namespace {

// The file's bytes, appended without intermediate strings: a drawing of a
// long specification has a hundred thousand entities.
class Out
{
public:
    // m_p starts null, and grow treats a null pointer as zero bytes used.
    explicit Out(qsizetype reserve) { grow(reserve); }
    void line(const char *s) { raw(s, std::strlen(s)); crlf(); }
    void line(const QString &s) { appendEncoded(s); crlf(); }
    void pair(const char *code, const char *value) { line(code); line(value); }
    void pair(const char *code, const QString &value) { line(code); line(value); }
    void number(const char *code, double v)
    {
        line(code);
        appendGeneral(v);
        crlf();
    }
    // Writes group code 5 and then the number in uppercase hexadecimal: 37 gives "25". Sixteen
    // bytes hold any int in that base.
    void handle(int n)
    {
        raw(" 5\r\n", 4);
        ensure(16);
        const auto r = std::to_chars(m_p, m_p + 16, n, 16);
        for (char *c = m_p; c < r.ptr; ++c)
            *c = char(std::toupper(static_cast<unsigned char>(*c)));
        m_p = r.ptr;
        crlf();
    }
    void raw(const char *s, size_t n)
    {
        ensure(qsizetype(n));
        std::memcpy(m_p, s, n);
        m_p += n;
    }
    void raw(const QByteArray &b) { raw(b.constData(), size_t(b.size())); }
    void crlf() { raw("\r\n", 2); }
    // ASCII characters are copied one byte each, using the s.size() bytes reserved above. At the
    // first character at or above 0x80, the rest of the string from that index is Cp1251-encoded
    // in one piece.
    void appendEncoded(const QString &s)
    {
        ensure(s.size());
        const char16_t *u = reinterpret_cast<const char16_t *>(s.utf16());
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (u[i] >= 0x80)
                return appendSlow(s, i);
            *m_p++ = char(u[i]);
        }
    }
    // Follows the same rules as TdxfFile::formatGeneral but writes straight into the buffer. The
    // 64 bytes ensured match the bound given to to_chars.
    void appendGeneral(double v)
    {
        ensure(64);
        if (v == 0 || !std::isfinite(v)) {
            *m_p++ = '0';
            return;
        }
        auto r = std::to_chars(m_p, m_p + 64, v, std::chars_format::general, 15);
        if (std::find(m_p, r.ptr, 'e') != r.ptr) // magnitudes a sheet never has; still no exponent
            r = std::to_chars(m_p, m_p + 64, v, std::chars_format::fixed, 6);
        m_p = r.ptr;
    }
    // Cuts the buffer to the bytes written and moves it out. m_p still points into the old
    // storage, so take must be the last call on an Out.
    QByteArray take()
    {
        m_b.truncate(m_p - m_b.data());
        return std::move(m_b);
    }

private:
    void appendSlow(const QString &s, qsizetype from) { raw(Cp1251::encode(QStringView(s).mid(from))); }
    // When fewer than n bytes are free, the buffer at least doubles. With 30000 bytes and 10 free,
    // a request for 64 grows it to max(60000, 34068) = 60000.
    void ensure(qsizetype n)
    {
        if (m_b.data() + m_b.size() - m_p < n)
            grow(std::max(m_b.size() * 2, m_b.size() + n + 4096));
    }
    void grow(qsizetype to)
    {
        // resize may move the data, so m_p is rebuilt from its offset and not kept as a raw
        // pointer.
        const qsizetype used = m_p ? m_p - m_b.data() : 0;
        m_b.resize(to);
        m_p = m_b.data() + used;
    }
    QByteArray m_b;
    char *m_p = nullptr;
};

// Writes the file section by section, each table and each entity kind by a
// function of its own; the fixed parts are group-code/value pairs as the file
// spells them.
class DxfWriter
{
public:
    // Reserves 24 KiB plus 190 bytes per entity up front; the buffer grows only when the output
    // goes past that.
    explicit DxfWriter(const TdxfFile &file) : m_file(file), m_out(24 * 1024 + file.content().size() * 190) {}

    // The section order here is the order of the file, with EOF last. take() comes after every
    // write.
    QByteArray write()
    {
        writeHeader();
        writeTables();
        writeBlocks();
        writeEntities();
        writeObjects();
        lines({"  0", "EOF"});
        return m_out.take();
    }

private:
    // Every handle written by the fixed tables, blocks and objects below is 0x24 or lower, so
    // entity handles begin just above them.
    static constexpr int FirstEntityHandle = 0x25;

    void lines(std::initializer_list<const char *> items)
    {
        for (const char *item : items)
            m_out.line(item);
    }

    void writeHeader()
    {
        lines({"  0", "SECTION", "  2", "HEADER",
               "  9", "$ACADVER", "  1", "AC1015",
               // Readers that do not assume a Russian system need to be told the code page.
               "  9", "$DWGCODEPAGE", "  3", "ANSI_1251",
               "  9", "$HANDSEED", "  5"});
        // Entities take handles 0x25 through 0x25 + count - 1, so this seed lies above every
        // handle used. With 100 entities it is 37 + 102 = 139, written "8B".
        m_out.line(QString::number(FirstEntityHandle + int(m_file.content().size()) + 2, 16).toUpper());
        lines({"  9", "$LIMMIN", " 10", "-0.00639180409795102", " 20", "-10.2231845436376",
               "  9", "$LIMMAX", " 10", "12.783608195902", " 20", "0.00681545636242505",
               "  9", "$MEASUREMENT", " 70", "1",
               "  0", "ENDSEC"});
    }

    void writeTables()
    {
        lines({"  0", "SECTION", "  2", "TABLES"});
        writeViewportTable();
        writeLinetypeTable();
        writeLayerTable();
        writeStyleTable();
        writeViewTable();
        writeUcsTable();
        writeAppIdTable();
        writeDimStyleTable();
        writeBlockRecordTable();
        lines({"  0", "ENDSEC"});
    }

    // The active viewport shows the sheet's view, centred.
    void writeViewportTable()
    {
        // The view is centred on half the sheet's width and height, computed in double so that 297
        // gives 148.5 and not 148.
        const int width = m_file.ViewWidth(), height = m_file.ViewHeight();
        lines({"  0", "TABLE", "  2", "VPORT", "  5", "  1", "100", "AcDbSymbolTable", " 70", "     3",
               "  0", "VPORT", "  5", "24", "330", "1", "100", "AcDbSymbolTableRecord",
               "100", "AcDbViewportTableRecord", "  2", "*Active", " 70", "     0",
               " 10", "0.0", " 20", "0.0", " 11", "1.0", " 21", "1.0"});
        m_out.pair(" 12", TdxfFile::formatGeneral(width / 2.0));
        m_out.pair(" 22", TdxfFile::formatGeneral(height / 2.0));
        lines({" 13", "0.0", " 23", "0.0", " 14", "1.0", " 24", "1.0", " 15", "0.0", " 25", "0.0", " 16", "0.0",
               " 26", "0.0", " 36", "1.0", " 17", "0.0", " 27", "0.0", " 37", "0.0"});
        m_out.pair(" 40", TdxfFile::formatGeneral(height));
        // For a 297 by 210 sheet this writes 210 / 297 + 1, formatted as 1.70707070707071. A sheet
        // that is not wider than it is tall writes "1.0".
        m_out.pair(" 41", width > height ? TdxfFile::formatGeneral(double(height) / width + 1) : u"1.0"_s);
        lines({" 42", "50.0", " 43", "0.0", " 44", "0.0", " 50", "0.0", " 51", "0.0",
               " 71", "     0", " 72", "  1000", " 73", "     1", " 74", "     3", " 75", "     0", " 76", "     0",
               " 77", "     0", " 78", "     0", "281", "     0",
               " 65", "     1", "110", "0.0", "120", "0.0", "130", "0.0", "111", "1.0", "121", "0.0", "131", "0.0",
               "112", "0.0", "122", "1.0", "132", "0.0", " 79", "     0", "146", "0.0",
               "  0", "ENDTAB"});
    }

    void writeLinetypeTable()
    {
        lines({"  0", "TABLE", "  2", "LTYPE", "  5", "  2", "100", "AcDbSymbolTable",
               "  0", "LTYPE", "  5", "  3", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord",
               "  2", "BYBLOCK", " 70", "     0",
               "  0", "LTYPE", "  5", "  4", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord",
               "  2", "BYLAYER", " 70", "     0",
               "  0", "ENDTAB"});
    }

    // Only layer "0" is defined here. Its 390 value names handle 19, the placeholder written in
    // the objects section.
    void writeLayerTable()
    {
        lines({"  0", "TABLE", "  2", "LAYER", "  5", " 1A", "330", "  0", "100", "AcDbSymbolTable",
               "  0", "LAYER", "  5", "22", "330", " 1A", "100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord",
               "  2", "0", " 70", "0", " 62", "7", "  6", "Continuous", "370", "-3", "390", " 19",
               "  0", "ENDTAB"});
    }

    void writeStyleTable()
    {
        lines({"  0", "TABLE", "  2", "STYLE", "  5", "  5", "100", "AcDbSymbolTable",
               "  0", "STYLE", "  5", "  6", "100", "AcDbSymbolTableRecord", "100", "AcDbTextStyleTableRecord",
               "  2", "STANDARD", " 70", "     0", " 40", "0.0", " 41", "1.0", " 50", "0.0", " 71", "     0",
               " 42", "10.0", "  3", "txt", "  4", "",
               "  0", "ENDTAB"});
    }

    void writeViewTable()
    {
        lines({"  0", "TABLE", "  2", "VIEW", "  5", "  7", "100", "AcDbSymbolTable",
               "  0", "ENDTAB"});
    }

    void writeUcsTable()
    {
        lines({"  0", "TABLE", "  2", "UCS", "  5", "  8", "100", "AcDbSymbolTable",
               "  0", "ENDTAB"});
    }

    void writeAppIdTable()
    {
        lines({"  0", "TABLE", "  2", "APPID", "  5", "  9", "100", "AcDbSymbolTable",
               "  0", "APPID", "  5", "  A", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord",
               "  2", "ACAD", " 70", "0",
               "  0", "ENDTAB"});
    }

    void writeDimStyleTable()
    {
        lines({"  0", "TABLE", "  2", "DIMSTYLE", "  5", "  B", "100", "AcDbSymbolTable", " 70", "     1",
               "100", "AcDbDimStyleTable", " 71", "     0",
               "  0", "DIMSTYLE", "105", " 1B", "330", "B", "100", "AcDbSymbolTableRecord", "100",
               "AcDbDimStyleTableRecord", "  2", "STANDARD", " 70", "    0", "340", "  6",
               "  0", "ENDTAB"});
    }

    void writeBlockRecordTable()
    {
        lines({"  0", "TABLE", "  2", "BLOCK_RECORD", "  5", "  C", "100", "AcDbSymbolTable",
               "  0", "BLOCK_RECORD", "  5", "  D", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord",
               "  2", "*MODEL_SPACE",
               "  0", "BLOCK_RECORD", "  5", "  E", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord",
               "  2", "*PAPER_SPACE",
               "  0", "ENDTAB"});
    }

    // The model- and paper-space blocks use handles F to 12. Their 330 owners, D and E, are the
    // two block records written in writeBlockRecordTable.
    void writeBlocks()
    {
        lines({"  0", "SECTION", "  2", "BLOCKS",
               "  0", "BLOCK", "  5", "  F", "330", "  D", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockBegin",
               "  2", "*MODEL_SPACE", " 70", "     0",
               "  0", "ENDBLK", "  5", " 10", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockEnd",
               "  0", "BLOCK", "  5", " 11", "330", "  E", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockBegin",
               "  2", "*PAPER_SPACE", " 70", "     0",
               "  0", "ENDBLK", "  5", " 12", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockEnd",
               "  0", "ENDSEC"});
    }

    // Entities are written in the order they were added. Anything that is not an MTEXT is taken as
    // the variant's only other kind, a LINE.
    void writeEntities()
    {
        m_out.pair("0", "SECTION");
        m_out.pair("2", "ENTITIES");
        for (const TdxfFile::Entity &e : m_file.content()) {
            if (const auto *t = std::get_if<TdxfMText>(&e))
                writeMText(*t);
            else
                writeLine(std::get<TdxfLine>(e));
        }
        m_out.pair("0", "ENDSEC");
    }

    void writeMText(const TdxfMText &t)
    {
        double x = t.Base.X;
        // The base X moves right by half the reference width for these three alignments. A centred
        // cell at x 20 that is 12 wide is therefore inserted at 26.
        if (t.Align == taMiddleCenter || t.Align == taTopCenter || t.Align == taMiddleRight)
            x += t.Width / 2.0;
        m_out.pair("0", "MTEXT");
        m_out.handle(m_nextHandle++);
        m_out.pair("100", "AcDbEntity");
        m_out.pair("8", "SPEC");
        m_out.pair("100", "AcDbMText");
        m_out.number("10", x);
        m_out.number("20", t.Base.Y);
        m_out.number("30", t.Base.Z);
        m_out.pair("40", TdxfFile::formatHeight(t.FontSize));
        m_out.number("41", t.Width);
        // The attachment code is the enum index plus one: taTopLeft gives "1", taMiddleCenter "5"
        // and taBottomRight "9".
        const char digit[2] = {char('1' + int(t.Align)), 0};
        m_out.pair("71", digit);
        // Left-to-right gives "1", top-to-bottom gives "3", and ddByStyle, the only other value,
        // gives "5".
        m_out.pair("72", t.Direction == ddLeft2Right ? "1" : t.Direction == ddTop2Bottom ? "3" : "5");
        // Only the group code 1 is written here. writeMTextValue writes the value line and its own
        // CR LF.
        m_out.line("1");
        writeMTextValue(t);
        // A vertical text gets a rotation of 90 degrees. Other texts write no rotation group at
        // all.
        if (t.Vertical)
            m_out.pair("50", "90");
        m_out.pair("73", t.Spacing == tsAtLeast ? "1" : "2");
        m_out.pair("44", "1.0");
    }

    // What TdxfMText::GetTextStr makes, written in place: a drawing repeats
    // one font over thousands of texts.
    void writeMTextValue(const TdxfMText &t)
    {
        // The encoded font prefix is rebuilt only when the font differs from the previous text's
        // font. The isEmpty check builds it for the first text even when that font equals the
        // initially empty m_lastFont.
        if (t.FontName != m_lastFont || m_fontPrefix.isEmpty()) {
            m_lastFont = t.FontName;
            m_fontPrefix = "{\\f" + Cp1251::encode(textValue(m_lastFont));
        }
        m_out.raw(m_fontPrefix);
        m_out.raw(t.Bold ? "|b1" : "|b0", 3);
        m_out.raw(t.Italic ? "|i1" : "|i0", 3);
        m_out.raw("|c204|p34;", 10);
        m_out.appendEncoded(textValue(t.Text));
        m_out.raw("}\r\n", 3);
    }

    void writeLine(const TdxfLine &l)
    {
        m_out.pair("0", "LINE");
        m_out.handle(m_nextHandle++);
        m_out.pair("100", "AcDbEntity");
        m_out.pair("8", "SPEC");
        m_out.pair("100", "AcDbLine");
        m_out.number("10", l.A.X);
        m_out.number("20", l.A.Y);
        m_out.number("30", l.A.Z);
        m_out.number("11", l.B.X);
        m_out.number("21", l.B.Y);
        m_out.number("31", l.B.Z);
    }

    // Root dictionary 13 owns 14, 16, 17 and 18. Entry 18 gives 19 as its default, and 19 is the
    // placeholder the layer record also names.
    void writeObjects()
    {
        lines({"  0", "SECTION", "  2", "OBJECTS",
               "  0", "DICTIONARY", "  5", " 13", "330", "0", "100", "AcDbDictionary", "281", "     1",
               "  3", "ACAD_GROUP", "350", " 14", " 3", "ACAD_MLINESTYLE", "350", " 16", "  3", "ACAD_PLOTSETTINGS",
               "350", " 17", "  3", "ACAD_PLOTSTYLENAME", "350", " 18",
               "  0", "DICTIONARY", "  5", " 14", "330", " 13", "100", "AcDbDictionary", "281", "     1",
               "  0", "DICTIONARY", "  5", " 16", "330", " 13", "100", "AcDbDictionary", "281", "     1",
               "  0", "DICTIONARY", "  5", " 17", "102", "{ACAD_REACTORS", "330", " 13", "102", "}", "330", " 13",
               "100", "AcDbDictionary", "281", "     1",
               "  0", "ACDBDICTIONARYWDFLT", "  5", " 18", "102", "{ACAD_REACTORS", "330", " 13", "102", "}",
               "330", " 13", "100", "AcDbDictionary", "281", "     1", "  3", "Normal", "350", " 19",
               "100", "AcDbDictionaryWithDefault", "340", " 19",
               "  0", "ACDBPLACEHOLDER", "  5", " 19", "102", "{ACAD_REACTORS", "330", " 18", "102", "}", "330", " 18",
               "  0", "ENDSEC"});
    }

    const TdxfFile &m_file;
    Out m_out;
    // Advanced once per entity, in the order writeEntities visits them.
    int m_nextHandle = FirstEntityHandle;
    QString m_lastFont;
    // Cp1251 bytes for "{\f" plus the cached font name. They stay valid while m_lastFont does not
    // change.
    QByteArray m_fontPrefix;
};

} // namespace

QByteArray TdxfFile::bytes() const
{
    // The whole file is written again on each call; nothing is cached between calls.
    return DxfWriter(*this).write();
}

QStringList TdxfFile::lines() const
{
    // Every line, the last one included, ends with CR LF, so the split leaves one empty string at
    // the end.
    QStringList out = Cp1251::decode(bytes()).split(u"\r\n"_s);
    out.removeLast(); // after the last line end
    return out;
}

void TdxfFile::Write(const QString &FileName) const
{
    // SaveFile::save receives the complete bytes, so the layout and encoding are finished before
    // anything is saved.
    SaveFile::save(FileName, bytes());
}
