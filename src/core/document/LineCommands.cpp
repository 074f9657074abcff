/*
 * Carries out the specification table's line commands on the current line, using a LineBuffer to
 * hold one line between commands. Each command first refuses a closed table, and those that read
 * the current line call checkBrowseMode first. Cut, paste, the moves and renumbering each run as
 * one named table step. A move copies the line's number and texts into the buffer, removes the
 * line, reinserts it at its new place and then clears the buffer. Renumbering reads every shown
 * row and writes the whole number column at once.
 */
#include "LineCommands.h"

#include "core/data/Lines.h"
#include "core/data/Table.h"
#include "core/common/Error.h"

using namespace Qt::StringLiterals;

namespace {

void checkOpen(const Table &t)
{
    if (!t.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
}

void takeTexts(Table &t, LineBuffer &b)
{
    // LineBuffer::Texts and Lines::TextFields are paired by index, so the eight buffer fields must
    // keep the column order.
    for (int i = 0; i < 8; ++i)
        b.*LineBuffer::Texts[i] = t.text(Lines::TextFields[size_t(i)]);
}

// Inserts (or appends) a line with the number and the buffer's texts and posts it.
void putLine(Table &t, const QVariant &number, const LineBuffer &b, bool append)
{
    // The values are set inside Lines::add's callback, so they are in the new line before it is
    // posted.
    Lines::add(t, append ? Lines::Place::End : Lines::Place::BeforeCurrent, [&] {
        t.setValue(u"NRec", number);
        for (int i = 0; i < 8; ++i)
            t.setValue(Lines::TextFields[size_t(i)], b.*LineBuffer::Texts[i]);
    });
}

void clearTexts(LineBuffer &b)
{
    for (QString LineBuffer::*text : LineBuffer::Texts)
        (b.*text).clear();
}

} // namespace

namespace LineCommands {

void copy(Table &t, LineBuffer &buffer)
{
    checkOpen(t);
    t.checkBrowseMode();
    if (t.isEmpty()) {
        // An empty table still resets the buffer, so a later paste gives a line with number "0"
        // and no texts.
        buffer.VedazNRec = u"0"_s;
        clearTexts(buffer);
        return;
    }
    const QVariant n = t.value(u"NRec");
    buffer.VedazNRec = n.isNull() ? u"0"_s : QString::number(n.toInt());
    takeTexts(t, buffer);
}

void cut(Table &t, LineBuffer &buffer)
{
    checkOpen(t);
    t.checkBrowseMode();
    if (t.isEmpty())
        return;
    const Table::Step step(t, u"Вырезание строки"_s);
    copy(t, buffer);
    t.remove();
}

void paste(Table &t, const LineBuffer &buffer)
{
    checkOpen(t);
    const Table::Step step(t, u"Вставка строки"_s);
    // An empty number text gives a null number; any other text, including the "0" copy() leaves
    // for an unnumbered line, is passed as it stands.
    putLine(t, buffer.VedazNRec.isEmpty() ? QVariant() : QVariant(buffer.VedazNRec), buffer, false);
}

void add(Table &t)
{
    checkOpen(t);
    Lines::add(t, Lines::Place::End, [] {});
}

void insert(Table &t)
{
    checkOpen(t);
    Lines::add(t, Lines::Place::BeforeCurrent, [] {});
}

void remove(Table &t)
{
    checkOpen(t);
    t.checkBrowseMode();
    if (!t.isEmpty())
        t.remove();
}

void moveUp(Table &t, LineBuffer &buffer)
{
    checkOpen(t);
    t.checkBrowseMode();
    if (t.isEmpty())
        t.remove(); // the table's own refusal
    const int at = t.recNo();
    // Line numbers start at 1, so the first line cannot move up.
    if (at == 1)
        return;
    const Table::Step step(t, u"Перемещение строки вверх"_s);
    takeTexts(t, buffer);
    const QVariant number = t.value(u"NRec");
    t.remove();
    t.setRecNo(at - 1); // the line that preceded the moved one
    putLine(t, number, buffer, false);
    clearTexts(buffer);
}

void moveDown(Table &t, LineBuffer &buffer)
{
    checkOpen(t);
    t.checkBrowseMode();
    if (t.isEmpty())
        t.remove();
    const Table::Step step(t, u"Перемещение строки вниз"_s);
    takeTexts(t, buffer);
    const QVariant number = t.value(u"NRec");
    t.remove();
    // When no line follows the current one after the removal, the moved line is appended;
    // otherwise the current line moves one on and the line is inserted before it.
    const bool last = t.isEmpty() || t.recNo() == t.recordCount();
    if (!last)
        t.setRecNo(t.recNo() + 1);
    putLine(t, number, buffer, last);
    clearTexts(buffer);
}

void cancelEdit(Table &t)
{
    checkOpen(t);
    t.cancel();
}

void renumber(Table &t)
{
    // Edits are posted first, so the values read below include the line being edited.
    t.postEdits();
    const int kolvo = t.field(u"Kolvo");
    const int edIzm = t.field(u"EdIzm");
    QList<QVariant> numbers;
    numbers.reserve(t.recordCount());
    int next = 1;
    for (int row = 0; row < t.recordCount(); ++row) {
        const bool heading = t.valueAt(row, kolvo).toString().trimmed().isEmpty()
                             && t.valueAt(row, edIzm).toString().trimmed().isEmpty();
        // Each row gets one entry, in row order, and next counts only numbered rows: a heading, an
        // item and an item give none, 1 and 2.
        numbers << (heading ? QVariant() : QVariant(next++));
    }
    t.setShownValues(t.field(u"NRec"), numbers, u"Перенумерация"_s);
}

} // namespace LineCommands
