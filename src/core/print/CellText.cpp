/*
 * Lays out a cell's text as lines of placed glyphs, measured from one face's design units so that
 * every output breaks it at the same places. place normalises line ends, drops soft hyphens, and
 * maps each UTF-16 unit to a glyph through Faces, returning nothing when any unit lacks one. It
 * then scales the design advances to points and lets breakLines wrap them within the padded width.
 * With `fit`, the size first shrinks to the widest word and then in tenths until nothing
 * overflows, never below MinFit of the size asked. Faces caches sized faces, advances and ink
 * heights across calls, so one instance serves many texts.
 */
#include "CellText.h"

#include "SheetRenderer.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// The smallest share of its size a title-block text shrinks to.
constexpr double MinFit = 0.6;

// What breakLines returns: the lines, each line's width without its trailing spaces in the units
// of the advances given, the summed height at lineHeight per line, and whether some line had to
// end inside a word.
struct Broken
{
    QList<CellText::Line> lines;
    QList<double> widths;
    double height = 0;
    bool brokeWord = false;
};

// Lines are cut at '\n' and, when a non-space glyph would pass `width`, after the last space seen
// on the line; spaces never cause a break themselves. Breaking stops once the summed height
// exceeds `limit`, so at most one line lies past it: with lineHeight 4 and limit 10, lines end at
// heights 4, 8 and 12, then it stops and the caller treats the text as cut.
Broken breakLines(const QString &text, const QList<quint32> &glyphs, const QList<double> &advances, double width,
                  double lineHeight, double limit)
{
    Broken out;
    // Appends text[from, to) as one line, with each glyph's x measured from the line's start; the
    // width recorded is what alignment later uses.
    auto emit = [&](qsizetype from, qsizetype to) {
        // spaces at the line's end take no room
        while (to > from && text[to - 1] == u' ')
            --to;
        CellText::Line line;
        double x = 0;
        for (qsizetype i = from; i < to; ++i) {
            line.glyphs.append(glyphs[i]);
            line.positions.append(QPointF(x, 0));
            x += advances[i];
        }
        out.lines.append(std::move(line));
        out.widths.append(x);
        out.height += lineHeight;
    };
    qsizetype start = 0;
    while (out.height <= limit) {
        qsizetype breakAt = -1; // after the last space of the line
        double x = 0;
        qsizetype i = start;
        for (; i < text.size() && text[i] != u'\n'; ++i) {
            const double advance = advances[i];
            if (text[i] == u' ') {
                breakAt = i + 1;
                x += advance;
                continue;
            }
            // `i > start` keeps at least one glyph on every line, so a glyph wider than the whole
            // room still moves the loop on instead of yielding empty lines forever.
            if (x + advance > width && i > start) {
                // A space was seen on this line: the line ends after it and emit drops it; with no
                // space the word itself is split here.
                if (breakAt > start)
                    i = breakAt;
                else
                    out.brokeWord = true;
                break;
            }
            x += advance;
        }
        emit(start, i);
        // A text ending in '\n' gives one more empty line: start reaches the end, emit adds a
        // glyphless line and its height, and the next pass stops.
        if (i < text.size() && text[i] == u'\n') {
            start = i + 1;
        } else if (i >= text.size()) {
            break;
        } else {
            // A wrapped line goes on at the next non-space, so it never starts with the spaces
            // where it broke.
            start = i;
            while (start < text.size() && text[start] == u' ')
                ++start;
        }
    }
    return out;
}

} // namespace

// Hinting is turned off so that outlines and metrics come from the design itself; m_design stays
// an invalid face when the family cannot be resolved.
CellText::Faces::Faces()
{
    QFont f(SheetRenderer::fontFamily());
    f.setHintingPreference(QFont::PreferNoHinting);
    m_base = QRawFont::fromFont(f);
    if (m_base.isValid())
        m_design = at(m_base.unitsPerEm());
}

const QRawFont &CellText::Faces::at(double size)
{
    // Sizes are keyed in 1/1024 steps, so 10.0 and 10.0003 share the face keyed 10240; each new
    // size adds an entry for the life of Faces.
    const qint64 key = qRound64(size * 1024);
    auto it = m_sized.find(key);
    if (it == m_sized.end()) {
        QRawFont raw = m_base;
        raw.setPixelSize(size);
        it = m_sized.insert(key, raw);
    }
    return *it;
}

double CellText::Faces::advance(quint32 glyph)
{
    auto it = m_advances.constFind(glyph);
    if (it != m_advances.constEnd())
        return *it;
    // Because m_design is sized to its em square, design-metric advances come back in font units;
    // the x advance is stored.
    const double a = m_design.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics).value(0).x();
    m_advances.insert(glyph, a);
    return a;
}

double CellText::Faces::inkAbove(quint32 glyph)
{
    auto it = m_inkAbove.constFind(glyph);
    if (it != m_inkAbove.constEnd())
        return *it;
    // Qt's y runs downward, so the ink's top above the baseline is negative and is negated here.
    const double above = -m_design.boundingRect(glyph).top();
    m_inkAbove.insert(glyph, above);
    return above;
}

std::optional<CellText> CellText::place(const QString &source, double width, double height, double pt, HAlign align,
                                        bool fit, double unitsPerPt, Faces &faces)
{
    if (!faces.isValid())
        return std::nullopt;
    const double ptGiven = pt;
    QString text = source;
    // Pairs are replaced before lone '\r', so "\r\n" becomes one break rather than two.
    if (text.contains(u'\r'))
        text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // a soft hyphen only shows where a word breaks, which this layout never asks of it
    text.remove(QChar(0x00AD));
    // The lines are found in points from the face's design units, never from
    // a device's rounded advances: the preview, the printer, the images and
    // the PDF break every text at the same places.
    const QRawFont &design = faces.design();
    const double unitsPerEm = design.pixelSize();
    const QList<quint32> glyphs = design.glyphIndexesForString(text);
    if (glyphs.size() != text.size())
        return std::nullopt; // surrogate pairs: left to the full text layout
    // Glyph 0 is the face's missing glyph; '\n' is exempt because it is only a break and is never
    // drawn.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (glyphs[i] == 0 && text[i] != u'\n')
            return std::nullopt;
    QList<double> designAdvances(glyphs.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        designAdvances[i] = faces.advance(glyphs[i]);
    // Half a millimetre is about 1.42 pt of padding on each side.
    const double pad = PaddingMm * 72 / 25.4;
    const double widthPt = width / unitsPerPt, heightPt = height / unitsPerPt;
    // Even a box narrower than its padding keeps 0.1 pt of room, so its text still breaks, a glyph
    // at a time.
    const double room = std::max(widthPt - 2 * pad, 0.1);
    if (fit) {
        // the widest word sets the size at once; the steps below only make room for the lines
        double widest = 0, word = 0;
        // Runs to i == size so that the last word is counted too; spaces and '\n' end a word.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u' ' || text[i] == u'\n') {
                widest = std::max(widest, word);
                word = 0;
            } else {
                word += designAdvances[i];
            }
        }
        // Design units to points. For example, a 120 pt widest word in 100 pt of room at 10 pt
        // gives 10 × 0.8325 ≈ 8.3 pt, while a ratio under 0.6 stops at 6 pt. The 0.999 keeps
        // rounding from breaking that word again.
        widest *= pt / unitsPerEm;
        if (widest > room)
            pt *= std::max(room / widest * 0.999, MinFit);
    }
    for (int step = 0;; ++step) {
        const double perUnit = pt / unitsPerEm;
        QList<double> advances(designAdvances.size());
        for (qsizetype i = 0; i < advances.size(); ++i)
            advances[i] = designAdvances[i] * perUnit;
        const double ascent = design.ascent() * perUnit;
        const double lineHeight = (design.ascent() + design.descent()) * perUnit;
        Broken b = breakLines(text, glyphs, advances, room, lineHeight, heightPt);
        // Each retry shrinks by a tenth down to the floor, e.g. 10 pt gives 9, 8.1, 7.29, 6.56,
        // then 6; after five retries the last layout is kept, cut if it still overflows.
        if (fit && step < 5 && (b.brokeWord || b.height > heightPt)) {
            pt = std::max(pt * 0.9, ptGiven * MinFit);
            continue;
        }
        CellText out;
        out.pixelSize = pt * unitsPerPt;
        out.cut = b.height > heightPt;
        // A fitting text is centred vertically, e.g. two 6 pt lines in a 20 pt box start 4 pt
        // down; a cut text starts at the top. y is each line's baseline, its top plus the ascent.
        const double top = out.cut ? 0 : (heightPt - b.height) / 2;
        double y = top + ascent;
        for (qsizetype i = 0; i < b.lines.size(); ++i, y += lineHeight) {
            if (y - ascent > heightPt)
                break;
            CellText::Line &line = b.lines[i];
            if (out.cut) {
                // The line's tallest glyph decides, its design units turned into points by
                // perUnit.
                double ink = 0;
                for (const quint32 g : line.glyphs)
                    ink = std::max(ink, faces.inkAbove(g));
                if (y - ink * perUnit >= heightPt)
                    continue; // wholly below the box: clipped away
            }
            // Left and right keep the padding; centring uses the whole box width, e.g. a 30 pt
            // line in a 50 pt box starts at 10 pt.
            const double x = align == HAlign::Left    ? pad
                             : align == HAlign::Right ? widthPt - pad - b.widths[i]
                                                      : (widthPt - b.widths[i]) / 2;
            // Layout ran in points; the origin and the glyph positions are scaled into the box's
            // units here.
            line.origin = QPointF(x, y) * unitsPerPt;
            for (QPointF &p : line.positions)
                p *= unitsPerPt;
            // A blank or all-space line keeps its place in the spacing but is not output.
            if (!line.glyphs.isEmpty())
                out.lines.append(std::move(line));
        }
        return out;
    }
}

} // namespace Print
