/*
 * Implements a colour button that opens a popup grid of swatches, stores colours as 24-bit
 * 0x00BBGGRR values and converts them to and from QColor. A swatch click, "Автоматически" or the
 * system dialog all end in choose(), which stores the masked colour, repaints the button icon and
 * emits colorChosen.
 */
#include "ColorSelector.h"

#include "Prompter.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

QColor ColorSelector::toQColor(quint32 bgr)
{
    // Red sits in the low byte: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 ColorSelector::fromQColor(const QColor &c)
{
    // Inverse of toQColor. Any alpha is dropped.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QList<std::pair<quint32, QString>> ColorSelector::swatches()
{
    // named colours as the toolkit names them, the others by their value
    const std::pair<const char16_t *, quint32> named[] = {
        {u"black", 0x000000}, {u"navy", 0x800000},   {u"maroon", 0x000080}, {u"olive", 0x008080},
        {u"green", 0x008000}, {u"teal", 0x808000},   {u"blue", 0xFF0000},   {u"grey", 0x808080},
        {u"red", 0x0000FF},   {u"purple", 0x800080}, {u"fuchsia", 0xFF00FF}, {u"yellow", 0x00FFFF},
        {u"lime", 0x00FF00},  {u"aqua", 0xFFFF00},   {u"silver", 0xC0C0C0}, {u"white", 0xFFFFFF}};
    const QStringList order = {
        u"black"_s, u"13209"_s, u"13107"_s, u"13056"_s, u"6697728"_s, u"navy"_s, u"3486515"_s, u"3355443"_s,
        u"maroon"_s, u"26367"_s, u"olive"_s, u"green"_s, u"teal"_s, u"blue"_s, u"10053222"_s, u"grey"_s,
        u"red"_s, u"39423"_s, u"52377"_s, u"6723891"_s, u"13421619"_s, u"16737843"_s, u"purple"_s, u"10066329"_s,
        u"fuchsia"_s, u"52479"_s, u"yellow"_s, u"lime"_s, u"aqua"_s, u"16763904"_s, u"6697881"_s, u"silver"_s,
        u"13408767"_s, u"10079487"_s, u"10092543"_s, u"13434828"_s, u"16777164"_s, u"16764057"_s, u"16751052"_s,
        u"white"_s};
    QList<std::pair<quint32, QString>> out;
    for (const QString &o : order) {
        bool isNumber = false;
        // A name fails toUInt and is then looked up in the named table. The entry's text is kept
        // as its hint either way.
        quint32 value = o.toUInt(&isNumber);
        if (!isNumber) {
            for (const auto &[name, v] : named) {
                if (o == QStringView(name))
                    value = v;
            }
        }
        out.append({value, o});
    }
    return out;
}

namespace {

QIcon swatchIcon(const QColor &c, QSize size)
{
    // Swatch icons get a grey one-pixel border, so light colours stay visible on the popup.
    QPixmap pm(size);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pm);
}

} // namespace

ColorSelector::ColorSelector(Prompter &prompter, QWidget *parent) : QToolButton(parent), m_prompter(prompter)
{
    setIconSize(QSize(40, 16));
    setPopupMode(QToolButton::InstantPopup);
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(u"ColorPalette"_s);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(m_popup);
    grid->setSpacing(2);
    auto *automatic = new QPushButton(u"Автоматически"_s, m_popup);
    automatic->setObjectName(u"ColorAutomatic"_s);
    automatic->setToolTip(u"Автоматически"_s);
    grid->addWidget(automatic, 0, 0, 1, 8);
    // "Автоматически" chooses 0.
    connect(automatic, &QPushButton::clicked, this, [this] { choose(0); });
    const auto all = swatches();
    for (int i = 0; i < all.size(); ++i) {
        auto *b = new QToolButton(m_popup);
        b->setObjectName(u"Swatch%1"_s.arg(i));
        b->setIcon(swatchIcon(toQColor(all[i].first), QSize(16, 16)));
        b->setToolTip(all[i].second);
        b->setAutoRaise(true);
        const quint32 value = all[i].first;
        connect(b, &QToolButton::clicked, this, [this, value] { choose(value); });
        // Eight swatches per row under the first row. The fortieth swatch (i = 39) lands at row 5,
        // column 7, which leaves row 6 for "Больше цветов".
        grid->addWidget(b, 1 + i / 8, i % 8);
    }
    auto *more = new QPushButton(u"Больше цветов"_s, m_popup);
    more->setObjectName(u"ColorMore"_s);
    more->setToolTip(u"Показать больше цветов"_s);
    grid->addWidget(more, 6, 0, 1, 8);
    connect(more, &QPushButton::clicked, this, &ColorSelector::chooseMore);
    connect(this, &QToolButton::clicked, this, &ColorSelector::openPalette);
    setColor(0);
}

void ColorSelector::setColor(quint32 bgr)
{
    // Bits above 24 are dropped, so 0xFF123456 is stored as 0x123456.
    m_color = bgr & 0xFFFFFF;
    setIcon(swatchIcon(toQColor(m_color), iconSize()));
}

void ColorSelector::choose(quint32 bgr)
{
    setColor(bgr);
    // The signal carries the masked value, not the argument.
    Q_EMIT colorChosen(m_color);
}

void ColorSelector::openPalette()
{
    m_popup->adjustSize();
    // The popup opens just below the button's left edge.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}

void ColorSelector::chooseMore()
{
    // The palette is hidden before the modal dialog opens. Cancelling the dialog returns no value
    // and leaves the colour unchanged.
    m_popup->hide();
    if (const auto c = m_prompter.color(this, toQColor(m_color)))
        choose(fromQColor(*c));
}
