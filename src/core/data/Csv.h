#pragma once

#include <QList>
#include <QStringList>

// CSV text with ";" between values, as spreadsheets save it: a value that
// begins with a double quote runs to the closing quote, may hold ";" and
// line breaks, and writes a quote inside as two; a quote anywhere else is an
// ordinary character.
namespace Csv {

// One list of values per line; lines with nothing on them are skipped.
// Throws RanvekoError when the text ends inside a quoted value.
QList<QStringList> parse(const QString &text);

// The value as one CSV field: quoted only when it has to be.
QString field(const QString &value);

} // namespace Csv
