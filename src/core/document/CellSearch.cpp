/*
 * matches tests one cell's text against a pattern, using either substring search or a whole-cell
 * mask, as the options choose. next lists every cell in visiting order, with the header row as -1
 * when fixedCells is set, and reverses the list for Up and Left. It then starts just after `from`
 * and returns the first in-scope cell whose text matches.
 */
#include "CellSearch.h"

#include <QRegularExpression>
#include <vector>

namespace CellSearch {

namespace {

QString stripTags(const QString &s)
{
    // Removes every run from < to the next >; a < with no closing > stays in the text.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString out = s;
    out.remove(tag);
    return out;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

bool matches(const QString &cellText, const QString &pattern, const Options &o)
{
    if (pattern.isEmpty())
        return false;
    const QString text = o.ignoreHtml ? stripTags(cellText) : cellText;
    const Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each * becomes .*, each ? becomes ., and every other character is escaped. The pattern is
    // anchored, so ab* matches abc but not xabc. wholeWord and fromFirstChar are not applied in
    // this mode.
    if (o.mask) {
        QString re;
        for (QChar c : pattern)
            re += c == u'*' ? QStringLiteral(".*") : c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
        QRegularExpression rx(QRegularExpression::anchoredPattern(re), o.caseSensitive ? QRegularExpression::NoPatternOption
                                                  : QRegularExpression::CaseInsensitiveOption);
        return rx.match(text).hasMatch();
    }
    // Advances one character at a time, so overlapping occurrences are tried. For "cat" in "concat
    // cat", the hit at 3 follows n and is skipped, while the hit at 7 is accepted.
    for (qsizetype at = text.indexOf(pattern, 0, cs); at >= 0; at = text.indexOf(pattern, at + 1, cs)) {
        // When the match must start at the first character, the first occurrence settles it: if it
        // is not at 0, no later one can be.
        if (o.fromFirstChar && at != 0)
            return false;
        const qsizetype end = at + pattern.size();
        if (o.wholeWord && ((at > 0 && isWordChar(text[at - 1])) || (end < text.size() && isWordChar(text[end]))))
            continue;
        return true;
    }
    return false;
}

std::optional<Cell> next(const Grid &g, const QString &pattern, const Options &o, Direction d, Scope scope,
                         std::optional<Cell> from, Cell current)
{
    // The cells in visiting order, then the first after `from`.
    const int firstRow = o.fixedCells ? -1 : 0;
    std::vector<Cell> order;
    const bool byColumns = d == Direction::Down || d == Direction::Up;
    if (byColumns) {
        for (int c = 0; c < g.columns; ++c)
            for (int r = firstRow; r < g.rows; ++r)
                order.push_back({r, c});
    } else {
        for (int r = firstRow; r < g.rows; ++r)
            for (int c = 0; c < g.columns; ++c)
                order.push_back({r, c});
    }
    if (d == Direction::Up || d == Direction::Left)
        std::reverse(order.begin(), order.end());
    auto inScope = [&](const Cell &c) {
        switch (scope) {
        case Scope::CurrentRow: return c.row == current.row;
        case Scope::CurrentColumn: return c.column == current.column;
        // Header cells, and every cell when no selected function is set, fall outside this scope.
        case Scope::Selected: return g.selected && c.row >= 0 && g.selected(c.row, c.column);
        case Scope::All: break;
        }
        return true;
    };
    size_t i = 0;
    if (from) {
        const auto it = std::find(order.begin(), order.end(), *from);
        // A `from` not in the list restarts at the beginning. Otherwise the search begins after
        // it, so `from` itself is not matched again.
        i = it == order.end() ? 0 : size_t(it - order.begin()) + 1;
    }
    for (; i < order.size(); ++i) {
        const Cell &c = order[i];
        if (inScope(c) && matches(g.text(c.row, c.column), pattern, o))
            return c;
    }
    return std::nullopt;
}

} // namespace CellSearch
