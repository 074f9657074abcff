#pragma once

#include "ImportLine.h"

#include <QByteArrayView>
#include <QList>

// CSV files for the import table: one line per text line, each field ended
// by ";" (no quoting), the first eight fields used. A file that starts with
// the UTF-8 byte-order mark is UTF-8, any other code page 1251.
namespace CsvImport {

// An empty file still gives one empty line.
QList<ImportLine> lines(QByteArrayView bytes, QChar decimalPoint);
ImportLine line(QStringView text, QChar decimalPoint);

} // namespace CsvImport
