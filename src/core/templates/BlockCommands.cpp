/*
 * Moves lines between the block table and a specification or base table, and keeps the window's
 * one-line buffer. Each move takes the source's first line, reads it into a list (category slot,
 * then the eight text fields), adds it before the destination's current line and then removes it
 * from the source. Every command that changes a table first checks that it is open and in browse
 * mode.
 */
#include "BlockCommands.h"

#include "core/common/Error.h"
#include "core/data/Lines.h"
#include "core/data/Table.h"
#include "core/document/Grouping.h"

using namespace Qt::StringLiterals;

namespace {

void checkOpen(const Table &t)
{
    if (!t.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
}

// The category first, then the eight values of a line.
QList<QVariant> read(const Table &t, bool withCategory)
{
    QList<QVariant> values;
    // Slot 0 is always present, so the text fields sit at indexes 1 to 8 whether or not a category
    // is read.
    values << (withCategory ? t.value(u"Kategoria") : QVariant(QString()));
    for (const char16_t *f : Lines::TextFields)
        values << t.value(f);
    return values;
}

void putBefore(Table &t, const QList<QVariant> &values, bool withCategory)
{
    // An empty table has no current line to go before.
    Lines::add(t, t.isEmpty() ? Lines::Place::End : Lines::Place::BeforeCurrent, [&] {
        if (withCategory)
            t.setValue(u"Kategoria", values.at(0));
        // Expects the layout from read: index 0 category, indexes 1 to 8 the fields.
        for (int i = 0; i < 8; ++i)
            t.setValue(Lines::TextFields[size_t(i)], values.at(i + 1));
    });
}

} // namespace

namespace BlockCommands {

int cut(Table &source, Source kind, Table &CDBl)
{
    checkOpen(source);
    checkOpen(CDBl);
    source.checkBrowseMode();
    CDBl.checkBrowseMode();
    const bool fromBase = kind == Source::Base;
    int moved = 0;
    // With an empty source no batch is opened, but the grouping below is still lifted.
    if (!source.isEmpty()) {
        // the lines move: undone in either table, they go back in both
        const auto link = Table::newLink();
        const Table::Batch fromBatch(source, u"Перенос строк в блок"_s, link);
        const Table::Batch toBatch(CDBl, u"Перенос строк в блок"_s, link);
        // The count taken before any line leaves caps the loop; the emptiness check can end it
        // earlier.
        const int rows = source.recordCount();
        for (; moved < rows && !source.isEmpty(); ++moved) {
            // Each pass re-takes the first line, since the removal below moves the cursor.
            source.first();
            const QList<QVariant> values = read(source, fromBase);
            putBefore(CDBl, values, true);
            source.remove();
        }
    }
    // Runs even when nothing moved.
    Grouping::lift(source);
    return moved;
}

int exportTo(Table &CDBl, Table &target, Source kind)
{
    checkOpen(CDBl);
    checkOpen(target);
    CDBl.checkBrowseMode();
    target.checkBrowseMode();
    // Only a base target receives the block's category.
    const bool toBase = kind == Source::Base;
    int moved = 0;
    const auto link = Table::newLink();
    const Table::Batch fromBatch(CDBl, u"Экспорт блока"_s, link);
    const Table::Batch toBatch(target, u"Экспорт блока"_s, link);
    while (!CDBl.isEmpty()) {
        CDBl.first();
        putBefore(target, read(CDBl, true), toBase);
        CDBl.remove();
        ++moved;
    }
    return moved;
}

void copyLine(const Table &CDBl, Kept &kept)
{
    checkOpen(CDBl);
    // On an empty block the buffer keeps its earlier values.
    if (!CDBl.isEmpty())
        kept = read(CDBl, false);
}

void cutLine(Table &CDBl, Kept &kept)
{
    checkOpen(CDBl);
    CDBl.checkBrowseMode();
    if (CDBl.isEmpty())
        return;
    kept = read(CDBl, false);
    CDBl.remove();
}

void pasteLine(Table &CDBl, const Kept &kept)
{
    checkOpen(CDBl);
    CDBl.checkBrowseMode();
    const Table::Step step(CDBl, u"Вставка строки"_s);
    Lines::add(CDBl, Lines::Place::BeforeCurrent, [&] {
        // Bounded by the buffer's size, so a buffer never filled adds a line with no values set.
        for (int i = 0; i < 8 && i + 1 < kept.size(); ++i)
            CDBl.setValue(Lines::TextFields[size_t(i)], kept.at(i + 1));
    });
}

void discard(Table &CDBl)
{
    if (!CDBl.isActive())
        return;
    // The pending edit is cancelled and the filter dropped, so the loop below reaches hidden lines
    // as well as shown ones.
    CDBl.cancel();
    CDBl.setFiltered(false);
    while (!CDBl.isEmpty()) {
        CDBl.first();
        CDBl.remove();
    }
    CDBl.mergeChangeLog();
    CDBl.clearHistory(); // an emptied block has nothing to go back to
}

} // namespace BlockCommands
