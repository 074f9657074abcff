/*
 * Keeps the style table as a list built once and indexed by style number, so style n is the list's
 * entry n; two helpers spread a few colours over a Look's eleven colour fields. The contrast
 * functions compute relative luminance from the sRGB channels and compare two colours with it;
 * readableOn uses them to choose between white and black.
 */
#include "Styles.h"

#include <cmath>

namespace Styles {

namespace {

// One text colour fills windowText, chromeText and faceText, the face colour serves as both chrome
// and face, and accentText fills both accent-text fields.
Look light(const QString &name, QRgb window, QRgb face, QRgb border, QRgb accent, QRgb text, QRgb accentText)
{
    return {name, QColor(window), QColor(text), QColor(face), QColor(text), QColor(face),
            QColor(text), QColor(border), QColor(accent), QColor(accentText), QColor(accentText), false};
}

// Unlike light, the chrome is its own argument, while faceText and both accent-text colours are
// fixed here whatever the arguments.
Look dark(const QString &name, QRgb window, QRgb windowText, QRgb chrome, QRgb face, QRgb border, QRgb accent)
{
    return {name, QColor(window), QColor(windowText), QColor(chrome), QColor(windowText),
            QColor(face), QColor(0x1E1E1E), QColor(border), QColor(accent), QColor(0x0030C0), QColor(0xB4D4FF),
            true};
}

// A function-local static, built on the first call and shared after that; the entry order is the
// style number, with 13 entries to match Count.
const QList<Look> &looks()
{
    static const QList<Look> all = {
        light(QStringLiteral("Office 2007 Luna"), 0xD6E5F5, 0xC4DBF5, 0x8DB2E3, 0x15428B, 0x15428B, 0x0030C0),
        dark(QStringLiteral("Office 2007 Obsidian"), 0x535353, 0xF0F0F0, 0x474747, 0xDCDFE3, 0x8A8A8A, 0xE88D1E),
        light(QStringLiteral("Office 2003 Blue"), 0xE3EFFF, 0xC3DAF9, 0x6A8CCB, 0x002D96, 0x002D96, 0x0030C0),
        light(QStringLiteral("Office 2003 Olive"), 0xF2F4E4, 0xDDE4C1, 0x9CAE6B, 0x4C5D2C, 0x3C4A22, 0x0030C0),
        light(QStringLiteral("Office 2003 Silver"), 0xF0F0F5, 0xE4E3ED, 0xA5A4BD, 0x6F6E8C, 0x404058, 0x0030C0),
        light(QStringLiteral("Office XP"), 0xECE9D8, 0xF6F4EC, 0xACA899, 0x316AC5, 0x000000, 0x0030C0),
        light(QStringLiteral("Office 2007 Silver"), 0xEEF0F3, 0xE1E5EB, 0xB6BAC0, 0x5C6370, 0x353B45, 0x0030C0),
        light(QStringLiteral("Office 2003 Classic"), 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0x000000, 0x0000B0),
        light(QStringLiteral("Windows Vista"), 0xF0F4F9, 0xD9E4F1, 0xA0AFC3, 0x1E3287, 0x1E395B, 0x0030C0),
        light(QStringLiteral("Windows 7"), 0xF5F8FC, 0xDAE6F3, 0xA4B5CC, 0x1E5AA0, 0x1E395B, 0x0030C0),
        dark(QStringLiteral("Офис 2010 Black"), 0x444444, 0xE6E6E6, 0x3B3B3B, 0xD2D4D8, 0x7A7A7A, 0x6D9BD1),
        light(QStringLiteral("Офис 2010 Blue"), 0xE9F0F8, 0xDBE7F5, 0x9FB9DA, 0x2A5CAA, 0x1E395B, 0x0030C0),
        light(QStringLiteral("Офис 2010 Silver"), 0xF7F8FA, 0xEDEFF2, 0xC5CBD3, 0x5F6B7A, 0x3B3B3B, 0x0030C0),
    };
    return all;
}

// Turns an 8-bit channel into linear light: v = 255 gives c = 1 and (1.055 / 1.055)^2.4 = 1, and v
// = 0 gives 0.
double channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

bool isStyle(int number)
{
    return number >= 0 && number < Count;
}

const Look &look(int number)
{
    // The caller must have checked the number with isStyle.
    return looks().at(number);
}

QList<int> menuOrder()
{
    // Each style number 0 to 12 appears exactly once; the position in this list is the place in
    // the menu.
    return {0, 1, 6, 2, 3, 4, 7, 5, 8, 9, 10, 11, 12};
}

double luminance(const QColor &c)
{
    // toRgb lets colours given in another spec still yield RGB channels.
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The larger luminance goes on top, so the ratio is never below 1: white against black gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &background)
{
    // On a tie, white wins.
    return contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                         : QColor(Qt::black);
}

} // namespace Styles
