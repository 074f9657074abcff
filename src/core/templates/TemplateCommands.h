#pragma once

class Table;

// The templates window's rules over the template list (`CDMainShab`) and the
// template lines (`CDShab`).
namespace TemplateCommands {

// The lines stay in template-number order; with the link on only the lines
// of the list's current template are shown.
void applyLink(const Table &CDMainShab, Table &CDShab, bool link);
// "Добавить" in the lines: an empty line, stored at once, numbered with the
// current template while the link is on.
void addLine(const Table &CDMainShab, Table &CDShab, bool link);
// "Вставить" in the lines: a new line opened before the current one, stored
// only once something is typed into it.
void insertLine(Table &CDShab);
// Once the user types into a line opened by "Вставить", it takes the current
// template's number while the link is on; numbered earlier, an untouched
// line would count as typed and be stored.
void numberTypedLine(const Table &CDMainShab, Table &CDShab, bool link);
// "Перенос": the shown template lines, in their order, before the
// specification's current line (at the end of an empty one), numbered on
// from the current line's ordinal plus one. A closed specification does
// nothing. Returns the number of lines inserted.
int transfer(Table &CDShab, Table &CDSVedaz);

} // namespace TemplateCommands
