#pragma once

#include <QList>
#include <QStringList>

class Table;

// Rectangles of cells as tab-separated text, the form spreadsheets put on
// and take from the clipboard: a cell holding a tab, a line break or a quote
// is quoted, with its quotes doubled.
namespace CellClipboard {

QString toTsv(const QList<QStringList> &rows);
// A trailing line break ends the last row rather than starting an empty one.
QList<QStringList> fromTsv(const QString &text);

// Writes the rows into the shown lines from `firstRow` (0-based) on, each
// row's cells into `fields` from the left; cells beyond the fields are
// dropped, and rows beyond the last line become new lines at the end. Each
// line is posted. A value the table refuses stops the paste with its message;
// the lines already written stay.
void paste(Table &table, int firstRow, const QList<int> &fields, const QList<QStringList> &rows);

// Empties the given fields of the current line and leaves it in edit.
void clear(Table &table, const QList<int> &fields);

} // namespace CellClipboard
