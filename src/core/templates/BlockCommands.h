#pragma once

#include <QList>
#include <QVariant>

class Table;

// The block table's (`CDBl`) rules: the cut from the specification or the
// base, the export back, the window's one-line buffer and the emptying.
namespace BlockCommands {

enum class Source { Specification, Base };

// "Блоки": every shown line of the source, from the first, moves into the
// block before its current line (so the block holds them in reverse, the
// first of the source current at the top); the source's grouping is lifted.
// An empty source moves nothing. Returns the number of lines moved.
int cut(Table &source, Source kind, Table &CDBl);
// "Экспорт": every line of the block, from the first shown, goes before the
// target's current line and only then leaves the block, so the reverse of a
// cut arrives in its source's order. The target is checked before any line
// moves. Returns the number of lines moved.
int exportTo(Table &CDBl, Table &target, Source kind);

// The values a cut inside the block keeps and a paste puts back.
using Kept = QList<QVariant>;
// "Копировать": keeps the current line's values.
void copyLine(const Table &CDBl, Kept &kept);
// "Вырезать": keeps the current line's values and deletes it.
void cutLine(Table &CDBl, Kept &kept);
// "Вставить" of the buffer: a line from the kept values before the current
// one, mark and category empty, stored at once.
void pasteLine(Table &CDBl, const Kept &kept);
// Empties the block and forgets its changes: nothing is left to lose.
void discard(Table &CDBl);

} // namespace BlockCommands
