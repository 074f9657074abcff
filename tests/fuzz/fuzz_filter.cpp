// Any filter expression, applied to a small specification table and to rows
// of awkward values: an error message is a fine answer, a crash or undefined
// behaviour is not.
#include "core/common/Error.h"
#include "core/data/FilterExpression.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

Table &specification()
{
    static Table *table = [] {
        auto *t = new Table(u"CDSVedaz"_s);
        t->setFields(Schemas::vedaz());
        t->createDataSet();
        const QList<QVariantList> rows = {{1, u"Клапан КПУ"_s, u"Ду15"_s, u"'"_s},
                                          {QVariant(), QVariant(), u""_s, u"10"_s},
                                          {std::numeric_limits<qint32>::min(), u" Кран "_s, u"O'Neil"_s, u"1e300"_s},
                                          {std::numeric_limits<qint32>::max(), u"кран"_s, u"Клапан"_s, u"-0"_s}};
        for (const QVariantList &r : rows) {
            t->append();
            for (int i = 0; i < r.size(); ++i)
                t->setValue(i, r[i]);
            t->post();
        }
        return t;
    }();
    return *table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Table &t = specification();
    try {
        t.setFiltered(false);
        t.setFilterText(text);
        t.setFiltered(true);
        for (t.first(); t.recordCount() > 0 && !t.eof(); t.next())
            t.value(1);
    } catch (const RanvekoError &) {
    }

    // Numbers a file can bring that the table never makes itself.
    const FieldList fields = {FieldDef::integer(u"NRec"_s), FieldDef::string(u"Name"_s, 200), FieldDef::real(u"H"_s)};
    try {
        const FilterExpression e(text, fields);
        for (double h : {0.0, -1.0, 1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 4.5})
            e.matches({QVariant(), u"Задвижка"_s, h});
    } catch (const RanvekoError &) {
    }
    return 0;
}
