/*
 * Turns rows of cell strings into tab-separated text and back, quoting cells the way spreadsheets
 * do, so toTsv output read by fromTsv gives the same rows. paste writes parsed rows into a Table
 * line by line, posting each one, inside a single named step. clear empties chosen fields of the
 * current line.
 */
#include "CellClipboard.h"

#include "core/data/Lines.h"
#include "core/data/Table.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace CellClipboard {

namespace {

QString quoted(const QString &cell)
{
    // Only a cell holding a tab or line break, or starting with a quote, is quoted. For example
    // a"b stays as it is, while "x becomes """x".
    if (!cell.contains(u'\t') && !cell.contains(u'\n') && !cell.contains(u'\r') && !cell.startsWith(u'"'))
        return cell;
    QString q = cell;
    q.replace(u"\""_s, u"\"\""_s);
    return u'"' + q + u'"';
}

} // namespace

QString toTsv(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += u'\t';
            out += quoted(row[i]);
        }
        // Every row, the last included, ends with a line break; fromTsv reads that final break as
        // the end of the row, not as a new empty row.
        out += u'\n';
    }
    return out;
}

QList<QStringList> fromTsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool rowStarted = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto endCell = [&] {
        row.append(cell);
        cell.clear();
    };
    while (i < n) {
        const QChar c = text[i];
        // A quote opens a quoted cell only at the start of a cell: "a""b" gives a"b. An unclosed
        // "abc keeps its quote and runs to the end of the text.
        if (c == u'"' && cell.isEmpty()) {
            // a quoted cell runs to the quote not doubled; text after it joins the cell
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    if (j + 1 < n && text[j + 1] == u'"') {
                        cell += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                cell += text[j++];
            }
            if (!closed) // not a quoted cell after all: keep the text as it stands
                cell = text.mid(i, j - i);
            rowStarted = true;
            i = j;
            continue;
        }
        if (c == u'\t') {
            endCell();
            rowStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            endCell();
            rows.append(row);
            row.clear();
            rowStarted = false;
            // \r\n counts as a single break. A lone \r or \n also ends the row.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            cell += c;
            rowStarted = true;
        }
        ++i;
    }
    // Keeps a last row that has no trailing break. "a\t" gives one row ["a", ""], "a\n" gives
    // [["a"]], and empty text gives no rows.
    if (rowStarted || !cell.isEmpty()) {
        endCell();
        rows.append(row);
    }
    return rows;
}

void paste(Table &table, int firstRow, const QList<int> &fields, const QList<QStringList> &rows)
{
    table.checkBrowseMode();
    const auto write = [&] {
        // A negative start is treated as 0. setRecNo below counts from 1, so the 0-based row is
        // passed as row + 1.
        int row = std::max(firstRow, 0);
        for (const QStringList &cells : rows) {
            if (row < table.recordCount()) {
                table.setRecNo(row + 1);
                table.edit();
            } else {
                table.append();
            }
            // Extra cells are dropped. Fields beyond a short row keep their values, and an empty
            // cell is written as a null value.
            const qsizetype count = std::min(cells.size(), fields.size());
            Lines::post(table, [&] {
                for (qsizetype i = 0; i < count; ++i)
                    table.setValue(fields[i], cells[i].isEmpty() ? QVariant() : QVariant(cells[i]));
            });
            // the line may have moved under a sort: continue after where it is now
            row = table.currentRow() + 1;
        }
    };
    // the lines written before a refused value stay, and are one step
    std::exception_ptr refused;
    {
        // The error is caught inside this block so that the step's destructor runs first, closing
        // the step over the lines already written. It is rethrown only after that.
        const Table::Step step(table, u"Вставка ячеек"_s);
        try {
            write();
        } catch (...) {
            refused = std::current_exception();
        }
    }
    if (refused)
        std::rethrow_exception(refused);
}

void clear(Table &table, const QList<int> &fields)
{
    // Does nothing with no fields or an empty table. Otherwise the line is left in edit and is not
    // posted.
    if (fields.isEmpty() || table.isEmpty())
        return;
    table.edit();
    for (int f : fields)
        table.setValue(f, QVariant());
}

} // namespace CellClipboard
