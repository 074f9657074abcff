#pragma once

#include "SheetImport.h"

class ZipReader;

// Office Open XML workbooks: the sheet's cells through the workbook's
// relations, shared strings (rich text runs joined, phonetic runs left out),
// inline strings, the cached values of formulas, and numbers and dates shown
// through their cells' formats.
namespace XlsxReader {

// Throws SheetImport::NotASheet or SheetImport::Refused; the archive's own
// ZipReader::Error passes through.
void read(const ZipReader &zip, const QString &sheet, QChar decimalPoint, SheetImport::Source &source,
          SheetImport::Rows &rows);

} // namespace XlsxReader
