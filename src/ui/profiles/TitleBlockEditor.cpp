/*
 * Draws the 185 × 55 mm title block at m_scale pixels per millimetre and lays a frameless line
 * edit over each cell that a profile field fills. Geometry is given in millimetres from the lower
 * left corner, and both cell() and paintEvent flip y to screen coordinates. refresh() copies the
 * current row of the profiles table into the edits and runs whenever that table moves, resets or
 * changes a row. Typing goes back through Table::edit and setValue, and a thrown RanvekoError
 * becomes editFailed. fit() shrinks a field's font as its text grows.
 */
#include "TitleBlockEditor.h"

#include "core/data/Table.h"
#include "core/common/Error.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// fit() never shrinks a font below this pixel size.
constexpr int SmallestPixelSize = 8;
// Property holding each edit's starting pixel size, so that fit() can grow the font back when the
// text gets shorter.
constexpr char BasePixelSize[] = "basePixelSize";

} // namespace

TitleBlockEditor::TitleBlockEditor(Table &profiles, QWidget *parent) : QWidget(parent), m_table(profiles)
{
    setObjectName(u"TitleBlockEditor"_s);
    // The 1-pixel offset on each side keeps the 1.5-pixel border lines inside the widget: int(185
    // × 4.2) + 2 = 779 by int(55 × 4.2) + 2 = 233.
    setFixedSize(int(185 * m_scale) + 2, int(55 * m_scale) + 2);
    // x and y in millimetres from the block's lower left corner
    place(u"Tip"_s, 65, 45, 185, 55, 30);
    place(u"Shifr"_s, 65, 30, 185, 45, 100);
    place(u"Nazn"_s, 65, 15, 135, 30, 100);
    place(u"NameObj"_s, 65, 0, 135, 15, 100);
    place(u"OrgName"_s, 135, 0, 185, 15, 100);
    // Six signature rows sit under the caption row (30–35 mm): i = 1 gives the 25–30 mm row and i
    // = 6 the 0–5 mm row.
    for (int i = 1; i <= 6; ++i) {
        const double top = 35 - 5 * i;
        place(u"sh1%1"_s.arg(i), 0, top - 5, 20, top, 20);
        place(u"sh2%1"_s.arg(i), 20, top - 5, 40, top, 20);
        place(u"Date%1"_s.arg(i), 55, top - 5, 65, top, 10);
    }
    refresh();
    connect(&profiles, &Table::currentChanged, this, &TitleBlockEditor::refresh);
    connect(&profiles, &Table::reset, this, &TitleBlockEditor::refresh);
    connect(&profiles, &Table::rowChanged, this, &TitleBlockEditor::refresh);
}

QRectF TitleBlockEditor::cell(double x1, double y1, double x2, double y2) const
{
    // y2 is the upper edge, so it becomes the top: Tip (65, 45, 185, 55) maps to x 274, y 1, width
    // 504, height 42.
    return QRectF(1 + x1 * m_scale, 1 + (55 - y2) * m_scale, (x2 - x1) * m_scale, (y2 - y1) * m_scale);
}

void TitleBlockEditor::place(const QString &field, double x1, double y1, double x2, double y2, int maxLength)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(u"Ed"_s + field);
    e->setFrame(false);
    e->setMaxLength(maxLength);
    // Wide cells such as Tip (120 mm) are centred, and narrow ones such as the 20 mm signature
    // columns are left-aligned.
    e->setAlignment(x2 - x1 > 40 ? Qt::AlignCenter : Qt::AlignLeft);
    // Shrunk so that the edit does not cover the drawn lines.
    e->setGeometry(cell(x1, y1, x2, y2).adjusted(1.5, 1.5, -1, -1).toRect());
    QFont f = e->font();
    // 55 % of the cell height, clamped to 9–14 px: a 10 mm cell gives 23 → 14, and a 5 mm cell
    // gives 11.55 → 11.
    f.setPixelSize(std::clamp(int((y2 - y1) * m_scale * 0.55), 9, 14));
    e->setFont(f);
    e->setProperty(BasePixelSize, f.pixelSize());
    // textChanged also fires on setText from refresh(), so loaded texts are fitted as well.
    // textEdited below fires only on typing, so refresh() never writes back.
    connect(e, &QLineEdit::textChanged, e, [e] { fit(e); });
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        try {
            m_table.edit();
            m_table.setValue(field, text);
        } catch (const RanvekoError &err) {
            Q_EMIT editFailed(err.message());
        }
    });
    m_edits.insert(field, e);
}

void TitleBlockEditor::fit(QLineEdit *e)
{
    // 6 px of the contents width is kept for the edit's own text margins.
    const int room = e->contentsRect().width() - 6; // the field's own margins
    QFont f = e->font();
    int px = e->property(BasePixelSize).toInt();
    f.setPixelSize(px);
    // Takes one pixel off at a time, stopping at SmallestPixelSize even if the text still
    // overflows.
    while (px > SmallestPixelSize && QFontMetrics(f).horizontalAdvance(e->text()) > room)
        f.setPixelSize(--px);
    e->setFont(f);
    e->setToolTip(QFontMetrics(f).horizontalAdvance(e->text()) > room ? e->text() : QString());
}

void TitleBlockEditor::refresh()
{
    // With no active table or no rows, every field is blanked and disabled.
    const bool has = m_table.isActive() && !m_table.isEmpty();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        QLineEdit *e = it.value();
        const QString text = has ? m_table.text(it.key()) : QString();
        // Only a real difference is written, so a field whose text already matches the row keeps
        // its cursor and selection.
        if (e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0); // the start of a long text, not its end
        }
        e->setEnabled(has);
    }
}

void TitleBlockEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Lines use the same millimetre-to-pixel mapping as cell(), with y measured upward from the
    // bottom edge.
    p.fillRect(rect(), palette().base());
    p.setPen(QPen(palette().text().color(), 1.5));
    auto ln = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QPointF(1 + x1 * m_scale, 1 + (55 - y1) * m_scale), QPointF(1 + x2 * m_scale, 1 + (55 - y2) * m_scale));
    };
    // the lines of the first sheet's title block, x from its left edge
    ln(0, 0, 0, 55);
    ln(0, 55, 185, 55);
    ln(185, 55, 185, 0);
    ln(185, 0, 0, 0);
    ln(65, 55, 65, 0);
    ln(55, 0, 55, 55);
    ln(40, 55, 40, 0);
    ln(30, 30, 30, 55);
    ln(20, 55, 20, 0);
    ln(10, 30, 10, 55);
    // Horizontal rules every 5 mm from 50 down to 5 across the left 65 mm.
    for (int y = 50; y >= 5; y -= 5)
        ln(0, y, 65, y);
    ln(65, 15, 185, 15);
    ln(185, 25, 135, 25);
    ln(185, 30, 65, 30);
    ln(65, 45, 185, 45);
    ln(165, 30, 165, 15);
    ln(150, 15, 150, 30);
    ln(135, 30, 135, 0);
    QFont f = font();
    // Captions use a fixed 11 px, independent of m_scale.
    f.setPixelSize(11);
    p.setFont(f);
    auto caption = [&](double x1, double y1, double x2, double y2, const QString &text) {
        p.drawText(cell(x1, y1, x2, y2), Qt::AlignCenter, text);
    };
    caption(0, 30, 10, 35, u"Изм."_s);
    caption(10, 30, 20, 35, u"Кол.уч"_s);
    caption(20, 30, 30, 35, u"Лист"_s);
    caption(30, 30, 40, 35, u"№док"_s);
    caption(40, 30, 55, 35, u"Подпись"_s);
    caption(55, 30, 65, 35, u"Дата"_s);
    caption(135, 25, 150, 30, u"Стадия"_s);
    caption(150, 25, 165, 30, u"Лист"_s);
    caption(165, 25, 185, 30, u"Листов"_s);
    caption(135, 15, 150, 25, u"РП"_s);
}
