/*
 * The profile window's commands. add, duplicate and remove act on the table, and the height
 * helpers filter and parse typed heights. duplicate and remove first post any edit in progress
 * through checkBrowseMode.
 */
#include "ProfileCommands.h"

#include "core/data/Lines.h"
#include "core/data/Table.h"
#include "core/common/Error.h"

using namespace Qt::StringLiterals;

namespace ProfileCommands {

void add(Table &t)
{
    t.append();
    t.post();
}

void duplicate(Table &t)
{
    t.checkBrowseMode();
    if (t.isEmpty())
        throw RanvekoError(u"Cannot perform this operation on an empty dataset"_s);
    // The seven values are read into a list before Lines::add runs the callback that fills the
    // inserted row.
    QList<QVariant> copied;
    for (int i = 0; i < 7; ++i)
        copied << t.value(i);
    Lines::add(t, Lines::Place::BeforeCurrent, [&] {
        for (int i = 0; i < 7; ++i)
            t.setValue(i, copied[i]);
    });
}

void remove(Table &t)
{
    // An empty table is silently left alone here, while duplicate throws.
    t.checkBrowseMode();
    if (!t.isEmpty())
        t.remove();
}

QString closeQuestionText(int changes)
{
    return u"Сохранить изменения в базе ("_s + QString::number(changes) + u") ?\r\n"_s;
}

std::optional<QChar> filterHeightKey(QChar typed)
{
    if (typed == u'.')
        return QChar(u',');
    if (typed == u',' || (typed >= u'0' && typed <= u'9'))
        return typed;
    return std::nullopt;
}

// Example: "1a2" with the cursor at 2 keeps "12", and the cursor becomes 1, because only the '1'
// before it was kept.
QString filterHeightText(const QString &text, int *cursor)
{
    QString kept;
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const auto c = filterHeightKey(text[i])) {
            kept += *c;
            if (cursor && i < *cursor)
                ++keptBeforeCursor;
        }
    }
    if (cursor)
        *cursor = keptBeforeCursor;
    return kept;
}

std::optional<double> parseHeight(const QString &text)
{
    QString t = text.trimmed();
    // Accepts both "12,5" and "12.5": the comma becomes a dot before the C-locale conversion,
    // which gives 12.5.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace ProfileCommands
