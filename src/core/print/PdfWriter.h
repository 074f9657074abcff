#pragma once

#include "CellText.h"
#include "PrintSheets.h"
#include "SheetExport.h"

namespace Print {

// Writes prepared sheets as PDF directly: vector frames, texts as glyphs of
// the one embedded TrueType face (selectable, with a ToUnicode map), one A3
// landscape page per sheet unless another paper is asked for. Qt's PDF engine positions every glyph on its
// own and spends most of a long specification's export compressing that;
// here a line of text is one string.
class PdfWriter
{
public:
    // Nothing when a text holds a character the face lacks: the caller then
    // draws through Qt, which finds other fonts for it.
    // `paperMm`: the page size the sheets are scaled onto, centred.
    static std::optional<QByteArray> write(const PreparedSheets &sheets, const QList<int> &indexes,
                                           const Progress &progress, bool *cancelled,
                                           QSizeF paperMm = {PaperWidth, PaperHeight});
};

} // namespace Print
