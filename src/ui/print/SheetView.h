#pragma once

#include <QAbstractScrollArea>

namespace Print {
class PreparedSheets;
}

// The prepared sheets one under another on a grey desk, at a zoom where
// 100 % is the paper's real size on the screen. Only the sheets in sight are
// painted, so hundreds of sheets cost no more than one.
class SheetView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Fit { None, Width, Page };

    explicit SheetView(QWidget *parent = nullptr);

    // The sheets shown (not owned); call sheetsReset() when their number changed.
    void setSheets(const Print::PreparedSheets *sheets);
    void sheetsReset();

    double zoom() const { return m_zoom; } // 1.0 is 100 %
    void setZoom(double zoom);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    int currentSheet() const { return m_current; } // 0-based
    void showSheet(int index);
    // Marks a cell (as found) and brings its sheet into sight; -1 clears.
    void showCell(int sheet, int cell);
    int markedSheet() const { return m_markSheet; }
    int markedCell() const { return m_markCell; }

    // Where the point `mm` of a sheet is in the viewport now.
    QPoint viewPoint(int sheet, QPointF mm) const;

    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 4.0;

Q_SIGNALS:
    void currentSheetChanged(int index);
    void zoomChanged(double zoom);
    // A click of the kind the cell answers to: a double click on a header or
    // row cell, a single click on a block or side cell.
    void cellActivated(int sheet, int cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int count() const;
    double dotsPerMm() const;
    double pageWidth() const;
    double pageHeight() const;
    double pitch() const { return pageHeight() + Gap; }
    QPointF sheetOrigin(int index) const; // viewport coordinates of the paper's corner
    // The sheet under a viewport point and the point in its millimetres.
    bool hit(QPoint pos, int &sheet, QPointF &mm) const;
    void activateAt(QPoint pos, bool doubleClick);
    void applyZoom(double zoom, QPointF anchor);
    void updateScrollBars();
    void updateCurrent();

    static constexpr int Gap = 16;

    const Print::PreparedSheets *m_sheets = nullptr;
    double m_zoom = 1.0;
    Fit m_fit = Fit::None;
    int m_current = 0;
    int m_markSheet = -1;
    int m_markCell = -1;
};
