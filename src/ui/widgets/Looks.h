#pragma once

#include "core/shell/Styles.h"

#include <QPalette>

class Ribbon;

// Gives the application a named look: the palette of every window, the
// menus, the status bar and the ribbon. Labels that stand out take the
// look's accent text through the property accent="true".
namespace Looks {

// A text colour and every background the look draws it on.
struct TextOn
{
    QString where;
    QColor text;
    QList<QColor> backgrounds;
};

QPalette palette(const Styles::Look &look);
QString applicationStyleSheet(const Styles::Look &look);
QString ribbonStyleSheet(const Styles::Look &look);
// The texts the two style sheets colour, with their backgrounds.
QList<TextOn> styleSheetTexts(const Styles::Look &look);

void apply(const Styles::Look &look, Ribbon *ribbon);

} // namespace Looks
