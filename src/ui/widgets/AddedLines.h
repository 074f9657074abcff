#pragma once

#include <QString>

class QWidget;
class Table;

// What a batch command that adds lines tells the user: how many it added,
// shown on the window the user works in, with the added lines in sight in
// their table.
namespace AddedLines {

// "Добавлено 20 000 строк", in the number's grammatical form.
QString text(int count);
// `shownBefore` is the table's shown line count before the command. A
// grouping that hides some of the added lines is lifted; lines added at the
// end (`appended`) then get the cursor on the last of them.
void report(QWidget *host, Table &t, int added, int shownBefore, bool appended = false);

} // namespace AddedLines
