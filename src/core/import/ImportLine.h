#pragma once

#include "core/data/Lines.h"

#include <QString>
#include <array>

// One line read from an outside file: the eight text columns that the
// specification, the base and the import table share, in their order.
struct ImportLine
{
    static constexpr int Count = int(Lines::TextFields.size());
    std::array<QString, Count> values; // in the order of Lines::TextFields
};
