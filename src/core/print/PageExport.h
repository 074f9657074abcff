#pragma once

#include "SheetExport.h"

class QImage;

// The page formats: every sheet drawn whole by the renderer.
namespace Print {

// One sheet as an image of the paper at `dpi`, white under the drawing.
QImage sheetImage(const Sheet &sheet, int dpi);
// An image file's bytes; GIF is written by the GIF library, the other
// formats by Qt's image writers. Throws when no writer handles the format.
QByteArray encodeImage(const QImage &image, Format format);

} // namespace Print
