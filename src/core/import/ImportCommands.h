#pragma once

#include "ImportLine.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Table;

// What the import commands do to their tables; the windows only choose the
// file and show the result.
namespace ImportCommands {

enum class Format { Exchange, Csv, Xlsx, Ods, Specification };

// The format a file name's extension names: ".obm", ".csv", ".xlsx", ".ods",
// anything else a specification.
Format formatForName(const QString &fileName);
// The whole file; throws RanvekoError with the system's reason.
QByteArray readFile(const QString &path);
// The lines of an exchange, CSV or spreadsheet file (from `sheet`, or the
// first sheet when it is empty). Throws RanvekoError naming the file when it
// cannot be read or is not a file of its format.
QList<ImportLine> readLines(Format format, const QString &path, const QString &sheet = {});

// The main window's import: the lines appended to the end of the
// specification, numbered on from the current line's ordinal plus one.
int appendToVedaz(Table &CDSVedaz, const QList<ImportLine> &lines);
// Opens the import table (its earlier lines come back) and appends the
// lines after them, each with the mark "true".
int appendToImp(Table &CDSImp, const QList<ImportLine> &lines);
// Replaces the import table's lines by the lines of a specification file,
// unmarked. A file that is not a specification leaves the table as it was.
void readSpecification(Table &CDSImp, const QString &path);

// "Отметить ВСЕ" (true) and "Снять метку со ВСЕХ" (false); a closed table
// is left alone.
void setMarks(Table &CDSImp, bool marked);
// "Импортировать": every line marked "Y", in the table's order, appended to
// the base with an empty category and mark. Returns the lines copied.
int importMarked(Table &CDSImp, Table &CDSBase);

} // namespace ImportCommands
