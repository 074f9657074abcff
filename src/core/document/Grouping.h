#pragma once

#include <QString>

class Table;

// The grouping filter: the lines whose value in one column begins with a
// text, letter case included.
namespace Grouping {

QString expression(const QString &filtr, const QString &text);
// Sets the expression, puts it in force for a non-empty text (out of force
// for an empty one, and while no column is chosen) and makes the first shown line current. An expression
// that does not parse throws the table's message and changes nothing.
void apply(Table &t, const QString &filtr, const QString &text);
// "Группировка": close and reopen the table (write-back), then apply.
void regroup(Table &t, const QString &filtr, const QString &text);
// "Отмена группировки".
void lift(Table &t);

} // namespace Grouping
