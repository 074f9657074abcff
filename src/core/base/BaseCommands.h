#pragma once

#include <QStringList>

class Table;

// The product base's line commands. Each one goes over the shown lines only,
// so a grouping limits what it touches, and posts what it changes at once.
namespace BaseCommands {

// The number the first of a batch of lines appended to the specification
// gets: the current line's ordinal plus one, 1 for an empty specification.
// The lines of one batch are numbered on from it.
int firstAppendedNumber(const Table &CDSVedaz);

// "Перенос": appends every marked shown line of the base to the end of the
// specification; marks stay, the base ends on its last shown line. Returns
// the number of lines appended. A closed base does nothing.
int transfer(Table &CDSBase, Table &CDSVedaz);
// "Отметить Все" (true) and "Снять метку со всех" (false).
void setMarks(Table &CDSBase, bool marked);
// "Удалить": every marked shown line.
void deleteMarked(Table &CDSBase);
// The nine columns a move carries; the mark is not one of them.
void moveUp(Table &CDSBase);
void moveDown(Table &CDSBase);
// "Добавить" and "Вставить": an empty line, posted at once.
void add(Table &CDSBase);
void insert(Table &CDSBase);

} // namespace BaseCommands
