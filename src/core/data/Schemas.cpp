/*
 * Builds the column lists of the product's tables. Each function returns a new FieldList of
 * integer, real and width-limited string columns in storage order. The functions share no state,
 * so every call gives an independent list. A Table can take such a list through setFields, or
 * loadPacket can map a stored packet onto it by field name.
 */
#include "Schemas.h"

using namespace Qt::StringLiterals;

namespace Schemas {

FieldList vedaz()
{
    // NRec is the only integer column here; every other value, quantities and unit masses
    // included, is kept as text.
    return {FieldDef::integer(u"NRec"_s),     FieldDef::string(u"Name"_s, 200),   FieldDef::string(u"Tip"_s, 100),
            FieldDef::string(u"Cod"_s, 30),   FieldDef::string(u"Zavod"_s, 100),  FieldDef::string(u"EdIzm"_s, 10),
            FieldDef::string(u"Kolvo"_s, 10), FieldDef::string(u"MassaEd"_s, 10), FieldDef::string(u"Prim"_s, 100)};
}

FieldList shtamp()
{
    FieldList f{FieldDef::integer(u"IdProf"_s), FieldDef::string(u"NameProf"_s, 50), FieldDef::string(u"Tip"_s, 30),
                FieldDef::string(u"Shifr"_s, 100), FieldDef::string(u"Nazn"_s, 100), FieldDef::string(u"NameObj"_s, 100),
                FieldDef::string(u"OrgName"_s, 100)};
    // The stamp cells follow the seven fixed columns as three numbered runs of six: sh11 to sh16,
    // sh21 to sh26 and Date1 to Date6.
    for (int i = 1; i <= 6; ++i)
        f.append(FieldDef::string(u"sh1%1"_s.arg(i), 20));
    for (int i = 1; i <= 6; ++i)
        f.append(FieldDef::string(u"sh2%1"_s.arg(i), 20));
    for (int i = 1; i <= 6; ++i)
        f.append(FieldDef::string(u"Date%1"_s.arg(i), 10));
    // The two font sizes are the only real columns, appended after all the text.
    f.append(FieldDef::real(u"FontSizeVedaz"_s));
    f.append(FieldDef::real(u"FontSizeShtamp"_s));
    return f;
}

FieldList base()
{
    return {FieldDef::string(u"Otm"_s, 20),     FieldDef::string(u"Kategoria"_s, 50), FieldDef::string(u"Name"_s, 200),
            FieldDef::string(u"Tip"_s, 100),    FieldDef::string(u"Cod"_s, 30),       FieldDef::string(u"Zavod"_s, 100),
            FieldDef::string(u"EdIzm"_s, 10),   FieldDef::string(u"Kolvo"_s, 10),     FieldDef::string(u"MassaEd"_s, 10),
            FieldDef::string(u"Prim"_s, 100)};
}

FieldList imp()
{
    // The same text columns as the base, but with no Kategoria and with Otm moved to the end.
    return {FieldDef::string(u"Name"_s, 200),   FieldDef::string(u"Tip"_s, 100),    FieldDef::string(u"Cod"_s, 30),
            FieldDef::string(u"Zavod"_s, 100),  FieldDef::string(u"EdIzm"_s, 10),   FieldDef::string(u"Kolvo"_s, 10),
            FieldDef::string(u"MassaEd"_s, 10), FieldDef::string(u"Prim"_s, 100),   FieldDef::string(u"Otm"_s, 20)};
}

// As wide as the specification and the base, so that a line keeps every
// character on its way through a block.
FieldList block()
{
    // The column order is the base's, so a line can be carried across field by field.
    return {FieldDef::string(u"Otm"_s, 20),     FieldDef::string(u"Kategoria"_s, 50), FieldDef::string(u"Name"_s, 200),
            FieldDef::string(u"Tip"_s, 100),    FieldDef::string(u"Cod"_s, 30),       FieldDef::string(u"Zavod"_s, 100),
            FieldDef::string(u"EdIzm"_s, 10),   FieldDef::string(u"Kolvo"_s, 20),     FieldDef::string(u"MassaEd"_s, 20),
            FieldDef::string(u"Prim"_s, 100)};
}

FieldList kat()
{
    return {FieldDef::string(u"NameKat"_s, 200)};
}

FieldList mainShab()
{
    return {FieldDef::string(u"Otm"_s, 20), FieldDef::string(u"Name"_s, 200)};
}

FieldList shabLines()
{
    // Template lines name two columns Kod and Massa where the other tables use Cod and MassaEd, so
    // copying to or from them needs explicit name pairs rather than Lines::TextFields.
    return {FieldDef::string(u"Otm"_s, 20),     FieldDef::string(u"Name"_s, 150), FieldDef::string(u"Tip"_s, 100),
            FieldDef::string(u"Kod"_s, 100),    FieldDef::string(u"Zavod"_s, 100), FieldDef::string(u"EdIzm"_s, 100),
            FieldDef::string(u"Kolvo"_s, 20),   FieldDef::string(u"Massa"_s, 20),  FieldDef::string(u"Prim"_s, 150)};
}

} // namespace Schemas
