/*
 * Builds the Russian message for a count of added lines and, when the table's grouping hides some
 * of them, lifts it so they come into view.
 */
#include "AddedLines.h"

#include "Notification.h"
#include "core/data/Table.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace AddedLines {

QString text(int count)
{
    if (count <= 0)
        return u"Не добавлено ни одной строки"_s;
    const QString n = QLocale(QLocale::Russian).toString(count);
    // The last two digits choose the form. 21 gives "строка", 11 gives "строк", 22 gives "строки",
    // and 12 falls through to "строк".
    const int tens = count % 100;
    const int ones = count % 10;
    if (ones == 1 && tens != 11)
        return u"Добавлена %1 строка"_s.arg(n);
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return u"Добавлено %1 строки"_s.arg(n);
    return u"Добавлено %1 строк"_s.arg(n);
}

void report(QWidget *host, Table &t, int added, int shownBefore, bool appended)
{
    // The condition means some added lines are hidden. With 10 lines shown and 5 added but only 12
    // shown afterwards, 2 < 5, so the filter is lifted.
    if (added > 0 && t.isActive() && t.isFiltered() && t.recordCount() - shownBefore < added) {
        // as "Отмена группировки", but the cursor stays by the added lines
        t.setFiltered(false);
        if (appended)
            t.last();
    }
    if (host)
        Notification::show(host, Notification::textHtml(text(added)), 4000);
}

} // namespace AddedLines
