#pragma once

#include "FieldDef.h"

// The fields of every table the product keeps, in storage order.
namespace Schemas {

FieldList vedaz();     // the specification (CDSVedaz)
FieldList shtamp();    // title-block profiles (CDSShtamp)
FieldList base();      // the product base (CDSBase)
FieldList imp();       // the import table (CDSImp)
FieldList block();     // the block table (CDBl)
FieldList kat();       // categories (CDKat)
FieldList mainShab();  // the template list (CDMainShab)
FieldList shabLines(); // the template lines

} // namespace Schemas
