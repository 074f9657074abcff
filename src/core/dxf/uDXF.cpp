#include "uDXF.h"

#include "data/Cp1251.h"
#include "data/TableFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Group-code/value pairs of the fixed sections; "%W2", "%H2", "%H" and "%A"
// stand for the view values computed at write time.
const char *const kHead[] = {
    "  0", "SECTION", "  2", "HEADER",
    "  9", "$ACADVER", "  1", "AC1015",
    // Readers that do not assume a Russian system need to be told the code page.
    "  9", "$DWGCODEPAGE", "  3", "ANSI_1251",
    "  9", "$HANDSEED", "  5", "24",
    "  9", "$LIMMIN", " 10", "-0.00639180409795102", " 20", "-10.2231845436376",
    "  9", "$LIMMAX", " 10", "12.783608195902", " 20", "0.00681545636242505",
    "  9", "$MEASUREMENT", " 70", "1",
    "  0", "ENDSEC",
    "  0", "SECTION", "  2", "TABLES",
    "  0", "TABLE", "  2", "VPORT", "  5", "  1", "100", "AcDbSymbolTable", " 70", "     3",
    "  0", "VPORT", "  5", "24", "330", "1", "100", "AcDbSymbolTableRecord", "100", "AcDbViewportTableRecord",
    "  2", "*Active", " 70", "     0", " 10", "0.0", " 20", "0.0", " 11", "1.0", " 21", "1.0", " 12", "%W2",
    " 22", "%H2", " 13", "0.0", " 23", "0.0", " 14", "1.0", " 24", "1.0", " 15", "0.0", " 25", "0.0", " 16", "0.0",
    " 26", "0.0", " 36", "1.0", " 17", "0.0", " 27", "0.0", " 37", "0.0", " 40", "%H", " 41", "%A", " 42", "50.0",
    " 43", "0.0", " 44", "0.0", " 50", "0.0", " 51", "0.0", " 71", "     0", " 72", "  1000", " 73", "     1",
    " 74", "     3", " 75", "     0", " 76", "     0", " 77", "     0", " 78", "     0", "281", "     0",
    " 65", "     1", "110", "0.0", "120", "0.0", "130", "0.0", "111", "1.0", "121", "0.0", "131", "0.0",
    "112", "0.0", "122", "1.0", "132", "0.0", " 79", "     0", "146", "0.0",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "LTYPE", "  5", "  2", "100", "AcDbSymbolTable",
    "  0", "LTYPE", "  5", "  3", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord", "  2", "BYBLOCK",
    " 70", "     0",
    "  0", "LTYPE", "  5", "  4", "100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord", "  2", "BYLAYER",
    " 70", "     0",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "LAYER", "  5", " 1A", "330", "  0", "100", "AcDbSymbolTable",
    "  0", "LAYER", "  5", "22", "330", " 1A", "100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord",
    "  2", "0", " 70", "0", " 62", "7", "  6", "Continuous", "370", "-3", "390", " 19",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "STYLE", "  5", "  5", "100", "AcDbSymbolTable",
    "  0", "STYLE", "  5", "  6", "100", "AcDbSymbolTableRecord", "100", "AcDbTextStyleTableRecord", "  2", "STANDARD",
    " 70", "     0", " 40", "0.0", " 41", "1.0", " 50", "0.0", " 71", "     0", " 42", "10.0", "  3", "txt", "  4", "",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "VIEW", "  5", "  7", "100", "AcDbSymbolTable",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "UCS", "  5", "  8", "100", "AcDbSymbolTable",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "APPID", "  5", "  9", "100", "AcDbSymbolTable",
    "  0", "APPID", "  5", "  A", "100", "AcDbSymbolTableRecord", "100", "AcDbRegAppTableRecord", "  2", "ACAD",
    " 70", "0",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "DIMSTYLE", "  5", "  B", "100", "AcDbSymbolTable", " 70", "     1", "100",
    "AcDbDimStyleTable", " 71", "     0",
    "  0", "DIMSTYLE", "105", " 1B", "330", "B", "100", "AcDbSymbolTableRecord", "100", "AcDbDimStyleTableRecord",
    "  2", "STANDARD", " 70", "    0", "340", "  6",
    "  0", "ENDTAB",
    "  0", "TABLE", "  2", "BLOCK_RECORD", "  5", "  C", "100", "AcDbSymbolTable",
    "  0", "BLOCK_RECORD", "  5", "  D", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord", "  2",
    "*MODEL_SPACE",
    "  0", "BLOCK_RECORD", "  5", "  E", "100", "AcDbSymbolTableRecord", "100", "AcDbBlockTableRecord", "  2",
    "*PAPER_SPACE",
    "  0", "ENDTAB",
    "  0", "ENDSEC",
    "  0", "SECTION", "  2", "BLOCKS",
    "  0", "BLOCK", "  5", "  F", "330", "  D", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockBegin", "  2",
    "*MODEL_SPACE", " 70", "     0",
    "  0", "ENDBLK", "  5", " 10", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockEnd",
    "  0", "BLOCK", "  5", " 11", "330", "  E", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockBegin", "  2",
    "*PAPER_SPACE", " 70", "     0",
    "  0", "ENDBLK", "  5", " 12", "100", "AcDbEntity", "  8", "0", "100", "AcDbBlockEnd",
    "  0", "ENDSEC",
};

const char *const kTail[] = {
    "  0", "SECTION", "  2", "OBJECTS",
    "  0", "DICTIONARY", "  5", " 13", "330", "0", "100", "AcDbDictionary", "281", "     1", "  3", "ACAD_GROUP",
    "350", " 14", " 3", "ACAD_MLINESTYLE", "350", " 16", "  3", "ACAD_PLOTSETTINGS", "350", " 17", "  3",
    "ACAD_PLOTSTYLENAME", "350", " 18",
    "  0", "DICTIONARY", "  5", " 14", "330", " 13", "100", "AcDbDictionary", "281", "     1",
    "  0", "DICTIONARY", "  5", " 16", "330", " 13", "100", "AcDbDictionary", "281", "     1",
    "  0", "DICTIONARY", "  5", " 17", "102", "{ACAD_REACTORS", "330", " 13", "102", "}", "330", " 13", "100",
    "AcDbDictionary", "281", "     1",
    "  0", "ACDBDICTIONARYWDFLT", "  5", " 18", "102", "{ACAD_REACTORS", "330", " 13", "102", "}", "330", " 13",
    "100", "AcDbDictionary", "281", "     1", "  3", "Normal", "350", " 19", "100", "AcDbDictionaryWithDefault",
    "340", " 19",
    "  0", "ACDBPLACEHOLDER", "  5", " 19", "102", "{ACAD_REACTORS", "330", " 18", "102", "}", "330", " 18",
    "  0", "ENDSEC",
    "  0", "EOF",
};

QString handle(int n)
{
    return QString::number(n, 16).toUpper();
}

} // namespace

QString TdxfMText::GetTextStr() const
{
    return u"{\\f"_s + FontName + u"|b"_s + (Bold ? u"1"_s : u"0"_s) + u"|i"_s + (Italic ? u"1"_s : u"0"_s)
           + u"|c204|p34;"_s + Text + u"}"_s;
}

void TdxfFile::AddText(const TdxfPoint &BasePoint, const QString &aText, int Height, int Width, bool Vertical,
                       double _FontSize)
{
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

QString TdxfFile::formatGeneral(double v)
{
    if (v == 0 || !std::isfinite(v))
        return u"0"_s;
    // to_chars ignores the C locale, which the application sets from the user's
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (std::find(buf, r.ptr, 'e') != r.ptr) // magnitudes a sheet never has; still no exponent
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return QString::fromLatin1(buf, r.ptr - buf);
}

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

QStringList TdxfFile::lines() const
{
    QStringList out;
    out.reserve(400 + FContent.size() * 34);
    const QString w2 = formatGeneral(FViewWidth / 2.0);
    const QString h2 = formatGeneral(FViewHeight / 2.0);
    const QString h = formatGeneral(FViewHeight);
    const QString aspect = FViewWidth > FViewHeight ? formatGeneral(double(FViewHeight) / FViewWidth + 1) : u"1.0"_s;
    qsizetype handseed = -1;
    for (const char *item : kHead) {
        QString line = QString::fromLatin1(item);
        if (line == u"%W2")
            line = w2;
        else if (line == u"%H2")
            line = h2;
        else if (line == u"%H")
            line = h;
        else if (line == u"%A")
            line = aspect;
        if (handseed < 0 && line == u"$HANDSEED")
            handseed = out.size() + 2;
        out.append(line);
    }
    out << u"0"_s << u"SECTION"_s << u"2"_s << u"ENTITIES"_s;
    int next = 0x25;
    for (const Entity &e : FContent) {
        if (const auto *t = std::get_if<TdxfMText>(&e)) {
            double x = t->Base.X;
            if (t->Align == taMiddleCenter || t->Align == taTopCenter || t->Align == taMiddleRight)
                x += t->Width / 2.0;
            const int direction = t->Direction == ddLeft2Right ? 1 : t->Direction == ddTop2Bottom ? 3 : 5;
            out << u"0"_s << u"MTEXT"_s << u" 5"_s << handle(next++) << u"100"_s << u"AcDbEntity"_s << u"8"_s
                << u"SPEC"_s << u"100"_s << u"AcDbMText"_s << u"10"_s << formatGeneral(x) << u"20"_s
                << formatGeneral(t->Base.Y) << u"30"_s << formatGeneral(t->Base.Z) << u"40"_s
                << formatHeight(t->FontSize) << u"41"_s << formatGeneral(t->Width) << u"71"_s
                << QString::number(int(t->Align) + 1) << u"72"_s << QString::number(direction) << u"1"_s
                << t->GetTextStr();
            if (t->Vertical)
                out << u"50"_s << u"90"_s;
            out << u"73"_s << (t->Spacing == tsAtLeast ? u"1"_s : u"2"_s) << u"44"_s << u"1.0"_s;
        } else {
            const TdxfLine &l = std::get<TdxfLine>(e);
            out << u"0"_s << u"LINE"_s << u" 5"_s << handle(next++) << u"100"_s << u"AcDbEntity"_s << u"8"_s
                << u"SPEC"_s << u"100"_s << u"AcDbLine"_s << u"10"_s << formatGeneral(l.A.X) << u"20"_s
                << formatGeneral(l.A.Y) << u"30"_s << formatGeneral(l.A.Z) << u"11"_s << formatGeneral(l.B.X)
                << u"21"_s << formatGeneral(l.B.Y) << u"31"_s << formatGeneral(l.B.Z);
        }
    }
    out << u"0"_s << u"ENDSEC"_s;
    for (const char *item : kTail)
        out.append(QString::fromLatin1(item));
    out[handseed] = handle(next + 2);
    return out;
}

QByteArray TdxfFile::bytes() const
{
    const QStringList all = lines();
    QByteArray out;
    out.reserve(all.size() * 12);
    for (const QString &l : all) {
        out.append(Cp1251::encode(l));
        out.append("\r\n");
    }
    return out;
}

void TdxfFile::Write(const QString &FileName) const
{
    TableFile::writeBytes(FileName, bytes());
}
