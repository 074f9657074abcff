/*
 * Turns the 1-based CHANGE_LOG numbers into 0-based entries and enforces the bounds that the
 * binary and XML readers and writers share. Each failed rule throws a RanvekoError naming the row
 * or field concerned.
 */
#include "DataPacket.h"

#include "core/common/Error.h"
#include "Cp1251.h"

using namespace Qt::StringLiterals;

std::vector<ChangeEntry> changeLogFromTriples(const QList<qint64> &numbers, qsizetype rows)
{
    if (numbers.size() % 3 != 0)
        throw RanvekoError(u"the change log is incomplete"_s);
    std::vector<ChangeEntry> log;
    log.reserve(size_t(numbers.size() / 3));
    for (qsizetype i = 0; i < numbers.size(); i += 3) {
        // Current must name an existing row. Original may also be 0, which becomes -1, meaning
        // none. Kind is taken as it stands: the triple 3 1 8 gives {2, 0, 8}.
        const qint64 cur = numbers[i], orig = numbers[i + 1];
        if (cur < 1 || cur > rows || orig < 0 || orig > rows)
            throw RanvekoError(u"the change log refers to a row that is not there"_s);
        log.push_back({int(cur - 1), int(orig - 1), int(numbers[i + 2])});
    }
    return log;
}

namespace PacketLimits {

void checkRowCount(qint64 rows)
{
    if (rows > MaxRows)
        throw RanvekoError(u"%1 rows are more than a table holds (%2 at most)"_s.arg(rows).arg(MaxRows));
}

void checkFields(const FieldList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.name.isEmpty())
            throw RanvekoError(u"field %1 has no name"_s.arg(i + 1));
        if (f.name.size() > MaxNameLength)
            throw RanvekoError(u"the name of field %1 is longer than %2 characters"_s.arg(i + 1).arg(MaxNameLength));
        // Without a length, fit only replaces characters that code page 1251 cannot hold, so any
        // difference means the name has one.
        if (Cp1251::fit(f.name) != f.name)
            throw RanvekoError(u"the name of field '%1' has characters that code page 1251 cannot hold"_s.arg(f.name));
        // Each name is compared with every earlier one; Qt::CaseInsensitive makes "Id" and "ID"
        // clash.
        for (qsizetype k = 0; k < i; ++k) {
            if (fields[k].name.compare(f.name, Qt::CaseInsensitive) == 0)
                throw RanvekoError(u"two fields are named '%1'"_s.arg(f.name));
        }
        // Only string fields carry a width, so a number's width is not checked here.
        if (f.type == FieldType::String && (f.width <= 0 || f.width > MaxWidth))
            throw RanvekoError(u"field '%1' has no valid WIDTH"_s.arg(f.name));
    }
}

void checkRowWidths(const DataPacket &packet)
{
    for (size_t i = 0; i < packet.rows.size(); ++i) {
        const qsizetype n = packet.rows[i].values.size();
        if (n != packet.fields.size())
            throw RanvekoError(u"row %1 has %2 values for %3 fields"_s.arg(i + 1).arg(n).arg(packet.fields.size()));
    }
}

} // namespace PacketLimits
