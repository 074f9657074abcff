/*
 * Turns a Styles::Look into the application palette and two style sheets, one for the whole
 * application and one for the ribbon. Gradient ends, the menu colour and disabled colours are
 * derived in each call by shades(), which both sheets and styleSheetTexts share, so the text and
 * background pairs the list reports are the ones the sheets paint. The hover and tip colours stay
 * the same in every look. apply sets the palette, then the application sheet, then the ribbon's
 * sheet when a ribbon is given.
 */
#include "Looks.h"

#include "Ribbon.h"

#include <QApplication>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace Looks {

namespace {

// The derived colours both style sheets and their text list are built from.
struct Shades
{
    QColor chromeTop, chromeBottom; // tab strip and caption
    QColor bandTop, bandBottom;     // the page behind the groups
    QColor faceTop, faceBottom;     // a group, a selected tab, a header section
    // Menu background, a little lighter than the face.
    QColor menu;
    // Text on an accent-coloured selection, picked by Styles::readableOn.
    QColor selectionText;
    // Disabled text on the face and on the menu, both from dimmed.
    QColor faceDisabled, menuDisabled;
    // The application button's gradient centre and its letter colour.
    QColor appTop, appText;
};

// A disabled text: half way to its background, still seen, plainly not active.
QColor dimmed(const QColor &text, const QColor &background)
{
    // Each channel is the integer mean: black text on white gives (127, 127, 127).
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}

// Tops are made lighter and bottoms darker than their base colour, so each pair runs light to dark
// down the vertical gradients; lighter(106) raises the brightness by 6 percent.
Shades shades(const Styles::Look &look)
{
    Shades s;
    s.chromeTop = look.chrome.lighter(106);
    s.chromeBottom = look.chrome.darker(104);
    s.bandTop = look.face.lighter(102);
    s.bandBottom = look.face.darker(106);
    s.faceTop = look.face.lighter(106);
    s.faceBottom = look.face.darker(104);
    s.menu = look.face.lighter(104);
    s.selectionText = Styles::readableOn(look.accent);
    s.faceDisabled = dimmed(look.faceText, look.face);
    s.menuDisabled = dimmed(look.faceText, s.menu);
    s.appText = Styles::readableOn(look.accent);
    // the shine moves away from the letter's colour, never towards it
    s.appTop = s.appText == Qt::white ? look.accent.darker(125) : look.accent.lighter(115);
    return s;
}

QString hex(const QColor &c)
{
    // QColor::name() gives the "#rrggbb" form the style sheets take, without alpha.
    return c.name();
}

// Hover and key-tip colours are fixed and do not follow the look.
const QColor HoverFace(0xFDE9A4);
const QColor HoverBorder(0xE5C365);
const QColor HoverText(0x1E1E1E);
const QColor TipFace(0xFFFBE0);
const QColor TipText(0x1E1E1E);

} // namespace

QPalette palette(const Styles::Look &look)
{
    // Starting from the style's standard palette leaves every role not set below as the style has
    // it.
    QPalette p = QApplication::style()->standardPalette();
    // Editable fields keep white with black text in every look, a dark one too; when disabled,
    // their base takes the window colour.
    const QColor base(Qt::white);
    const QColor text(Qt::black);
    // Active and Inactive get the same colour, so these roles don't change when the window loses
    // focus; Disabled gets its own.
    auto set = [&p](QPalette::ColorRole role, const QColor &c, const QColor &disabled) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, look.window, look.window);
    set(QPalette::WindowText, look.windowText, dimmed(look.windowText, look.window));
    set(QPalette::Base, base, look.window);
    set(QPalette::AlternateBase, look.face.lighter(108), look.window);
    set(QPalette::Text, text, dimmed(look.windowText, look.window));
    set(QPalette::PlaceholderText, QColor(0x6B6B6B), QColor(0x8F8F8F));
    // A dark look's plain buttons are dark too: a flat tool button draws its
    // text straight on the window.
    const QColor button = look.dark ? look.window.lighter(115) : look.face;
    const QColor buttonText = look.dark ? look.windowText : look.faceText;
    set(QPalette::Button, button, button);
    set(QPalette::ButtonText, buttonText, dimmed(buttonText, button));
    set(QPalette::Highlight, look.accent, look.accent.lighter(120));
    set(QPalette::HighlightedText, Styles::readableOn(look.accent), Styles::readableOn(look.accent));
    set(QPalette::ToolTipBase, TipFace, TipFace);
    set(QPalette::ToolTipText, TipText, TipText);
    set(QPalette::Link, look.faceAccentText, look.faceAccentText);
    set(QPalette::LinkVisited, look.faceAccentText.darker(130), look.faceAccentText);
    set(QPalette::BrightText, Qt::white, Qt::white);
    set(QPalette::Light, look.face.lighter(130), look.face.lighter(130));
    set(QPalette::Midlight, look.face.lighter(110), look.face.lighter(110));
    set(QPalette::Mid, look.face.darker(130), look.face.darker(130));
    set(QPalette::Dark, look.face.darker(160), look.face.darker(160));
    set(QPalette::Shadow, look.face.darker(300), look.face.darker(300));
    return p;
}

QString applicationStyleSheet(const Styles::Look &look)
{
    const Shades s = shades(look);
    // Each arg call fills the lowest-numbered markers still left: the first fills %1 to %9, the
    // second %10 to %12. A marker used more than once, such as %3 for every border, is filled
    // everywhere it appears.
    return uR"(
QMenu { background: %1; color: %2; border: 1px solid %3; }
QMenu::item:selected { background: %4; color: %5; }
QMenu::item:disabled { color: %6; }
QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %7, stop:1 %8); color: %9;
             border-top: 1px solid %3; }
QStatusBar QLabel { color: %9; }
QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %10, stop:1 %11); color: %2;
                       border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 2px; }
QToolBar { background: %10; border-bottom: 1px solid %3; }
QToolBar QToolButton { color: %2; }
QLabel[accent="true"] { color: %12; }
)"_s.arg(hex(s.menu), hex(look.faceText), hex(look.border), hex(look.accent), hex(s.selectionText),
          hex(s.menuDisabled), hex(s.chromeTop), hex(s.chromeBottom), hex(look.chromeText))
        .arg(hex(s.faceTop), hex(s.faceBottom), hex(look.windowAccentText));
}

QString ribbonStyleSheet(const Styles::Look &look)
{
    const Shades s = shades(look);
    // Filled the same way in three calls: %1 to %9, then %10 to %18, then %19 and %20.
    return uR"(
Ribbon { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); border-bottom: 1px solid %3; }
#RibbonCaption { color: %4; }
QTabBar::tab { background: transparent; color: %4; padding: 3px 12px; border: 1px solid transparent; }
QTabBar::tab:selected { background: %5; color: %6; border: 1px solid %3; border-bottom: none; }
#RibbonPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %7, stop:1 %8); }
#RibbonPage, #RibbonGroupBody, #RibbonCollapsedPanel { background: transparent; }
RibbonGroup { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %9);
              border: 1px solid %3; border-radius: 3px; }
RibbonGroup QToolButton, RibbonGroup QLabel, #RibbonGroupTitle { color: %6; }
RibbonGroup QLabel[accent="true"] { color: %10; }
Ribbon QToolButton:disabled { color: %11; }
#RibbonQuickAccess QToolButton { background: %5; color: %6; border: 1px solid %3; border-radius: 3px; }
#RibbonAppButton { border-radius: 19px; border: 1px solid %3; color: %12; font-weight: bold;
                   background: qradialgradient(cx:0.5, cy:0.3, radius:0.8, stop:0 %13, stop:1 %14); }
#RibbonAppButton::menu-indicator { image: none; }
QToolButton:hover { background: %15; border: 1px solid %16; border-radius: 2px; color: %17; }
#RibbonKeyTip { background: %18; color: %19; border: 1px solid %20; border-radius: 2px; padding: 0px 3px;
                font-size: 8pt; font-weight: bold; }
)"_s.arg(hex(s.chromeTop), hex(s.chromeBottom), hex(look.border), hex(look.chromeText), hex(s.faceTop),
          hex(look.faceText), hex(s.bandTop), hex(s.bandBottom), hex(s.faceBottom))
        .arg(hex(look.faceAccentText), hex(s.faceDisabled), hex(s.appText), hex(s.appTop), hex(look.accent),
             hex(HoverFace), hex(HoverBorder), hex(HoverText), hex(TipFace))
        .arg(hex(TipText), hex(look.faceText));
}

// Pairs each text colour the sheets use with the backgrounds painted under it, taken from the same
// shades, so the list follows the sheets; the application button's letter, for one, lies over both
// ends of its radial gradient.
QList<TextOn> styleSheetTexts(const Styles::Look &look)
{
    const Shades s = shades(look);
    return {
        {u"ribbon caption and tabs"_s, look.chromeText, {s.chromeTop, s.chromeBottom}},
        {u"selected tab, groups, collapsed groups"_s, look.faceText, {s.faceTop, s.faceBottom, s.bandTop, s.bandBottom}},
        {u"accent label in the ribbon"_s, look.faceAccentText, {s.faceTop, s.faceBottom}},
        {u"accent label on a window"_s, look.windowAccentText, {look.window}},
        {u"status bar"_s, look.chromeText, {s.chromeTop, s.chromeBottom}},
        {u"menu, header, tool bar"_s, look.faceText, {s.menu, s.faceTop, s.faceBottom}},
        {u"selected menu item"_s, s.selectionText, {look.accent}},
        {u"application button"_s, s.appText, {look.accent, s.appTop}},
        {u"button under the mouse"_s, HoverText, {HoverFace}},
        {u"key tip"_s, TipText, {TipFace}},
    };
}

void apply(const Styles::Look &look, Ribbon *ribbon)
{
    // The palette goes first, then the application sheet; a null ribbon leaves the ribbon's sheet
    // untouched.
    QApplication::setPalette(palette(look));
    qApp->setStyleSheet(applicationStyleSheet(look));
    if (ribbon)
        ribbon->setStyleSheet(ribbonStyleSheet(look));
}

} // namespace Looks
