#pragma once

#include "PrintSheets.h"

class QPainter;

namespace Print {

// Draws one sheet onto any paint device. The painter's coordinates are the
// device's; `dotsPerMm` maps the sheet's millimetres onto them and `origin`
// is where the paper's top left corner goes. Arial resolves to Liberation
// Sans where it is not installed.
class SheetRenderer
{
public:
    static void paint(QPainter &painter, const Sheet &sheet, double dotsPerMm, QPointF origin = {});
    // The family used for "Arial" on this machine.
    static QString fontFamily();
};

} // namespace Print
