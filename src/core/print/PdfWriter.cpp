/*
 * Writes the sheets straight to PDF 1.4. Each sheet becomes a page whose content stream shows
 * glyph ids laid out by CellText and strokes the frames, and the single face is embedded as a
 * TrueType CID font under Identity-H. Object ids are fixed: the font objects and Info come before
 * the pages, and each page takes a pair of ids, so the font can be written last, once Page has
 * collected the glyphs used. Document records each object's offset as it is appended and builds
 * the cross-reference table in finish. write gives nothing when the face is missing or lacks a
 * character.
 */
#include "PdfWriter.h"

#include <QtEndian>

#include <vector>
#include <map>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// Converts sheet millimetres to PDF points at 72 per inch; PageWidth and PageHeight are the
// sheet's own paper in points.
constexpr double PtPerMm = 72 / 25.4;
constexpr double PageWidth = PaperWidth * PtPerMm;
constexpr double PageHeight = PaperHeight * PtPerMm;

// Fixed objects; each sheet then takes a page and its content stream.
enum Object { Catalog = 1, Pages, Type0Font, CidFont, Descriptor, FontFile, ToUnicode, Info, FirstPage };

// Two decimals are a hundredth of a point, finer than any printer.
void num(QByteArray &out, double v)
{
    char buf[32];
    char *end = buf + sizeof buf, *p = end;
    qint64 n = qRound64(v * 100);
    const bool negative = n < 0;
    if (negative)
        n = -n;
    const int frac = int(n % 100);
    if (frac) {
        if (frac % 10)
            *--p = char('0' + frac % 10);
        *--p = char('0' + frac / 10);
        *--p = '.';
    }
    n /= 100;
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n);
    if (negative)
        *--p = '-';
    out.append(p, end - p);
}

// Writes four uppercase hex digits of v's low 16 bits, e.g. 0x41 as "0041".
void hex4(QByteArray &out, uint v)
{
    static const char digits[] = "0123456789ABCDEF";
    const char buf[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(buf, 4);
}

QByteArray deflate(const QByteArray &data, int level)
{
    // qCompress puts the length in front of the zlib stream
    return qCompress(data, level).mid(4);
}

// The face as a TrueType file, assembled from its tables.
QByteArray fontFile(const QRawFont &face)
{
    static const char *tags[] = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx",
                                 "loca", "maxp", "name", "OS/2", "post", "prep"};
    QList<std::pair<QByteArray, QByteArray>> tables;
    for (const char *tag : tags) {
        const QByteArray data = face.fontTable(tag);
        if (!data.isEmpty())
            tables.append({QByteArray(tag, 4), data});
    }
    // These are the directory header's search fields: for 13 tables the largest power of two is 8,
    // so searchRange is 128, entrySelector is 3 and rangeShift is 80.
    const quint16 count = quint16(tables.size());
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    auto u16 = [&](quint16 v) { out += char(v >> 8); out += char(v & 0xff); };
    auto u32 = [&](quint32 v) { u16(quint16(v >> 16)); u16(quint16(v & 0xffff)); };
    u32(0x00010000);
    u16(count);
    u16(quint16(power * 16));
    u16(log);
    u16(quint16(count * 16 - power * 16));
    // Data begins after the 12-byte header and a 16-byte record per table. Each table is padded to
    // four bytes, and its checksum sums the padded data as big-endian 32-bit words, while the
    // record keeps the unpadded length.
    quint32 offset = 12 + 16 * count;
    for (const auto &[tag, data] : tables) {
        quint32 sum = 0;
        QByteArray padded = data;
        padded.append((4 - padded.size() % 4) % 4, '\0');
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += qFromBigEndian<quint32>(padded.constData() + i);
        out += tag;
        u32(sum);
        u32(offset);
        u32(quint32(data.size()));
        offset += quint32(padded.size());
    }
    for (const auto &[tag, data] : tables) {
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    return out;
}

// Accumulates the PDF bytes and each object's offset. Objects may be written in any id order, but
// finish must come last, as it moves the buffer out.
class Document
{
public:
    Document() { m_out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }

    void object(int id, const QByteArray &body)
    {
        begin(id);
        m_out += body;
        m_out += "\nendobj\n";
    }
    // Length is the byte count actually written, after deflating; the filter is named only when
    // the data is compressed.
    void stream(int id, const QByteArray &dict, const QByteArray &data, bool compress, int level = 1)
    {
        begin(id);
        const QByteArray bytes = compress ? deflate(data, level) : data;
        m_out += "<<" + dict + (compress ? " /Filter /FlateDecode" : "") + " /Length " +
                 QByteArray::number(bytes.size()) + ">>\nstream\n";
        m_out += bytes;
        m_out += "\nendstream\nendobj\n";
    }
    // `objects` is the highest id. Each xref entry is 20 bytes with a ten-digit offset, and an id
    // never written gets offset 0; the root is id 1, the Catalog.
    QByteArray finish(int objects)
    {
        const qsizetype xref = m_out.size();
        m_out += "xref\n0 " + QByteArray::number(objects + 1) + "\n0000000000 65535 f \n";
        for (int id = 1; id <= objects; ++id)
            m_out += QByteArray::number(m_offsets.value(id), 10).rightJustified(10, '0') + " 00000 n \n";
        m_out += "trailer\n<< /Size " + QByteArray::number(objects + 1) + " /Root 1 0 R /Info " +
                 QByteArray::number(Info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return std::move(m_out);
    }

private:
    void begin(int id)
    {
        m_offsets[id] = m_out.size();
        m_out += QByteArray::number(id) + " 0 obj\n";
    }

    QByteArray m_out;
    QHash<int, qsizetype> m_offsets;
};

// A text string of the PDF's own encoding (UTF-16 with its mark).
QByteArray pdfText(const QString &s)
{
    QByteArray out = "<FEFF";
    for (const QChar c : s)
        hex4(out, c.unicode());
    return out + ">";
}

// Which character each glyph shows, for copying text out of the PDF.
struct UsedGlyphs
{
    // Maps each glyph id to the first character found for it, sorted by glyph for the widths and
    // the ToUnicode map.
    std::map<quint32, char16_t> characters;
    // Holds one flag per UTF-16 unit, shared by all pages, so each character is looked up only
    // once.
    std::vector<bool> seen = std::vector<bool>(65536);
};

// Builds one page's content stream. cell converts a cell's box to points with y still running
// downward, and each coordinate is flipped against PageHeight as it is written.
class Page
{
public:
    Page(CellText::Faces &faces, UsedGlyphs &used) : m_faces(faces), m_used(used) { m_out.reserve(1 << 16); }

    // False when the face lacks a character of a text.
    bool cell(const Cell &c)
    {
        const QRectF r(c.rect.left() * PtPerMm, c.rect.top() * PtPerMm, c.rect.width() * PtPerMm,
                       c.rect.height() * PtPerMm);
        const double w = c.turned ? r.height() : r.width();
        const double h = c.turned ? r.width() : r.height();
        // Row and header cells keep their size and are cut; the others shrink to fit.
        const bool fit = c.area != Area::Row && c.area != Area::Header;
        // A unitsPerPt of 1 makes the layout's results plain points.
        const std::optional<CellText> placed = CellText::place(c.text, w, h, c.fontPt, c.align, fit, 1.0, m_faces);
        if (!placed)
            return false;
        // Characters are recorded only for texts that were placed.
        remember(c.text);
        if (placed->lines.isEmpty())
            return true;
        // A cut text is clipped to the cell: the state is saved, the rectangle becomes the clip
        // path, and Q restores the state after ET.
        if (placed->cut) {
            m_out += "q ";
            rect(r);
            m_out += " re W n\n";
        }
        m_out += "BT /F1 ";
        num(m_out, placed->pixelSize);
        m_out += " Tf\n";
        for (const CellText::Line &line : placed->lines) {
            // the line's baseline start on the page; upward text turns the text matrix
            if (c.turned) {
                m_out += "0 1 -1 0 ";
                num(m_out, r.left() + line.origin.y());
                m_out += ' ';
                num(m_out, PageHeight - r.bottom() + line.origin.x());
            } else {
                m_out += "1 0 0 1 ";
                num(m_out, r.left() + line.origin.x());
                m_out += ' ';
                num(m_out, PageHeight - (r.top() + line.origin.y()));
            }
            // Under Identity-H each glyph id is a two-byte code.
            m_out += " Tm <";
            for (const quint32 g : line.glyphs)
                hex4(m_out, g);
            m_out += "> Tj\n";
        }
        m_out += "ET\n";
        if (placed->cut)
            m_out += "Q\n";
        return true;
    }

    void frames(const Sheet &s)
    {
        // Sets miter joins and projecting square caps, so rectangle corners close fully.
        m_out += "0 j 2 J\n";
        double current = -1;
        for (const Outline &f : s.frames()) {
            // Consecutive frames of one width share a path and a single stroke; a new width
            // strokes what came before.
            if (f.linePx != current) {
                if (current >= 0)
                    m_out += "S\n";
                current = f.linePx;
                num(m_out, pxToMm(f.linePx) * PtPerMm);
                m_out += " w\n";
            }
            rect(QRectF(f.rect.left() * PtPerMm, f.rect.top() * PtPerMm, f.rect.width() * PtPerMm,
                        f.rect.height() * PtPerMm));
            m_out += " re\n";
        }
        if (current >= 0)
            m_out += "S\n";
    }

    QByteArray take() { return std::move(m_out); }

private:
    // Writes a rectangle as PDF's x and y of its bottom-left corner, with y running up, then its
    // width and height.
    void rect(const QRectF &r)
    {
        num(m_out, r.left());
        m_out += ' ';
        num(m_out, PageHeight - r.bottom());
        m_out += ' ';
        num(m_out, r.width());
        m_out += ' ';
        num(m_out, r.height());
    }

    // Line breaks are marked seen but mapped to nothing. A character without a glyph is skipped,
    // and when several characters share a glyph, emplace keeps the first.
    void remember(const QString &text)
    {
        for (const QChar c : text) {
            if (m_used.seen[c.unicode()])
                continue;
            m_used.seen[c.unicode()] = true;
            if (c == u'\n' || c == u'\r')
                continue;
            const QList<quint32> g = m_faces.design().glyphIndexesForString(QString(c));
            if (g.size() == 1 && g[0] != 0)
                m_used.characters.emplace(g[0], c.unicode());
        }
    }

    CellText::Faces &m_faces;
    UsedGlyphs &m_used;
    QByteArray m_out;
};

// Needs every page written first, as `used` lists only the glyphs the pages drew.
QByteArray fontObjects(Document &doc, CellText::Faces &faces, const std::map<quint32, char16_t> &used)
{
    // PDF font metrics are in thousandths of the em; the design face's are in its units
    const QRawFont &face = faces.design();
    // For example, a face of 2048 units per em gives about 0.488 thousandths per unit.
    const double toThousandths = 1000 / face.pixelSize();
    const QByteArray head = face.fontTable("head");
    double bbox[4] = {-665, -325, 2000, 1006};
    // Bytes 36 to 43 of the head table hold xMin, yMin, xMax and yMax as signed 16-bit values; a
    // shorter table keeps the fixed box above.
    if (head.size() >= 44)
        for (int i = 0; i < 4; ++i)
            bbox[i] = qFromBigEndian<qint16>(head.constData() + 36 + 2 * i) * toThousandths;
    // PostScript names take no spaces; an empty family becomes "Sans".
    QByteArray name = face.familyName().toLatin1();
    name.replace(' ', "");
    if (name.isEmpty())
        name = "Sans";

    QList<quint32> glyphs;
    for (const auto &[g, c] : used)
        glyphs.append(g);
    // the widths the layout used, so that the viewer places the glyphs where the lines were measured
    QByteArray widths = "[";
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        widths += QByteArray::number(glyphs[i]) + " [";
        num(widths, faces.advance(glyphs[i]) * toThousandths);
        widths += "] ";
    }
    widths += "]";

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Mappings are written in bfchar blocks of at most 100, the limit for one block, so 230 glyphs
    // make blocks of 100, 100 and 30.
    auto it = used.begin();
    while (it != used.end()) {
        QByteArray chunk;
        int n = 0;
        for (; it != used.end() && n < 100; ++it, ++n) {
            chunk += '<';
            hex4(chunk, it->first);
            chunk += "> <";
            hex4(chunk, it->second);
            chunk += ">\n";
        }
        cmap += QByteArray::number(n) + " beginbfchar\n" + chunk + "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

    auto ref = [](int id) { return QByteArray::number(id) + " 0 R"; };
    QByteArray box;
    for (double v : bbox) {
        num(box, v);
        box += ' ';
    }
    doc.object(Type0Font, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                              " /Encoding /Identity-H /DescendantFonts [" + ref(CidFont) + "] /ToUnicode " +
                              ref(ToUnicode) + " >>");
    // CIDToGIDMap Identity makes each code in the content streams a glyph id of the embedded file.
    doc.object(CidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                            " /FontDescriptor " + ref(Descriptor) + " /CIDToGIDMap /Identity /DW 1000 /W " +
                            widths + " >>");
    QByteArray ascent, descent;
    num(ascent, face.ascent() * toThousandths);
    num(descent, -face.descent() * toThousandths);
    // Flags 32 marks the font as nonsymbolic; CapHeight reuses the ascent.
    doc.object(Descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [" +
                               box.trimmed() + "] /ItalicAngle 0 /Ascent " + ascent + " /Descent " + descent +
                               " /CapHeight " + ascent + " /StemV 80 /FontFile2 " + ref(FontFile) + " >>");
    const QByteArray file = fontFile(face);
    // Length1 is the TrueType file's size before it is deflated at level 6.
    doc.stream(FontFile, " /Length1 " + QByteArray::number(file.size()), file, true, 6);
    doc.stream(ToUnicode, {}, cmap, true);
    return name;
}

} // namespace

std::optional<QByteArray> PdfWriter::write(const PreparedSheets &sheets, const QList<int> &indexes,
                                           const Progress &progress, bool *cancelled, QSizeF paperMm)
{
    if (cancelled)
        *cancelled = false;
    // One Faces serves every page, so its caches and the used glyphs span the whole document.
    CellText::Faces faces;
    if (!faces.isValid())
        return std::nullopt;
    Document doc;
    UsedGlyphs used;
    QByteArray kids;
    // The media box is the paper asked for, in points.
    const double pageWidth = paperMm.width() * PtPerMm, pageHeight = paperMm.height() * PtPerMm;
    QByteArray mediaBox = "[0 0 ";
    num(mediaBox, pageWidth);
    mediaBox += ' ';
    num(mediaBox, pageHeight);
    mediaBox += ']';
    // another paper: the sheet drawn at its size, then scaled onto the page
    QByteArray onPaper;
    // On other paper, each page's content is wrapped in q … Q with a uniform scale by the smaller
    // ratio and an offset that centres it. For example, paper 1.5 times the sheet's width at its
    // height scales by 1 and shifts by a quarter of the sheet's width.
    const double scale = std::min(pageWidth / PageWidth, pageHeight / PageHeight);
    if (paperMm != QSizeF(PaperWidth, PaperHeight)) {
        onPaper = "q ";
        num(onPaper, scale);
        onPaper += " 0 0 ";
        num(onPaper, scale);
        onPaper += ' ';
        num(onPaper, (pageWidth - PageWidth * scale) / 2);
        onPaper += ' ';
        num(onPaper, (pageHeight - PageHeight * scale) / 2);
        onPaper += " cm\n";
    }
    const int count = int(indexes.size());
    for (int i = 0; i < count; ++i) {
        const Sheet &s = sheets.sheet(indexes[i]);
        Page page(faces, used);
        // Cells without text are skipped; one text the face cannot show abandons the whole PDF
        // with nothing, and toPdf then draws it another way.
        for (const Cell &c : s.cells)
            if (!c.text.isEmpty() && !page.cell(c))
                return std::nullopt;
        page.frames(s);
        // Page i takes id FirstPage + 2i and the next id for its content, e.g. 9 and 10 for the
        // first page.
        const int pageId = FirstPage + 2 * i, contentId = pageId + 1;
        doc.stream(contentId, {}, onPaper.isEmpty() ? page.take() : onPaper + page.take() + "Q\n", true);
        doc.object(pageId, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents " +
                               QByteArray::number(contentId) + " 0 R /Resources << /Font << /F1 " +
                               QByteArray::number(Type0Font) + " 0 R >> >> >>");
        kids += QByteArray::number(pageId) + " 0 R ";
        // A cancel returns an empty array rather than nothing, with *cancelled set.
        if (progress && !progress(i + 1, count)) {
            if (cancelled)
                *cancelled = true;
            return QByteArray();
        }
    }
    // Fonts come after the pages, once every used glyph is known.
    fontObjects(doc, faces, used.characters);
    doc.object(Pages, "<< /Type /Pages /Count " + QByteArray::number(count) + " /Kids [" + kids.trimmed() +
                          "] >>");
    doc.object(Catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    doc.object(Info, "<< /Title " + pdfText(u"Спецификация"_s) + " /Creator " +
                         pdfText(u"RANVEKO - Подготовка спецификации"_s) + " /Producer " +
                         pdfText(u"RANVEKO - Подготовка спецификации"_s) + " >>");
    // The last id is the last page's content stream, FirstPage + 2 × count − 1.
    return doc.finish(FirstPage + 2 * count - 1);
}

} // namespace Print
