#include "Grouping.h"

#include "core/data/Table.h"

using namespace Qt::StringLiterals;

namespace Grouping {

QString expression(const QString &filtr, const QString &text)
{
    // an apostrophe is doubled so that it is matched as itself
    QString quoted = text;
    quoted.replace(u"'"_s, u"''"_s);
    return u"SUBSTRING("_s + filtr + u", 1, "_s + QString::number(text.size()) + u") = '"_s + quoted + u"'"_s;
}

void apply(Table &t, const QString &filtr, const QString &text)
{
    const QString expr = expression(filtr, text);
    if (filtr.isEmpty()) {
        // no column chosen yet: the text waits for a click on a cell
        t.setFiltered(false);
    } else if (text.isEmpty()) {
        t.setFiltered(false);
        t.setFilterText(expr);
    } else if (t.isFiltered()) {
        t.setFilterText(expr);
    } else {
        const QString before = t.filterText();
        t.setFilterText(expr);
        try {
            t.setFiltered(true);
        } catch (...) {
            t.setFilterText(before);
            throw;
        }
    }
    if (t.isActive())
        t.first();
}

void regroup(Table &t, const QString &filtr, const QString &text)
{
    if (t.isActive())
        t.checkBrowseMode();
    t.close();
    t.open();
    apply(t, filtr, text);
}

void lift(Table &t)
{
    t.setFiltered(false);
    if (t.isActive())
        t.first();
}

} // namespace Grouping
