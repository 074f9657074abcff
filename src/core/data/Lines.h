#pragma once

#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class Table;

// The line operations the table commands are made of: a line added and
// posted as one step, a line's values carried from one table to another,
// and the marks of the tables that have a mark column.
namespace Lines {

// The eight text fields a specification line carries wherever it goes: the
// base, a template, a block, an import. In the grids' order.
inline constexpr std::array<const char16_t *, 8> TextFields = {u"Name",  u"Tip",   u"Cod",     u"Zavod",
                                                               u"EdIzm", u"Kolvo", u"MassaEd", u"Prim"};

// Where a new line goes.
enum class Place { End, BeforeCurrent };

// Lets `fill` set the values of the line being edited or inserted and posts
// it; when `fill` or the post fails the line is cancelled and the failure
// rethrown, so the table is as it was before the line was started.
void post(Table &t, const std::function<void()> &fill);
// Starts a new line at `where`, then as post().
void add(Table &t, Place where, const std::function<void()> &fill);

// Which field of one table feeds which field of another.
class FieldMap
{
public:
    using Pair = std::pair<const char16_t *, const char16_t *>; // from, to
    // The fields named alike in both tables.
    template<size_t N>
    FieldMap(const Table &from, const Table &to, const std::array<const char16_t *, N> &names)
    {
        for (const char16_t *n : names)
            addPair(from, to, n, n);
    }
    FieldMap(const Table &from, const Table &to, std::initializer_list<Pair> pairs);

    // Sets the mapped values of `from`'s shown line `row` into `to`'s line
    // being edited or inserted.
    void copy(const Table &from, int row, Table &to) const;

private:
    void addPair(const Table &from, const Table &to, const char16_t *fromName, const char16_t *toName);
    std::vector<std::pair<int, int>> m_fields;
};

// Only the exact text "Y" marks a line.
bool isMarked(const QString &Otm);
// The marked shown lines; none in a closed table.
int markedCount(const Table &t);
// Marks ("Y") or unmarks ("N") every shown line, each changed line posted.
void setMarks(Table &t, bool marked);

} // namespace Lines
