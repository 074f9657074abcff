/*
 * Lays out the prepared sheets as a vertical column of paper rectangles on a scrollable desk, each
 * pitch() below the last, and converts between scroll positions, viewport pixels and paper
 * millimetres. dotsPerMm() is the one scale: the screen's dots per millimetre times m_zoom or, in
 * a fit mode, whatever fits the viewport, and every geometry method and updateScrollBars() follow
 * it. Zoom, fit and scroll changes end in updateCurrent() or showSheet(), which keep m_current and
 * emit currentSheetChanged. paintEvent draws only the sheets in sight, and clicks are mapped back
 * through hit() to a cell and reported as cellActivated.
 */
#include "SheetView.h"

#include "core/print/PrintSheets.h"
#include "core/print/SheetRenderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

SheetView::SheetView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The dark role fills the desk around and between the sheets; the white paper is painted over
    // it in paintEvent.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // An arrow step on either scroll bar moves the content by 24 pixels.
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

void SheetView::setSheets(const Print::PreparedSheets *sheets)
{
    // Only the pointer is kept, so the sheets must outlive this view or be replaced first; a null
    // pointer shows an empty desk, since count() then returns 0.
    m_sheets = sheets;
    sheetsReset();
}

void SheetView::sheetsReset()
{
    // Old marks are dropped because their sheet and cell numbers may not exist in the new sheets;
    // sheet 0 is announced as current even when there are none.
    m_markSheet = m_markCell = -1;
    m_current = 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT currentSheetChanged(0);
}

int SheetView::count() const
{
    return m_sheets ? m_sheets->count() : 0;
}

// Pixels per paper millimetre. logicalDpiX()/25.4 is the screen's own scale, e.g. 96/25.4 ≈ 3.78,
// so zoom 1.0 paints the paper at its real size. In a fit mode m_zoom is ignored: the paper's
// width, and for Fit::Page also its height, is spread over the viewport less a Gap on each side,
// then held within MinZoom..MaxZoom of the screen scale.
double SheetView::dotsPerMm() const
{
    const double screen = logicalDpiX() / 25.4;
    if (m_fit == Fit::None)
        return screen * m_zoom;
    const double byWidth = (viewport()->width() - 2.0 * Gap) / Print::PaperWidth;
    const double byHeight = (viewport()->height() - 2.0 * Gap) / Print::PaperHeight;
    const double fitted = m_fit == Fit::Width ? byWidth : std::min(byWidth, byHeight);
    return std::clamp(fitted, screen * MinZoom, screen * MaxZoom);
}

double SheetView::pageWidth() const
{
    return Print::PaperWidth * dotsPerMm();
}

double SheetView::pageHeight() const
{
    return Print::PaperHeight * dotsPerMm();
}

QPointF SheetView::sheetOrigin(int index) const
{
    const double contentWidth = pageWidth() + 2.0 * Gap;
    // narrower than the view: the sheets stand in the middle
    const double left = contentWidth < viewport()->width() ? (viewport()->width() - pageWidth()) / 2.0
                                                           : Gap - horizontalScrollBar()->value();
    // Sheet i starts i pitches below the first, which stands Gap below the desk's top; subtracting
    // the vertical scroll value turns desk coordinates into viewport ones.
    return {left, Gap + index * pitch() - verticalScrollBar()->value()};
}

// The desk is one page wide and count() pitches tall plus a Gap margin; each range is how far the
// desk reaches past the viewport, never below 0, so a desk smaller than the view cannot scroll.
void SheetView::updateScrollBars()
{
    const QSize view = viewport()->size();
    const int width = int(std::ceil(pageWidth() + 2.0 * Gap));
    const int height = int(std::ceil(count() * pitch() + Gap));
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void SheetView::setZoom(double zoom)
{
    m_fit = Fit::None;
    // Anchoring at the viewport's top centre keeps the top edge of what is shown in place while
    // the scale changes.
    applyZoom(zoom, QPointF(viewport()->width() / 2.0, 0));
}

void SheetView::setFit(Fit fit)
{
    if (fit == Fit::None) {
        setZoom(m_zoom); // the fitted scale stays, now fixed
        return;
    }
    // The current sheet is taken before the scale changes, because the scroll-bar changes that
    // follow can move m_current through updateCurrent().
    const int sheet = m_current;
    m_fit = fit;
    // m_zoom becomes the fitted scale relative to the screen's, so zoomChanged reports the
    // percentage the fit gives and a later return to Fit::None starts from it.
    m_zoom = dotsPerMm() / (logicalDpiX() / 25.4);
    updateScrollBars();
    showSheet(sheet);
    Q_EMIT zoomChanged(m_zoom);
}

// Keeps the paper point under `anchor` (a viewport point) where it is.
void SheetView::applyZoom(double zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const double oldPitch = pitch();
    const double oldDpm = dotsPerMm();
    // The anchor is split into whole pitches and the rest inside one, because the Gap between
    // sheets keeps its size while the sheets grow. E.g. pitch 516 (page 500 + Gap 16), scroll
    // 1000, anchor y 0: y = 984, sheetPart 1, inSheet 468; at double zoom the pitch is 1016 and
    // the new scroll is 1016 + 936 + 16 − 0 = 1968, bringing the same paper point back to the top.
    const double y = verticalScrollBar()->value() + anchor.y() - Gap;
    const double sheetPart = std::floor(y / oldPitch);
    const double inSheet = y - sheetPart * oldPitch;
    const double x = horizontalScrollBar()->value() + anchor.x() - Gap;
    m_zoom = zoom;
    const double ratio = dotsPerMm() / oldDpm;
    // The ranges must grow before the new values are set, or the scroll bars would clamp them to
    // the old, smaller range.
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::lround(sheetPart * pitch() + inSheet * ratio + Gap - anchor.y())));
    horizontalScrollBar()->setValue(int(std::lround(x * ratio + Gap - anchor.x())));
    viewport()->update();
    updateCurrent();
    Q_EMIT zoomChanged(m_zoom);
}

void SheetView::showSheet(int index)
{
    if (count() == 0)
        return;
    index = std::clamp(index, 0, count() - 1);
    // This puts the sheet's top Gap below the viewport's top; near the desk's end the bar stops at
    // its maximum, and setValue runs scrollContentsBy(), whose updateCurrent() may pick another
    // sheet first.
    verticalScrollBar()->setValue(int(std::lround(index * pitch())));
    viewport()->update();
    // the chosen sheet is current even where the desk's end keeps it low
    if (m_current != index) {
        m_current = index;
        Q_EMIT currentSheetChanged(index);
    }
}

void SheetView::showCell(int sheet, int cell)
{
    m_markSheet = sheet;
    m_markCell = cell;
    // A sheet out of range or a negative cell only stores the mark (−1, −1 clears it) and
    // repaints; nothing scrolls.
    if (sheet >= 0 && sheet < count() && cell >= 0) {
        const QRectF r = m_sheets->sheet(sheet).cells.at(cell).rect;
        const double dpm = dotsPerMm();
        // Cell rectangles are in paper millimetres; adding the sheet's place on the desk gives
        // desk pixels comparable with the scroll values.
        const double top = Gap + sheet * pitch() + r.top() * dpm;
        const double bottom = Gap + sheet * pitch() + r.bottom() * dpm;
        QScrollBar *v = verticalScrollBar();
        // Only a cell not wholly in sight scrolls the view, and then it lands a third of the way
        // down rather than at the very edge.
        if (top < v->value() || bottom > v->value() + viewport()->height())
            v->setValue(int(std::lround(top - viewport()->height() / 3.0)));
        QScrollBar *h = horizontalScrollBar();
        const double left = Gap + r.left() * dpm;
        const double right = Gap + r.right() * dpm;
        if (left < h->value() || right > h->value() + viewport()->width())
            h->setValue(int(std::lround(left - Gap)));
        updateCurrent();
        // The found sheet is then made current outright, as in showSheet(), in case the desk's end
        // left another sheet in the middle.
        if (m_current != sheet) {
            m_current = sheet;
            Q_EMIT currentSheetChanged(sheet);
        }
    }
    viewport()->update();
}

QPoint SheetView::viewPoint(int sheet, QPointF mm) const
{
    // Millimetres times the scale, measured from the paper's corner, rounded to whole pixels.
    return (sheetOrigin(sheet) + mm * dotsPerMm()).toPoint();
}

void SheetView::updateCurrent()
{
    if (count() == 0)
        return;
    const QScrollBar *v = verticalScrollBar();
    int index;
    // Scrolled fully down on a desk taller than the view, the last sheet counts as current even
    // though it may never reach the middle.
    if (v->maximum() > 0 && v->value() == v->maximum() && count() * pitch() + Gap > viewport()->height()) {
        index = count() - 1;
    } else {
        // Otherwise the sheet under the viewport's middle is current. E.g. scroll 0, height 800:
        // middle = 400 − 8 = 392, which with pitch 516 is sheet 0; at scroll 300 it is 692, sheet
        // 1.
        const double middle = v->value() + viewport()->height() / 2.0 - Gap / 2.0;
        index = std::clamp(int(middle / pitch()), 0, count() - 1);
    }
    if (index != m_current) {
        m_current = index;
        Q_EMIT currentSheetChanged(index);
    }
}

void SheetView::paintEvent(QPaintEvent *)
{
    if (count() == 0)
        return;
    QPainter p(viewport());
    const double dpm = dotsPerMm();
    const int top = verticalScrollBar()->value();
    // Only the sheet indices that can meet the band from the scroll value down one view height are
    // painted, so a long set costs a screenful.
    const int first = std::max(0, int((top - Gap) / pitch()));
    const int last = std::min(count() - 1, int((top + viewport()->height()) / pitch()));
    for (int i = first; i <= last; ++i) {
        const QPointF origin = sheetOrigin(i);
        const QRectF paper(origin, QSizeF(pageWidth(), pageHeight()));
        // A translucent black copy 3 pixels down and right is the paper's shadow.
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
        p.fillRect(paper, Qt::white);
        // save()/restore() keep antialiasing and whatever the renderer sets from reaching the next
        // sheet and the mark drawn below.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        Print::SheetRenderer::paint(p, m_sheets->sheet(i), dpm, origin);
        p.restore();
        if (i == m_markSheet && m_markCell >= 0) {
            const QRectF &r = m_sheets->sheet(i).cells.at(m_markCell).rect;
            const QRectF cell(origin + r.topLeft() * dpm, r.size() * dpm);
            p.fillRect(cell, QColor(255, 200, 0, 90));
            p.setPen(QPen(QColor(230, 120, 0), 2));
            p.drawRect(cell);
        }
    }
}

void SheetView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In a fit mode the scale depends on the viewport's size, so the zoom is recomputed and the
    // current sheet, taken first, is put back at the top; at a fixed zoom only the ranges change.
    if (m_fit != Fit::None) {
        const int sheet = m_current;
        m_zoom = dotsPerMm() / (logicalDpiX() / 25.4);
        updateScrollBars();
        showSheet(sheet);
        Q_EMIT zoomChanged(m_zoom);
    } else {
        updateScrollBars();
    }
}

void SheetView::scrollContentsBy(int, int)
{
    // Positions are derived from the scroll values on each paint, so a repaint is all a scroll
    // needs; the current sheet then follows the new position.
    viewport()->update();
    updateCurrent();
}

void SheetView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A standard wheel notch is 120 units and each multiplies the zoom by 1.25: two notches up
    // give 1.5625, one down gives 0.8; partial notches scale by a fractional power.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    // Ctrl-wheel always leaves a fit mode and anchors at the cursor, so the paper point under the
    // pointer stays there.
    m_fit = Fit::None;
    applyZoom(m_zoom * std::pow(1.25, notches), event->position());
    event->accept();
}

bool SheetView::hit(QPoint pos, int &sheet, QPointF &mm) const
{
    if (count() == 0)
        return false;
    const double y = verticalScrollBar()->value() + pos.y() - Gap;
    if (y < 0)
        return false;
    // The pitch holds a sheet and the Gap below it, so a point in that gap maps to this sheet but
    // past its height, and the containment test rejects it, as it does a point beside the paper.
    sheet = int(y / pitch());
    if (sheet >= count())
        return false;
    mm = (QPointF(pos) - sheetOrigin(sheet)) / dotsPerMm();
    return QRectF(0, 0, Print::PaperWidth, Print::PaperHeight).contains(mm);
}

void SheetView::activateAt(QPoint pos, bool doubleClick)
{
    int sheet = -1;
    QPointF mm;
    if (!hit(pos, sheet, mm))
        return;
    const int cell = m_sheets->sheet(sheet).cellAt(mm);
    // Only a cell whose click kind matches counts: a single click activates cells not edited on
    // double click, a double click only those that are. The press before a double click has
    // already gone through with doubleClick false.
    if (cell < 0 || m_sheets->sheet(sheet).cells.at(cell).editsOnDoubleClick() != doubleClick)
        return;
    Q_EMIT cellActivated(sheet, cell);
}

void SheetView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        activateAt(event->position().toPoint(), false);
    QAbstractScrollArea::mousePressEvent(event);
}

void SheetView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        activateAt(event->position().toPoint(), true);
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}
