#pragma once

#include <QString>
#include <array>

// One line read from an outside file: the eight text columns that the
// specification, the base and the import table share, in their order.
struct ImportLine
{
    static constexpr int Count = 8;
    static constexpr std::array<const char16_t *, Count> fieldNames = {u"Name",  u"Tip",   u"Cod",     u"Zavod",
                                                                        u"EdIzm", u"Kolvo", u"MassaEd", u"Prim"};
    std::array<QString, Count> values;
};
