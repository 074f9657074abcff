#pragma once

#include <QString>
#include <QStringView>

// The order in which the grids sort text columns.
//
// Collation: letters compare without regard to case first (Cyrillic "Ё"/"ё"
// between "Е" and "Ж", as a Russian reader expects), then lower case before
// upper case, then by code point; everything else compares by code point.
// This is the order Windows' Russian user locale gives to the same names,
// without its special treatment of hyphens and apostrophes.
namespace TextCompare {

// The primary weights of a text: comparing keys as plain code units gives
// the first level of the collation; equal keys are settled by compareText.
QString sortKey(QStringView text);
int compareText(QStringView a, QStringView b);

inline int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace TextCompare
