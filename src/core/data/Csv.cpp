/*
 * Splits ";"-separated text into rows of values and quotes single values so that parse reads them
 * back unchanged. parse goes one character at a time. It tracks whether it is inside a quoted
 * value and whether anything of the current value or line has been read yet.
 */
#include "Csv.h"

#include "core/common/Error.h"

using namespace Qt::StringLiterals;

namespace Csv {

QList<QStringList> parse(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool cellStart = true; // nothing of the current value read yet
    bool lineStart = true; // nothing of the current line read yet
    // A leading U+FEFF is a byte order mark and is skipped, so it never reaches the first value.
    const qsizetype begin = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (qsizetype i = begin; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote and a single quote ends the quoting.
            // Characters after it still join the value, so "ab"c reads as abc.
            if (c != u'"')
                cell += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                cell += text[++i];
            else
                quoted = false;
            continue;
        }
        if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // A line break with nothing read before it adds no row. A line holding only ";" still
            // gives two empty values.
            if (!lineStart)
                rows << (row << cell);
            row.clear();
            cell.clear();
            cellStart = lineStart = true;
            continue;
        }
        lineStart = false;
        if (c == u';') {
            row << cell;
            cell.clear();
            cellStart = true;
        } else if (c == u'"' && cellStart) {
            quoted = true;
            cellStart = false;
        } else {
            cell += c;
            cellStart = false;
        }
    }
    if (quoted)
        throw RanvekoError(u"The CSV file ends inside a quoted value"_s);
    if (!lineStart)
        rows << (row << cell);
    return rows;
}

QString field(const QString &value)
{
    // A value that begins with U+FEFF is quoted as well: as the text's first value, parse would
    // otherwise skip that character.
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\r') && !value.contains(u'\n')
        && !value.startsWith(QChar(0xFEFF)))
        return value;
    QString q = value;
    q.replace(u"\""_s, u"\"\""_s);
    return u'"' + q + u'"';
}

} // namespace Csv
