/*
 * Commands over a base table of lines that carry a mark column "Otm", and over a specification
 * table. They move marked lines into the specification, mark or unmark every line, delete the
 * marked ones, move the current line up or down, and add empty lines. Each command first makes
 * sure the table it changes is open. Changes are grouped under a named Table::Batch or
 * Table::Step, and new lines go through Lines::add with a placement and a callback that fills the
 * line.
 */
#include "BaseCommands.h"

#include "core/common/Error.h"
#include "core/data/Lines.h"
#include "core/data/Table.h"

using namespace Qt::StringLiterals;

namespace {

// The columns a move carries: the line's texts and its category, not its mark.
constexpr std::array<const char16_t *, 9> kMoved = {u"Kategoria", u"Name", u"Tip",     u"Cod", u"Zavod",
                                                    u"EdIzm",     u"Kolvo", u"MassaEd", u"Prim"};

void checkOpen(const Table &t)
{
    if (!t.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
}

// Puts a line with the moved values before the current line, or at the end.
void putMoved(Table &t, const QList<QVariant> &values, bool append)
{
    // The callback fills the new line, setting the columns by their position in kMoved, so values
    // must come in the order takeMoved produced.
    Lines::add(t, append ? Lines::Place::End : Lines::Place::BeforeCurrent, [&] {
        for (size_t i = 0; i < kMoved.size(); ++i)
            t.setValue(kMoved[i], values.at(qsizetype(i)));
    });
}

// Reads the current line's moved columns in kMoved order, before the line is removed.
QList<QVariant> takeMoved(const Table &t)
{
    QList<QVariant> values;
    for (const char16_t *f : kMoved)
        values << t.value(f);
    return values;
}

} // namespace

namespace BaseCommands {

// Numbering starts after the current record and not after the last one. With the current record at
// 5, the first appended line gets 6; an empty specification starts at 1.
int firstAppendedNumber(const Table &CDSVedaz)
{
    return CDSVedaz.isEmpty() ? 1 : CDSVedaz.recNo() + 1;
}

// A closed base table yields 0 and no error. The specification is only checked when the base has
// lines. Marked lines get consecutive NRec values: three marked lines with the specification's
// current record at 4 get 5, 6 and 7. The return value is the number appended.
int transfer(Table &CDSBase, Table &CDSVedaz)
{
    if (!CDSBase.isActive())
        return 0;
    CDSBase.checkBrowseMode();
    const int otm = CDSBase.field(u"Otm");
    const int rows = CDSBase.recordCount();
    int appended = 0;
    if (rows > 0) {
        checkOpen(CDSVedaz);
        CDSVedaz.checkBrowseMode();
        const int nrec = CDSVedaz.field(u"NRec");
        const Lines::FieldMap line(CDSBase, CDSVedaz, Lines::TextFields);
        // One batch covers every appended line of this transfer.
        const Table::Batch batch(CDSVedaz, u"Перенос из базы"_s);
        int number = firstAppendedNumber(CDSVedaz);
        for (int row = 0; row < rows; ++row) {
            if (!Lines::isMarked(CDSBase.valueAt(row, otm).toString()))
                continue;
            Lines::add(CDSVedaz, Lines::Place::End, [&] {
                CDSVedaz.setValue(nrec, number);
                line.copy(CDSBase, row, CDSVedaz);
            });
            ++number;
            ++appended;
        }
        CDSBase.last();
    }
    return appended;
}

void setMarks(Table &CDSBase, bool marked)
{
    checkOpen(CDSBase);
    const Table::Batch batch(CDSBase, marked ? u"Отметка всех строк"_s : u"Снятие меток"_s);
    Lines::setMarks(CDSBase, marked);
    if (!CDSBase.isEmpty())
        CDSBase.last();
}

void deleteMarked(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    const int otm = CDSBase.field(u"Otm");
    const Table::Batch batch(CDSBase, u"Удаление отмеченных строк"_s);
    int row = 0;
    // The row index does not advance after a removal, because the next line moves into the same
    // index; setRecNo is 1-based, hence row + 1.
    while (row < CDSBase.recordCount()) {
        if (!Lines::isMarked(CDSBase.valueAt(row, otm).toString())) {
            ++row;
            continue;
        }
        CDSBase.setRecNo(row + 1);
        CDSBase.remove();
    }
}

// For example, with the current line at 3, that line is removed, record 2 is made current, and the
// line is inserted before it, so it ends at 2.
void moveUp(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    if (CDSBase.isEmpty() || CDSBase.recNo() == 1)
        return;
    const int at = CDSBase.recNo();
    const Table::Step step(CDSBase, u"Перемещение строки вверх"_s);
    const QList<QVariant> values = takeMoved(CDSBase);
    CDSBase.remove();
    CDSBase.setRecNo(at - 1);
    putMoved(CDSBase, values, false);
}

void moveDown(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    if (CDSBase.isEmpty() || CDSBase.recNo() == CDSBase.recordCount())
        return;
    const Table::Step step(CDSBase, u"Перемещение строки вниз"_s);
    const QList<QVariant> values = takeMoved(CDSBase);
    CDSBase.remove();
    // When the current line after the removal is the last one, the moved line is appended at the
    // end; otherwise it goes in before the line that follows the current one.
    const bool last = CDSBase.recNo() == CDSBase.recordCount();
    if (!last)
        CDSBase.setRecNo(CDSBase.recNo() + 1);
    putMoved(CDSBase, values, last);
}

void add(Table &CDSBase)
{
    checkOpen(CDSBase);
    // The empty callback leaves every column of the new line unset.
    Lines::add(CDSBase, Lines::Place::End, [] {});
}

void insert(Table &CDSBase)
{
    checkOpen(CDSBase);
    Lines::add(CDSBase, Lines::Place::BeforeCurrent, [] {});
}

} // namespace BaseCommands
