#pragma once

#include "PrintSheets.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <optional>

namespace Print {

// A cell's text broken into lines straight from the font's glyphs and
// advances: the sheets hold thousands of short texts in one font that
// covers them, and the renderer and the PDF writer must place them alike.
// Wrapped at words (inside a word only when it alone is too wide), centred
// vertically when it fits, otherwise cut at the box's bottom; with `fit`
// the font shrinks instead until the text fits whole. A cut text keeps only
// the lines with ink inside the box: what the PDF holds as text is what shows.
class CellText
{
public:
    // Room between a cell's frame and its text.
    static constexpr double PaddingMm = 0.5;

    struct Line
    {
        QList<quint32> glyphs;
        QList<QPointF> positions; // from the line's start
        QPointF origin;           // baseline start, from the box's top left
    };
    double pixelSize = 0;         // the font size used, in the box's units
    QList<Line> lines;
    bool cut = false;             // lines reach below the box: clip to it

    // In a box of `width` × `height` units where a point is `unitsPerPt`
    // units. Nothing when the font lacks a character of the text.
    // "Arial" as resolved on this machine, at the sizes asked for; kept for
    // a whole drawing, as finding or sizing a face is slow next to placing
    // one text.
    class Faces
    {
    public:
        Faces();
        bool isValid() const { return m_base.isValid(); }
        const QRawFont &at(double size);
        // The face sized to its em square: advances in exact design units.
        const QRawFont &design() const { return m_design; }
        // A glyph's advance in design units, asked of the face once.
        double advance(quint32 glyph);
        // How far its ink reaches above the baseline, in design units.
        double inkAbove(quint32 glyph);

    private:
        QRawFont m_base;
        QRawFont m_design;
        QHash<qint64, QRawFont> m_sized;
        QHash<quint32, double> m_advances;
        QHash<quint32, double> m_inkAbove;
    };

    static std::optional<CellText> place(const QString &text, double width, double height, double pt,
                                         HAlign align, bool fit, double unitsPerPt, Faces &faces);
};

} // namespace Print
