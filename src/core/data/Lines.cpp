#include "Lines.h"

#include "Table.h"

using namespace Qt::StringLiterals;

namespace Lines {

void post(Table &t, const std::function<void()> &fill)
{
    try {
        fill();
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

void add(Table &t, Place where, const std::function<void()> &fill)
{
    if (where == Place::End)
        t.append();
    else
        t.insert();
    post(t, fill);
}

FieldMap::FieldMap(const Table &from, const Table &to, std::initializer_list<Pair> pairs)
{
    for (const Pair &p : pairs)
        addPair(from, to, p.first, p.second);
}

void FieldMap::addPair(const Table &from, const Table &to, const char16_t *fromName, const char16_t *toName)
{
    m_fields.emplace_back(from.field(fromName), to.field(toName));
}

void FieldMap::copy(const Table &from, int row, Table &to) const
{
    for (const auto &[f, t] : m_fields)
        to.setValue(t, from.valueAt(row, f));
}

bool isMarked(const QString &Otm)
{
    return Otm == u"Y";
}

int markedCount(const Table &t)
{
    if (!t.isActive())
        return 0;
    const int otm = t.field(u"Otm");
    int n = 0;
    for (int row = 0; row < t.recordCount(); ++row)
        n += isMarked(t.valueAt(row, otm).toString()) ? 1 : 0;
    return n;
}

void setMarks(Table &t, bool marked)
{
    t.checkBrowseMode();
    const int otm = t.field(u"Otm");
    const QString target = marked ? u"Y"_s : u"N"_s;
    // A changed line may leave the view or move (grouping or sorting by the
    // mark): the row is looked at again until it holds the target, so every
    // line is changed once and none is skipped.
    int row = 0;
    while (row < t.recordCount()) {
        if (t.valueAt(row, otm).toString() == target) {
            ++row;
            continue;
        }
        t.setRecNo(row + 1);
        t.edit();
        t.setValue(otm, target);
        t.post();
    }
}

} // namespace Lines
