/*
 * Builds a ZIP archive in memory from uncompressed entries. Each add() appends a local header, the
 * name and the data to m_bytes right away, and records an Entry. finish() then appends the central
 * directory and the end record to a copy, using each Entry's offset to point back at its local
 * header. Every entry carries the one DOS time and date that the constructor works out.
 */
#include "ZipWriter.h"

#include "core/common/Error.h"

#include <QtEndian>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 VersionNeeded = 10; // stored entries only
constexpr quint16 Utf8Names = 0x0800;

// ZIP stores every integer little-endian, whatever the host's byte order.
void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The lookup table for the reflected CRC-32 that ZIP requires. It is built once, on first use, and
// shared by every later call.
const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

ZipWriter::ZipWriter(const QDateTime &stamp)
{
    // DOS time cannot hold dates before 1980.
    const QDateTime local = stamp.toLocalTime();
    const QDate d = local.date().year() < 1980 ? QDate(1980, 1, 1) : local.date();
    const QTime t = local.date().year() < 1980 ? QTime(0, 0) : local.time();
    // Packs the DOS fields. Seconds are kept halved, so an odd second rounds down: 14:30:27 gives
    // (14<<11)|(30<<5)|13 = 29645.
    m_dosDate = quint16(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    m_dosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

quint32 ZipWriter::crc32(QByteArrayView data)
{
    const auto &table = crcTable();
    // Starts from all ones and inverts the result at the end, as the standard CRC-32 does; empty
    // data gives 0.
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void ZipWriter::add(const QString &name, const QByteArray &data)
{
    constexpr qint64 limit = std::numeric_limits<quint32>::max();
    const QByteArray utf8 = name.toUtf8();
    // The check counts the 30-byte local header, the name and the data, so no entry's offset or
    // size can pass what a 32-bit field holds.
    if (qint64(m_bytes.size()) + 30 + utf8.size() + data.size() > limit)
        throw RanvekoError(u"Архив слишком велик для формата ZIP"_s);

    // The offset is where this entry's local header starts. finish() writes it into the central
    // directory.
    Entry e{utf8, crc32(data), quint32(data.size()), quint32(m_bytes.size())};
    put32(m_bytes, 0x04034b50);
    put16(m_bytes, VersionNeeded);
    put16(m_bytes, Utf8Names);
    put16(m_bytes, 0); // stored
    put16(m_bytes, m_dosTime);
    put16(m_bytes, m_dosDate);
    put32(m_bytes, e.crc);
    // The compressed and uncompressed sizes are equal because nothing is compressed.
    put32(m_bytes, e.size);
    put32(m_bytes, e.size);
    put16(m_bytes, quint16(utf8.size()));
    put16(m_bytes, 0);
    m_bytes.append(utf8);
    m_bytes.append(data);
    m_entries.append(e);
}

QByteArray ZipWriter::finish() const
{
    // Works on a copy, so m_bytes is left as it was and each call returns the same archive.
    QByteArray out = m_bytes;
    const quint32 directoryAt = quint32(out.size());
    for (const Entry &e : m_entries) {
        put32(out, 0x02014b50);
        put16(out, 20); // made by: MS-DOS attributes, ZIP 2.0
        put16(out, VersionNeeded);
        put16(out, Utf8Names);
        put16(out, 0);
        put16(out, m_dosTime);
        put16(out, m_dosDate);
        put32(out, e.crc);
        put32(out, e.size);
        put32(out, e.size);
        put16(out, quint16(e.name.size()));
        put16(out, 0); // extra
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, e.offset);
        out.append(e.name);
    }
    const quint32 directorySize = quint32(out.size()) - directoryAt;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_entries.size()));
    put16(out, quint16(m_entries.size()));
    put32(out, directorySize);
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}
