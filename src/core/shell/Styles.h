#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The thirteen named looks, by style number.
namespace Styles {

constexpr int Count = 13;
constexpr int FirstStart = 11;
inline const QString DesignedCaption = QStringLiteral("Office 2007 Luna");

// Each text colour is chosen for the background it is named with. A dark
// look keeps a light face under the ribbon's commands, so the standard
// icons stay as readable there as in a light look.
struct Look
{
    QString name;            // the style button's caption
    QColor window;           // windows and dialogs
    QColor windowText;
    QColor chrome;           // behind the ribbon's tabs and caption, the status bar
    QColor chromeText;
    QColor face;             // ribbon groups, tool bars, menus, buttons, headers
    QColor faceText;
    QColor border;           // group borders, status bar line
    QColor accent;           // application button, selection
    QColor faceAccentText;   // labels that stand out, on the face
    QColor windowAccentText; // the same labels on a window
    bool dark = false;
};

bool isStyle(int number);
const Look &look(int number); // number must satisfy isStyle
// The style menu's order of style numbers.
QList<int> menuOrder();

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double luminance(const QColor &c);
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever reads better on the background.
QColor readableOn(const QColor &background);

} // namespace Styles
