#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The thirteen named looks, by style number.
namespace Styles {

constexpr int Count = 13;
constexpr int FirstStart = 11;
inline const QString DesignedCaption = QStringLiteral("Office 2007 Luna");

struct Look
{
    QString name;   // the style button's caption
    QColor window;  // window and panel background
    QColor face;    // ribbon face
    QColor border;  // ribbon group borders, status bar line
    QColor accent;  // application button, highlight
    QColor text;    // text on the face
    bool dark = false;
};

bool isStyle(int number);
const Look &look(int number); // number must satisfy isStyle
// The style menu's order of style numbers.
QList<int> menuOrder();

} // namespace Styles
