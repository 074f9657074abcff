#include "SheetRenderer.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// Room between a cell's frame and its text, in mm.
constexpr double Padding = 0.5;

struct Text
{
    QPainter &painter;
    double dotsPerMm;
    QString family;

    QFont font(double pt) const
    {
        QFont f(family);
        // point sizes are resolved against the device's resolution; the
        // sheet's scale may differ from it (zoom, image dpi)
        const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
        f.setPointSizeF(pt * 25.4 * dotsPerMm / std::max(deviceDpi, 1));
        f.setKerning(true);
        return f;
    }

    // Lays `text` out in lines of `width`; returns the height taken.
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

    // Draws `text` inside `box` (device units, unturned): wrapped at words
    // (inside a word only when it alone is too wide), centred vertically
    // when it fits and otherwise cut at the box's bottom. With `fit` the
    // font shrinks instead until the text fits: a title block's caption or
    // date broken inside a word, or cut, would read wrong on a signed sheet.
    void draw(const QString &text, const QRectF &box, double pt, HAlign align, bool fit) const
    {
        const double pad = Padding * dotsPerMm;
        const double width = std::max(box.width() - 2 * pad, 1.0);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(align == HAlign::Left ? Qt::AlignLeft : align == HAlign::Right ? Qt::AlignRight
                                                                                            : Qt::AlignHCenter);
        QString shown = text;
        shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u'\n', QChar::LineSeparator);
        std::optional<QTextLayout> layout;
        double height = 0;
        for (int step = 0;; ++step) {
            layout.emplace(shown, font(pt), painter.device());
            layout->setTextOption(option);
            height = layOut(*layout, width, box.height() * 4);
            if (!fit || step == 5 || fits(*layout, height, width, box.height()))
                break;
            pt *= 0.9;
        }
        const double top = height <= box.height() ? (box.height() - height) / 2 : 0;
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        layout->draw(&painter, QPointF(box.left() + pad, box.top() + top));
        painter.restore();
    }

    // Whole words on the lines, and the lines within the height.
    static bool fits(const QTextLayout &layout, double height, double width, double boxHeight)
    {
        if (height > boxHeight)
            return false;
        const QString &text = layout.text();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (line.naturalTextWidth() > width + 0.01)
                return false;
            const int end = line.textStart() + line.textLength();
            // a line that ends inside a word broke it
            if (end < text.size() && end > 0 && !text[end - 1].isSpace() && !text[end].isSpace()
                && text[end - 1] != QChar::LineSeparator)
                return false;
        }
        return true;
    }
};

} // namespace

QString SheetRenderer::fontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString &f : {u"Arial"_s, u"Liberation Sans"_s})
            if (families.contains(f))
                return f;
        return u"Arial"_s;
    }();
    return family;
}

void SheetRenderer::paint(QPainter &painter, const Sheet &sheet, double dotsPerMm, QPointF origin)
{
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin + mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);

    const Text text{painter, dotsPerMm, fontFamily()};
    painter.setPen(Qt::black);
    for (const Cell &c : sheet.cells) {
        if (c.text.isEmpty())
            continue;
        const QRectF box = toDevice(c.rect);
        const bool fit = c.area != Area::Row && c.area != Area::Header;
        if (!c.turned) {
            text.draw(c.text, box, c.fontPt, c.align, fit);
            continue;
        }
        // upward text: the cell's height becomes the line's width
        painter.save();
        painter.translate(box.bottomLeft());
        painter.rotate(-90);
        text.draw(c.text, QRectF(0, 0, box.height(), box.width()), c.fontPt, c.align, fit);
        painter.restore();
    }

    // thin frames first, so the heavy outlines are drawn over them
    struct Frame
    {
        QRectF rect;
        double px;
    };
    QList<Frame> frames;
    frames.reserve(sheet.cells.size() + sheet.outlines.size());
    for (const Cell &c : sheet.cells)
        if (c.linePx > 0)
            frames.append({c.rect, c.linePx});
    for (const Outline &o : sheet.outlines)
        frames.append({o.rect, o.linePx});
    std::stable_sort(frames.begin(), frames.end(), [](const Frame &a, const Frame &b) { return a.px < b.px; });
    double current = -1;
    QPen pen(Qt::black);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    for (const Frame &f : frames) {
        if (f.px != current) {
            current = f.px;
            pen.setWidthF(std::max(pxToMm(f.px) * dotsPerMm, 0.0));
            painter.setPen(pen);
        }
        painter.drawRect(toDevice(f.rect));
    }
    painter.restore();
}

} // namespace Print
