/*
 * Draws a sheet's cell texts and frames through a QPainter: paint maps each cell's millimetre
 * rectangle onto device units, hands its text to Text::draw and then strokes the frames.
 * Text::draw first asks CellText::place for glyphs laid out in the faces; when that gives nothing
 * it falls back to drawLayout, which runs Qt's QTextLayout and, for cells that must fit, shrinks
 * the point size in 10% steps until fits accepts the layout. All drawing happens between one
 * save/restore pair, so the caller's painter state comes back as it was.
 */
#include "SheetRenderer.h"

#include "CellText.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// Bundles what every cell's text needs: the painter, the sheet-to-device scale and the font
// family; faces goes to CellText::place and supplies the raw font for a placed pixel size.
struct Text
{
    QPainter &painter;
    double dotsPerMm;
    QString family;
    CellText::Faces faces;

    // Point sizes are resolved against the device's resolution; the sheet's
    // scale may differ from it (zoom, image dpi).
    QFont font(double pt) const
    {
        QFont f(family);
        // Without a device, 96 dpi is assumed; the max below keeps a zero dpi from dividing by
        // zero.
        const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
        // Example: at dotsPerMm 96/25.4 on a 96 dpi device the size stays pt; at twice that scale,
        // 10 pt becomes 20 pt.
        f.setPointSizeF(pt * 25.4 * dotsPerMm / std::max(deviceDpi, 1));
        return f;
    }

    void draw(const QString &text, const QRectF &box, double pt, HAlign align, bool fit)
    {
        // The last argument is device pixels per point: at dotsPerMm 4 it is 4 × 25.4 / 72 ≈ 1.41.
        const std::optional<CellText> placed =
            CellText::place(text, box.width(), box.height(), pt, align, fit, dotsPerMm * 25.4 / 72, faces);
        // No placement: Qt's layout draws the text instead.
        if (!placed) {
            drawLayout(text, box, pt, align, fit);
            return;
        }
        // A cut placement overflows the box, so the clip is pushed and popped under the same flag.
        if (placed->cut) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
        }
        // One glyph run is reused; each line only swaps its glyphs and positions, placed from the
        // box's corner plus the line's origin.
        QGlyphRun run;
        run.setRawFont(faces.at(placed->pixelSize));
        for (const CellText::Line &line : placed->lines) {
            run.setGlyphIndexes(line.glyphs);
            run.setPositions(line.positions);
            painter.drawGlyphRun(box.topLeft() + line.origin, run);
        }
        if (placed->cut)
            painter.restore();
    }

    // Breaks the layout into lines of the given width stacked from y 0 and returns their total
    // height; it stops once that passes limit, so a long text in a small box is not laid out to
    // its end.
    static double layOut(QTextLayout &layout, double width, double limit)
    {
        layout.beginLayout();
        double height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (height > limit)
                break; // nothing below this can show
        }
        layout.endLayout();
        return height;
    }

    // Whole words on the lines, and the lines within the height.
    static bool fits(const QTextLayout &layout, double height, double width, double boxHeight)
    {
        if (height > boxHeight)
            return false;
        const QString &text = layout.text();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The 0.01 allows for rounding in the natural width.
            if (line.naturalTextWidth() > width + 0.01)
                return false;
            const int end = line.textStart() + line.textLength();
            // A line ending between two non-space characters means the anywhere-wrap split a word,
            // as in "abc|def"; a line ended by a forced line separator is allowed.
            if (end < text.size() && end > 0 && !text[end - 1].isSpace() && !text[end].isSpace()
                && text[end - 1] != QChar::LineSeparator)
                return false;
        }
        return true;
    }

    // The same rules through Qt's text layout, for texts the face cannot
    // show alone: it finds other fonts for the missing characters.
    void drawLayout(const QString &text, const QRectF &box, double pt, HAlign align, bool fit)
    {
        // Padding goes on the left and right only; the width is kept at one device unit at least
        // so a tiny box still gets a layout.
        const double pad = CellText::PaddingMm * dotsPerMm;
        const double width = std::max(box.width() - 2 * pad, 1.0);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(align == HAlign::Left ? Qt::AlignLeft : align == HAlign::Right ? Qt::AlignRight
                                                                                            : Qt::AlignHCenter);
        QString shown = text;
        // Every break style becomes LineSeparator, so the text stays one paragraph and the
        // alignment holds for each line.
        shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u'\n', QChar::LineSeparator);
        std::optional<QTextLayout> layout;
        double height = 0;
        // At most six layouts, steps 0 to 5; the last is drawn even if it does not fit, at 0.9^5 ≈
        // 0.59 of the size, so 10 pt ends near 5.9 pt. Without fit only one layout is made.
        for (int step = 0;; ++step) {
            layout.emplace(shown, font(pt), painter.device());
            layout->setTextOption(option);
            // Lines stop at four box heights; fits rejects such a layout anyway.
            height = layOut(*layout, width, box.height() * 4);
            if (!fit || step == 5 || fits(*layout, height, width, box.height()))
                break;
            pt *= 0.9;
        }
        // Centred vertically when the text fits, otherwise top-aligned so its first lines show.
        const double top = height <= box.height() ? (box.height() - height) / 2 : 0;
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        // Only the runs with ink inside the box: a clip hides the others from
        // sight, not from a PDF's text.
        const QPointF origin(box.left() + pad, box.top() + top);
        for (int i = 0; i < layout->lineCount(); ++i) {
            for (const QGlyphRun &run : layout->lineAt(i).glyphRuns()) {
                // run.boundingRect() is in layout coordinates, so adding top places it in the box.
                if (top + run.boundingRect().top() < box.height())
                    painter.drawGlyphRun(origin, run);
            }
        }
        painter.restore();
    }
};

} // namespace

QString SheetRenderer::fontFamily()
{
    // Looked up once per process; later calls return the cached name.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString &f : {u"Arial"_s, u"Liberation Sans"_s})
            if (families.contains(f))
                return f;
        // With neither family installed, the name stays Arial.
        return u"Arial"_s;
    }();
    return family;
}

void SheetRenderer::paint(QPainter &painter, const Sheet &sheet, double dotsPerMm, QPointF origin)
{
    // Example: the mm rect (10, 20, 30, 5) at dotsPerMm 4 and origin (0, 0) becomes (40, 80, 120,
    // 20).
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin + mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm);
    };
    painter.save();
    // Frames stay crisp without antialiasing, while text keeps its own.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // No brush, so drawRect below only outlines the frames and never paints over the text.
    painter.setBrush(Qt::NoBrush);

    Text text{painter, dotsPerMm, fontFamily(), {}};
    painter.setPen(Qt::black);
    for (const Cell &c : sheet.cells) {
        if (c.text.isEmpty())
            continue;
        const QRectF box = toDevice(c.rect);
        // Row and header cells keep their set size and are never shrunk.
        const bool fit = c.area != Area::Row && c.area != Area::Header;
        if (!c.turned) {
            text.draw(c.text, box, c.fontPt, c.align, fit);
            continue;
        }
        // upward text: the cell's height becomes the line's width
        painter.save();
        // After moving to the bottom-left corner and turning by -90°, x runs up the cell and y to
        // the right, so width and height swap.
        painter.translate(box.bottomLeft());
        painter.rotate(-90);
        text.draw(c.text, QRectF(0, 0, box.height(), box.width()), c.fontPt, c.align, fit);
        painter.restore();
    }

    // -1 matches no width, so the first frame always sets the pen; after that the pen changes only
    // when a frame's width differs from the one before.
    double current = -1;
    QPen pen(Qt::black);
    // Miter joins and square caps close the rectangles' corners.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    for (const Outline &f : sheet.frames()) {
        if (f.linePx != current) {
            current = f.linePx;
            // linePx goes through pxToMm to millimetres, then to device units; a negative result
            // is clamped to 0, which Qt draws as a cosmetic one-pixel line.
            pen.setWidthF(std::max(pxToMm(f.linePx) * dotsPerMm, 0.0));
            painter.setPen(pen);
        }
        painter.drawRect(toDevice(f.rect));
    }
    painter.restore();
}

} // namespace Print
