#include "DataPacket.h"

#include "common/Error.h"

using namespace Qt::StringLiterals;

std::vector<ChangeEntry> changeLogFromTriples(const QList<qint64> &numbers, qsizetype rows)
{
    if (numbers.size() % 3 != 0)
        throw RanvekoError(u"the change log is incomplete"_s);
    std::vector<ChangeEntry> log;
    log.reserve(size_t(numbers.size() / 3));
    for (qsizetype i = 0; i < numbers.size(); i += 3) {
        const qint64 cur = numbers[i], orig = numbers[i + 1];
        if (cur < 1 || cur > rows || orig < 0 || orig > rows)
            throw RanvekoError(u"the change log refers to a row that is not there"_s);
        log.push_back({int(cur - 1), int(orig - 1), int(numbers[i + 2])});
    }
    return log;
}

void checkRowWidths(const DataPacket &packet)
{
    for (size_t i = 0; i < packet.rows.size(); ++i) {
        const qsizetype n = packet.rows[i].values.size();
        if (n != packet.fields.size())
            throw RanvekoError(u"row %1 has %2 values for %3 fields"_s.arg(i + 1).arg(n).arg(packet.fields.size()));
    }
}
