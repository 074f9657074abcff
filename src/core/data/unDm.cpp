/*
 * Builds five tables at construction, each named and given its own fixed field list, with this
 * object passed as their parent. The field lists come from static-style builder methods that
 * return a fresh FieldList on each call. closeAll tries to close every table and, once all have
 * been tried, reports the first failure.
 */
#include "unDm.h"

#include "../shell/Error.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The fields are set before createDataSet is called on the new table, in that order; the table is
// returned ready for use.
Table *makeTable(const QString &name, FieldList fields, QObject *parent)
{
    auto *t = new Table(name, parent);
    t->setFields(std::move(fields));
    t->createDataSet();
    return t;
}

} // namespace

TDM::TDM(QObject *parent)
    : QObject(parent),
      CDSVedaz(makeTable(u"CDSVedaz"_s, vedazFields(), this)),
      CDSShtamp(makeTable(u"CDSShtamp"_s, shtampFields(), this)),
      CDSBase(makeTable(u"CDSBase"_s, baseFields(), this)),
      CDSImp(makeTable(u"CDSImp"_s, impFields(), this)),
      CDBl(makeTable(u"CDBl"_s, blockFields(), this))
{
    setObjectName(u"DM"_s);
}

TDM::~TDM() = default;

FieldList TDM::vedazFields()
{
    // Nine fields, an integer first and then strings, each string with its own second argument.
    return {FieldDef::integer(u"NRec"_s),     FieldDef::string(u"Name"_s, 200),   FieldDef::string(u"Tip"_s, 100),
            FieldDef::string(u"Cod"_s, 30),   FieldDef::string(u"Zavod"_s, 100),  FieldDef::string(u"EdIzm"_s, 10),
            FieldDef::string(u"Kolvo"_s, 10), FieldDef::string(u"MassaEd"_s, 10), FieldDef::string(u"Prim"_s, 100)};
}

FieldList TDM::shtampFields()
{
    FieldList f{FieldDef::integer(u"IdProf"_s), FieldDef::string(u"NameProf"_s, 50), FieldDef::string(u"Tip"_s, 30),
                FieldDef::string(u"Shifr"_s, 100), FieldDef::string(u"Nazn"_s, 100), FieldDef::string(u"NameObj"_s, 100),
                FieldDef::string(u"OrgName"_s, 100)};
    // Appends numbered columns: "sh1%1".arg(1) gives sh11, so these loops add sh11 to sh16, sh21
    // to sh26 and Date1 to Date6, making 25 fields with the seven above. The two reals after them
    // bring the total to 27.
    for (int i = 1; i <= 6; ++i)
        f.append(FieldDef::string(u"sh1%1"_s.arg(i), 20));
    for (int i = 1; i <= 6; ++i)
        f.append(FieldDef::string(u"sh2%1"_s.arg(i), 20));
    for (int i = 1; i <= 6; ++i)
        f.append(FieldDef::string(u"Date%1"_s.arg(i), 10));
    f.append(FieldDef::real(u"FontSizeVedaz"_s));
    f.append(FieldDef::real(u"FontSizeShtamp"_s));
    return f;
}

FieldList TDM::baseFields()
{
    return {FieldDef::string(u"Otm"_s, 20),     FieldDef::string(u"Kategoria"_s, 50), FieldDef::string(u"Name"_s, 200),
            FieldDef::string(u"Tip"_s, 100),    FieldDef::string(u"Cod"_s, 30),       FieldDef::string(u"Zavod"_s, 100),
            FieldDef::string(u"EdIzm"_s, 10),   FieldDef::string(u"Kolvo"_s, 10),     FieldDef::string(u"MassaEd"_s, 10),
            FieldDef::string(u"Prim"_s, 100)};
}

FieldList TDM::impFields()
{
    // The same names as the first list without NRec, with Otm added at the end, and several second
    // arguments differ from it.
    return {FieldDef::string(u"Name"_s, 200),   FieldDef::string(u"Tip"_s, 100),    FieldDef::string(u"Cod"_s, 30),
            FieldDef::string(u"Zavod"_s, 20),   FieldDef::string(u"EdIzm"_s, 10),   FieldDef::string(u"Kolvo"_s, 10),
            FieldDef::string(u"MassaEd"_s, 20), FieldDef::string(u"Prim"_s, 20),    FieldDef::string(u"Otm"_s, 20)};
}

FieldList TDM::blockFields()
{
    // The same names in the same order as baseFields, but Cod, Zavod, Kolvo, MassaEd and Prim take
    // different second arguments.
    return {FieldDef::string(u"Otm"_s, 20),     FieldDef::string(u"Kategoria"_s, 50), FieldDef::string(u"Name"_s, 200),
            FieldDef::string(u"Tip"_s, 100),    FieldDef::string(u"Cod"_s, 20),       FieldDef::string(u"Zavod"_s, 20),
            FieldDef::string(u"EdIzm"_s, 10),   FieldDef::string(u"Kolvo"_s, 20),     FieldDef::string(u"MassaEd"_s, 20),
            FieldDef::string(u"Prim"_s, 20)};
}

void TDM::closeAll()
{
    // Holds only the first RanvekoError; later ones are dropped. The loop goes on, so each
    // remaining table still gets its close call.
    std::optional<RanvekoError> first;
    for (Table *t : {CDSVedaz, CDSShtamp, CDSBase, CDSImp, CDBl}) {
        try {
            t->close();
        } catch (const RanvekoError &e) {
            if (!first)
                first = e;
        }
    }
    // Rethrown only after every table has been tried. Exceptions of other types are not caught
    // above and leave the loop at once.
    if (first)
        throw *first;
}
