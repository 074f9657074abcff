#include "CellText.h"

#include "SheetRenderer.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// Room between a cell's frame and its text.
constexpr double PaddingMm = 0.5;

struct Broken
{
    QList<CellText::Line> lines;
    QList<double> widths;
    double height = 0;
    bool brokeWord = false;
};

Broken breakLines(const QString &text, const QList<quint32> &glyphs, const QList<QPointF> &advances, double width,
                  double lineHeight, double limit)
{
    Broken out;
    auto emit = [&](qsizetype from, qsizetype to) {
        // spaces at the line's end take no room
        while (to > from && text[to - 1] == u' ')
            --to;
        CellText::Line line;
        double x = 0;
        for (qsizetype i = from; i < to; ++i) {
            line.glyphs.append(glyphs[i]);
            line.positions.append(QPointF(x, 0));
            x += advances[i].x();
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
            const double advance = advances[i].x();
            if (text[i] == u' ') {
                breakAt = i + 1;
                x += advance;
                continue;
            }
            if (x + advance > width && i > start) {
                if (breakAt > start)
                    i = breakAt;
                else
                    out.brokeWord = true;
                break;
            }
            x += advance;
        }
        emit(start, i);
        if (i < text.size() && text[i] == u'\n') {
            start = i + 1;
        } else if (i >= text.size()) {
            break;
        } else {
            start = i;
            while (start < text.size() && text[start] == u' ')
                ++start;
        }
    }
    return out;
}

} // namespace

CellText::Faces::Faces()
{
    QFont f(SheetRenderer::fontFamily());
    f.setHintingPreference(QFont::PreferNoHinting);
    m_base = QRawFont::fromFont(f);
}

const QRawFont &CellText::Faces::at(double pixelSize)
{
    const qint64 key = qRound64(pixelSize * 1024);
    auto it = m_sized.find(key);
    if (it == m_sized.end()) {
        QRawFont raw = m_base;
        raw.setPixelSize(pixelSize);
        it = m_sized.insert(key, raw);
    }
    return *it;
}

bool CellText::Faces::covers(const QString &text) const
{
    if (!m_base.isValid())
        return false;
    for (const QChar c : text)
        if (c != u'\n' && c != u'\r' && !m_base.supportsCharacter(c))
            return false;
    return true;
}

std::optional<CellText> CellText::place(const QString &source, double width, double height, double pt, HAlign align,
                                        bool fit, double unitsPerPt, Faces &faces)
{
    QString text = source;
    if (text.contains(u'\r'))
        text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    const double pad = PaddingMm * 72 / 25.4 * unitsPerPt;
    const double room = std::max(width - 2 * pad, 1.0);
    // the glyphs do not change with the size, only their advances
    if (!faces.isValid())
        return std::nullopt;
    const QRawFont *raw = &faces.at(pt * unitsPerPt);
    const QList<quint32> glyphs = raw->glyphIndexesForString(text);
    if (glyphs.size() != text.size())
        return std::nullopt; // surrogate pairs: left to the full text layout
    for (qsizetype i = 0; i < text.size(); ++i)
        if (glyphs[i] == 0 && text[i] != u'\n')
            return std::nullopt;
    for (int step = 0;; ++step) {
        const QList<QPointF> advances = raw->advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        const double lineHeight = raw->ascent() + raw->descent();
        Broken b = breakLines(text, glyphs, advances, room, lineHeight, height);
        if (fit && step < 5 && (b.brokeWord || b.height > height)) {
            pt *= 0.9;
            raw = &faces.at(pt * unitsPerPt);
            continue;
        }
        CellText out;
        out.pixelSize = pt * unitsPerPt;
        out.cut = b.height > height;
        const double top = out.cut ? 0 : (height - b.height) / 2;
        double y = top + raw->ascent();
        for (qsizetype i = 0; i < b.lines.size(); ++i) {
            if (y - raw->ascent() > height)
                break;
            CellText::Line &line = b.lines[i];
            const double x = align == HAlign::Left    ? pad
                             : align == HAlign::Right ? width - pad - b.widths[i]
                                                      : (width - b.widths[i]) / 2;
            line.origin = QPointF(x, y);
            if (!line.glyphs.isEmpty())
                out.lines.append(std::move(line));
            y += lineHeight;
        }
        return out;
    }
}

} // namespace Print
