#pragma once

#include "core/common/Error.h"
#include "core/data/DataPacketBinary.h"
#include "core/data/DataPacketXml.h"
#include "core/data/Table.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a packet that a reader accepts and the table
// takes must come back the same from every form the writers produce.
namespace PacketRoundTrip {

[[noreturn]] inline void die(const char *what)
{
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

// The XML form keeps 16 significant digits, so a value read from there may
// differ in the last of them; the binary form keeps every bit.
inline bool sameDouble(double a, double b, bool sixteenDigits)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (a == b)
        return true;
    return sixteenDigits && std::isfinite(a) && std::fabs(a - b) <= 2e-15 * std::max(std::fabs(a), std::fabs(b));
}

inline void compare(const DataPacket &a, const DataPacket &b, bool sixteenDigits)
{
    if (a.fields.size() != b.fields.size())
        die("field count");
    for (qsizetype i = 0; i < a.fields.size(); ++i) {
        const FieldDef &fa = a.fields[i], &fb = b.fields[i];
        if (fa.name != fb.name || fa.type != fb.type || fa.width != fb.width)
            die("field definition");
    }
    if (a.rows.size() != b.rows.size())
        die("row count");
    for (size_t r = 0; r < a.rows.size(); ++r) {
        if (a.rows[r].state != b.rows[r].state)
            die("row state");
        for (qsizetype k = 0; k < a.fields.size(); ++k) {
            const QVariant &va = a.rows[r].values[k], &vb = b.rows[r].values[k];
            if (va.isNull() != vb.isNull())
                die("NULL value");
            if (va.isNull())
                continue;
            const bool same = a.fields[k].type == FieldType::Double
                                  ? sameDouble(va.toDouble(), vb.toDouble(), sixteenDigits)
                                  : va == vb;
            if (!same)
                die("value");
        }
    }
    if (a.changeLog.size() != b.changeLog.size())
        die("change log size");
    for (size_t i = 0; i < a.changeLog.size(); ++i) {
        const ChangeEntry &x = a.changeLog[i], &y = b.changeLog[i];
        if (x.current != y.current || x.original != y.original || x.kind != y.kind)
            die("change log entry");
    }
}

// The table's packet after `bytes` went through a reader, or nothing when the
// reader or the table refuses them.
template<typename Read>
inline bool load(Read read, const QByteArray &bytes, DataPacket &out)
{
    Table t(QStringLiteral("fuzz"));
    try {
        t.loadPacket(read(bytes));
    } catch (const RanvekoError &) {
        return false;
    }
    out = t.packet(true);
    return true;
}

template<typename Read>
inline void run(Read read, const QByteArray &bytes)
{
    DataPacket first;
    if (!load(read, bytes, first))
        return;
    QByteArray xml, xmlUtf8, binary;
    try {
        xml = DataPacketXml::write(first, DataPacketXml::Encoding::Plain1251);
        xmlUtf8 = DataPacketXml::write(first, DataPacketXml::Encoding::Utf8);
        binary = DataPacketBinary::write(first);
    } catch (const RanvekoError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        die("a writer refused what a reader accepted");
    }
    const auto readXml = [](const QByteArray &b) { return DataPacketXml::read(b); };
    const auto readBinary = [](const QByteArray &b) { return DataPacketBinary::read(b); };
    DataPacket back;
    if (!load(readBinary, binary, back))
        die("the binary form does not read back");
    compare(first, back, false);
    for (const QByteArray &form : {xml, xmlUtf8}) {
        if (!load(readXml, form, back))
            die("the XML form does not read back");
        compare(first, back, true);
        // Once through the XML form, a value moves no further than its 16th
        // digit: the written rounding keeps 17th and 18th digits of 50 and
        // below, as stored files have it, so where doubles lie as close as
        // 16-digit decimals a value read back can move by one unit there.
        DataPacket again;
        if (!load(readXml, DataPacketXml::write(back), again))
            die("the XML form does not read back twice");
        compare(back, again, true);
    }
}

} // namespace PacketRoundTrip
