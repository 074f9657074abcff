#pragma once

#include "SheetImport.h"

class ZipReader;

// OpenDocument spreadsheets: the sheet's rows and cells with their repeat
// counts, a cell's paragraphs as its lines, numbers from their values with
// the decimals the cell shows, every other value as shown.
namespace OdsReader {

// Throws SheetImport::NotASheet or SheetImport::Refused; the archive's own
// ZipReader::Error passes through.
void read(const ZipReader &zip, const QString &sheet, QChar decimalPoint, SheetImport::Source &source,
          SheetImport::Rows &rows);

} // namespace OdsReader
