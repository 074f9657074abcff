#pragma once

#include "uSpecificationDefs.h"

class Table;

// The export command's rules: what goes from the specification table and
// the current profile into the sheet layout.
namespace DxfExport {

// "vedaz" + format + ".dxf" directly after the folder text.
QString fileName(const QString &path_vedaz, int PaperFormat);
// The nominal-diameter notations turned into the CAD diameter code where
// they start a word and a digit follows.
QString substituteDiameter(const QString &text);
// Fills `spec` from the shown lines of `CDSVedaz` in their shown order (the
// cursor ends on the last line) and from the current row of `CDSShtamp`
// (none, or a closed or empty table: empty title block). A text height that
// is empty, zero or negative becomes 2.5. `ColStrACAD` is the name column's
// characters per line (100 when it is not a whole number); a cell of several
// lines gives one row per line.
void fill(TSpecification &spec, Table &CDSVedaz, const Table *CDSShtamp, const QString &ColStrACAD, int PaperFormat);

} // namespace DxfExport
