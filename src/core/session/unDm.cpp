/*
 * Creates the module's eight shared tables, each with its schema and an empty dataset, all owned
 * by this QObject. baseSession and templates are bound to tables in the initializer list, which
 * relies on the table pointers being declared before them. closeAll tries every table even after
 * one fails, and rethrows only the first failure.
 */
#include "unDm.h"

#include "core/common/Error.h"
#include "core/data/Schemas.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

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
      CDSVedaz(makeTable(u"CDSVedaz"_s, Schemas::vedaz(), this)),
      CDSShtamp(makeTable(u"CDSShtamp"_s, Schemas::shtamp(), this)),
      CDSBase(makeTable(u"CDSBase"_s, Schemas::base(), this)),
      CDSImp(makeTable(u"CDSImp"_s, Schemas::imp(), this)),
      CDBl(makeTable(u"CDBl"_s, Schemas::block(), this)),
      CDMainShab(makeTable(u"CDMainShab"_s, Schemas::mainShab(), this)),
      CDShab(makeTable(u"CDShab"_s, Schemas::shabLines(), this)),
      CDKat(makeTable(u"CDKat"_s, Schemas::kat(), this)),
      baseSession(*CDSBase),
      templates(*CDMainShab, *CDShab)
{
    // Only the tables users edit keep a history; CDSShtamp and CDSImp are left out.
    setObjectName(u"DM"_s);
    // the tables a user edits can go back on every change
    for (Table *t : {CDSVedaz, CDSBase, CDBl, CDMainShab, CDShab, CDKat})
        t->keepHistory();
}

TDM::~TDM() = default;

void TDM::closeAll()
{
    std::optional<RanvekoError> first;
    // The templates are bound before the loop closes CDMainShab and CDShab.
    templates.bindFilled();
    for (Table *t : {CDSVedaz, CDSShtamp, CDSBase, CDSImp, CDBl, CDMainShab, CDShab, CDKat}) {
        try {
            // what is still being typed reaches the file instead of being dropped
            if (t->isActive())
                t->checkBrowseMode();
        } catch (const RanvekoError &e) {
            if (!first)
                first = e;
        }
        // close is attempted even when posting the edit failed, so every table still gets closed.
        try {
            t->close();
        } catch (const RanvekoError &e) {
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
}
