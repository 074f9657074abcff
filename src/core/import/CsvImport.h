#pragma once

#include "ImportLine.h"

#include <QByteArrayView>
#include <QList>

// CSV files for the import table: one line per text line, each field ended
// by ";" (no quoting), the first eight fields used. A file is UTF-8 when it
// starts with the UTF-8 byte-order mark or is valid UTF-8, UTF-16 when it
// starts with either UTF-16 byte-order mark, else code page 1251.
namespace CsvImport {

// An empty file still gives one empty line.
QList<ImportLine> lines(QByteArrayView bytes, QChar decimalPoint);
ImportLine line(QStringView text, QChar decimalPoint);
// A line's eight fields as every reader of cells hands them on: cleaned, the
// mass converted as the CSV's is.
ImportLine fromFields(const std::array<QStringView, ImportLine::Count> &fields, QChar decimalPoint);

} // namespace CsvImport
