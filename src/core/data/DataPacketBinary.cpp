/*
 * Reads and writes the binary data packet: a 24-byte header, a descriptor per field with its
 * properties, the dataset's properties, then the rows starting at the header's data offset. Reader
 * is a little-endian cursor that throws rather than read past the end. PacketReader drives it in
 * that order, collecting per-field layouts, the raw CHANGE_LOG numbers and the cells marked
 * unchanged, which it resolves last. Writer appends little-endian numbers, and PacketWriter emits
 * the same parts, patching the data offset into the header once the properties are written. Both
 * sides run the shared PacketLimits checks.
 */
#include "DataPacketBinary.h"

#include "core/common/Error.h"
#include "Cp1251.h"

#include <QtEndian>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 VarLength = 0x00400000;
constexpr quint32 Array = 0x00800000;
constexpr quint32 TypeInteger = 0x00010004;
constexpr quint32 TypeDouble = 0x00040008;
constexpr quint32 TypeString1 = 0x00490001;
constexpr quint32 TypeString2 = 0x00490002;
constexpr quint32 TypeWidth = 0x00020002;
constexpr quint32 TypeChangeLog = 0x00820004;

// A type word keeps the size in its low 16 bits and a kind code in bits 16-21; Array and VarLength
// lie above that mask. For TypeString1, 0x49 & 0x3F gives code 9, with VarLength set and size 1.
int typeCode(quint32 type) { return int((type >> 16) & 0x3F); }
int typeSize(quint32 type) { return int(type & 0xFFFF); }

[[noreturn]] void fail(const QString &what)
{
    throw RanvekoError(what);
}

class Reader
{
public:
    // The cursor points into b's storage, so b must outlive the Reader.
    explicit Reader(const QByteArray &b)
        : m_begin(reinterpret_cast<const uchar *>(b.constData())), m_p(m_begin), m_end(m_begin + b.size())
    {
    }

    qsizetype remaining() const { return m_end - m_p; }
    qsizetype offset() const { return m_p - m_begin; }
    void seek(qsizetype off)
    {
        // off may equal the size, which leaves nothing to read.
        if (off < 0 || off > m_end - m_begin)
            fail(u"the data offset points outside the file"_s);
        m_p = m_begin + off;
    }
    const uchar *take(qsizetype n)
    {
        // Every read passes through here, so a short file fails before any byte past the end is
        // touched; a negative count also fails.
        if (n < 0 || remaining() < n)
            fail(u"the file is truncated"_s);
        const uchar *p = m_p;
        m_p += n;
        return p;
    }
    quint8 u8() { return *take(1); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    // Sizes other than 1, 2, 4 and 8 are stepped over and yield 0.
    qint64 unsignedOf(int size)
    {
        switch (size) {
        case 1: return u8();
        case 2: return u16();
        case 4: return u32();
        case 8: return qint64(qFromLittleEndian<quint64>(take(8)));
        default: take(size); return 0;
        }
    }
    QByteArrayView bytes(qsizetype n) { return QByteArrayView(reinterpret_cast<const char *>(take(n)), n); }

private:
    const uchar *m_begin;
    const uchar *m_p;
    const uchar *m_end;
};

struct Property
{
    QByteArray name;
    quint32 type = 0;
    qint64 number = 0;
    QList<qint64> array;
};

// A property is a one-byte-prefixed name and a type word. Then comes an array (u32 count of
// elements of the type's size), a length-prefixed blob that is skipped, or one number of the
// type's size.
Property readProperty(Reader &r)
{
    Property p;
    p.name = r.bytes(r.u8()).toByteArray();
    p.type = r.u32();
    const int size = typeSize(p.type);
    if (p.type & Array) {
        const quint32 count = r.u32();
        // Checked before the loop, so a huge count in a short file fails at once instead of
        // growing the list. A count of 1,000 of size 4 needs 4,000 bytes left.
        if (size <= 0 || qint64(count) * size > r.remaining())
            fail(u"property %1 claims more data than the file holds"_s.arg(QString::fromLatin1(p.name)));
        for (quint32 i = 0; i < count; ++i)
            p.array.append(r.unsignedOf(size));
    } else if (p.type & VarLength) {
        const qint64 len = r.unsignedOf(size);
        r.take(len);
    } else {
        p.number = r.unsignedOf(size);
    }
    return p;
}

struct FieldLayout
{
    quint32 type = 0;
    bool isSigned = false;
};

// Reads a packet part by part: the header, each field, the dataset's
// properties, each row.
class PacketReader
{
public:
    explicit PacketReader(const QByteArray &bytes) : m_r(bytes) {}

    DataPacket read()
    {
        readHeader();
        for (int i = 0; i < m_fieldCount; ++i)
            readField();
        // Field names are checked before any row is read, so a bad structure fails without reading
        // the data.
        PacketLimits::checkFields(m_packet.fields);
        readParams();
        // Rows begin at the header's offset, wherever the dataset's properties ended.
        m_r.seek(m_dataOffset);
        // Two bits per field, four fields to a byte: 5 fields need (5 + 3) / 4 = 2 bytes.
        const int bitmapBytes = (m_fieldCount + 3) / 4;
        // A row takes at least its state byte and bitmap, so this bounds the claimed count before
        // reserve allocates. 1,000 rows of 5 fields need 3,000 bytes left.
        if (qint64(m_rowCount) * (1 + bitmapBytes) > m_r.remaining())
            fail(u"the packet claims %1 rows, more than the file holds"_s.arg(m_rowCount));
        m_packet.rows.reserve(m_rowCount);
        for (quint32 i = 0; i < m_rowCount; ++i)
            readRow(i, bitmapBytes);
        // Converted before fillUnchanged, which finds originals through these 0-based entries.
        m_packet.changeLog = changeLogFromTriples(m_changeLog, qsizetype(m_packet.rows.size()));
        fillUnchanged();
        PacketLimits::checkRowWidths(m_packet);
        return std::move(m_packet);
    }

private:
    void readHeader()
    {
        // The size check lets all 24 header bytes be read without failing midway; the minor
        // version and flags are only stepped over.
        if (m_r.remaining() < 24 || m_r.u32() != DataPacketBinary::Magic)
            fail(u"not a binary data packet (wrong magic number)"_s);
        const quint16 major = m_r.u16();
        m_r.u16(); // minor
        const quint32 headerSize = m_r.u32();
        m_fieldCount = m_r.u16();
        m_rowCount = m_r.u32();
        m_r.u32(); // flags
        m_dataOffset = m_r.u16();
        if (major < 1 || major > 3 || headerSize != 24)
            fail(u"unsupported binary packet version %1"_s.arg(major));
        if (m_fieldCount == 0)
            fail(u"the packet has no fields"_s);
        PacketLimits::checkRowCount(m_rowCount);
    }

    void readField()
    {
        FieldDef f;
        // Names carry a one-byte length prefix and are in code page 1251.
        f.name = Cp1251::decode(m_r.bytes(m_r.u8()));
        const quint32 type = m_r.u32();
        f.attributes = m_r.u16();
        const quint16 props = m_r.u16();
        for (int k = 0; k < props; ++k) {
            const Property p = readProperty(m_r);
            // Only WIDTH is kept; other properties are read just to move the cursor past them.
            if (p.name == "WIDTH")
                f.width = int(p.number);
        }
        FieldLayout fl{type, false};
        const int code = typeCode(type), size = typeSize(type);
        // Code 1 is a signed integer of 1, 2 or 4 bytes and code 2 an unsigned one of 1 or 2. Code
        // 4 with size 8 is a double. Code 9 with VarLength is a string whose length prefix has the
        // type's size.
        if (code == 1 && (size == 1 || size == 2 || size == 4)) {
            f.type = FieldType::Integer;
            fl.isSigned = true;
        } else if (code == 2 && (size == 1 || size == 2)) {
            f.type = FieldType::Integer;
        } else if (code == 4 && size == 8) {
            f.type = FieldType::Double;
        } else if (code == 9 && (type & VarLength) && (size == 1 || size == 2)) {
            f.type = FieldType::String;
            // Without a WIDTH, a string gets the largest length its prefix can state.
            if (f.width <= 0)
                f.width = size == 1 ? 255 : 32767;
        } else {
            fail(u"field '%1' has the type 0x%2, which this program cannot hold"_s.arg(f.name).arg(type, 8, 16,
                                                                                                QLatin1Char('0')));
        }
        if (f.type != FieldType::String)
            f.width = 0; // a WIDTH on a number means nothing and is not written back
        m_packet.fields.append(f);
        m_layout.append(fl);
    }

    void readParams()
    {
        const quint16 count = m_r.u16();
        for (int k = 0; k < count; ++k) {
            Property p = readProperty(m_r);
            if (p.name == "CHANGE_LOG")
                m_changeLog = std::move(p.array);
        }
    }

    void readRow(quint32 index, int bitmapBytes)
    {
        PacketRow row;
        row.state = m_r.u8();
        const uchar *bitmap = m_r.take(bitmapBytes);
        row.values.resize(m_fieldCount);
        for (int k = 0; k < m_fieldCount; ++k) {
            // Field k's two bits sit at (k % 4) * 2 in byte k / 4, so field 5 uses bits 2-3 of
            // byte 1. Non-zero means no value follows for that field. The value stays NULL unless
            // the bit worth 2 marks it as unchanged.
            const int bits = (bitmap[k / 4] >> ((k % 4) * 2)) & 3;
            if (bits) {
                if (bits & 2)
                    m_unchanged.push_back({index, k});
                continue;
            }
            row.values[k] = readValue(k);
        }
        m_packet.rows.push_back(std::move(row));
    }

    QVariant readValue(int k)
    {
        const int size = typeSize(m_layout[k].type);
        switch (m_packet.fields[k].type) {
        case FieldType::Integer: {
            // Read unsigned, then sign-extended for signed 1- and 2-byte fields: the byte 0xFF is
            // -1 under code 1 and 255 under code 2. A 4-byte value is reinterpreted by the qint32
            // cast.
            const qint64 raw = m_r.unsignedOf(size);
            qint32 v = qint32(raw);
            if (m_layout[k].isSigned && size == 1)
                v = qint8(raw);
            else if (m_layout[k].isSigned && size == 2)
                v = qint16(raw);
            return v;
        }
        case FieldType::Double: {
            double d;
            // memcpy copies the bytes without reading a double at an unaligned address.
            std::memcpy(&d, m_r.take(8), 8);
            return qFromLittleEndian(d);
        }
        case FieldType::String:
            break;
        }
        // A string is a length prefix of the type's size, then that many bytes.
        const qint64 len = m_r.unsignedOf(size);
        return Cp1251::decode(m_r.bytes(len));
    }

    // An unchanged value of a modified image is that of its original.
    void fillUnchanged()
    {
        if (m_unchanged.empty())
            return;
        // Maps each modified image to its original. Entries with an original of -1 leave the
        // unchanged cells NULL.
        std::vector<int> originalOf(m_packet.rows.size(), -1);
        for (const ChangeEntry &c : m_packet.changeLog) {
            if (c.kind == ChangeKind::Modify && c.original >= 0)
                originalOf[size_t(c.current)] = c.original;
        }
        for (const auto &[row, k] : m_unchanged) {
            // An entry {current 4, original 2, Modify} fills row 4's unchanged cells with row 2's
            // values.
            const int original = originalOf[row];
            if (original >= 0)
                m_packet.rows[row].values[k] = m_packet.rows[size_t(original)].values[k];
        }
    }

    Reader m_r;
    DataPacket m_packet;
    QList<FieldLayout> m_layout;
    QList<qint64> m_changeLog;
    std::vector<std::pair<quint32, int>> m_unchanged; // row, field
    quint16 m_fieldCount = 0;
    quint32 m_rowCount = 0;
    quint16 m_dataOffset = 0;
};

} // namespace

namespace DataPacketBinary {

bool looksBinary(const QByteArray &bytes)
{
    // Only the first four bytes are compared, so a cut-short packet still looks binary and then
    // fails in read.
    return bytes.size() >= 4 && qFromLittleEndian<quint32>(bytes.constData()) == Magic;
}

DataPacket read(QIODevice &device)
{
    // The whole device is read into memory, and the reader works on that buffer.
    return read(device.readAll());
}

DataPacket read(const QByteArray &bytes)
{
    return PacketReader(bytes).read();
}

namespace {

// Appends values in little-endian order, the order in which Reader takes them back.
class Writer
{
public:
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v) { append(qToLittleEndian(v)); }
    void u32(quint32 v) { append(qToLittleEndian(v)); }
    void bytes(QByteArrayView b) { m_out.append(b.data(), b.size()); }
    void name(const QString &n)
    {
        // Code page 1251 gives one byte per character, so the cut keeps the name within its
        // one-byte prefix; checkFields already limits names to 255 characters.
        const QByteArray b = Cp1251::encode(n).left(255);
        u8(quint8(b.size()));
        bytes(b);
    }
    QByteArray &data() { return m_out; }

private:
    template<typename T>
    void append(T v)
    {
        m_out.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    QByteArray m_out;
};

// Writes a packet part by part, in the order the reader takes it: the
// header, each field, the dataset's properties, each row.
class PacketWriter
{
public:
    // The bitmap is sized once, two bits per field, and reused for every row.
    explicit PacketWriter(const DataPacket &packet)
        : m_packet(packet), m_bitmap(int((packet.fields.size() + 3) / 4), '\0')
    {
    }

    QByteArray write()
    {
        // All limits are checked before anything is written, so a failure returns no partial
        // output.
        PacketLimits::checkFields(m_packet.fields);
        PacketLimits::checkRowCount(qint64(m_packet.rows.size()));
        PacketLimits::checkRowWidths(m_packet);
        writeHeader();
        for (const FieldDef &f : m_packet.fields)
            writeField(f);
        writeParams();
        writeDataOffset();
        for (const PacketRow &r : m_packet.rows)
            writeRow(r);
        return m_w.data();
    }

private:
    void writeHeader()
    {
        m_w.u32(Magic);
        // Version 1 and header size 24, both values that readHeader accepts.
        m_w.u16(1);
        m_w.u16(0);
        m_w.u32(24);
        m_w.u16(quint16(m_packet.fields.size()));
        m_w.u32(quint32(m_packet.rows.size()));
        m_w.u32(3);
        // Header bytes 22-23; writeDataOffset fills them in later.
        m_w.u16(0); // data offset, known once the properties are written
    }

    void writeField(const FieldDef &f)
    {
        m_w.name(f.name);
        quint32 type = TypeInteger;
        if (f.type == FieldType::Double)
            type = TypeDouble;
        else if (f.type == FieldType::String)
            type = f.width >= 255 ? TypeString2 : TypeString1;
        // Recorded so that writeValue uses the same prefix size for this field.
        m_types.append(type);
        m_w.u32(type);
        m_w.u16(f.attributes);
        if (f.type == FieldType::String) {
            // One property, WIDTH, written as a 2-byte number; checkFields keeps the width within
            // 32767, so the u16 holds it.
            m_w.u16(1);
            m_w.name(u"WIDTH"_s);
            m_w.u32(TypeWidth);
            m_w.u16(quint16(f.width));
        } else {
            m_w.u16(0);
        }
    }

    void writeParams()
    {
        if (m_packet.changeLog.empty()) {
            m_w.u16(0);
            return;
        }
        m_w.u16(1);
        m_w.name(u"CHANGE_LOG"_s);
        m_w.u32(TypeChangeLog);
        // Three u32 numbers per entry, made 1-based so that an original of -1 is written as 0.
        m_w.u32(quint32(m_packet.changeLog.size() * 3));
        for (const ChangeEntry &c : m_packet.changeLog) {
            m_w.u32(quint32(c.current + 1));
            m_w.u32(quint32(c.original + 1));
            m_w.u32(quint32(c.kind));
        }
    }

    void writeDataOffset()
    {
        const qsizetype dataOffset = m_w.data().size();
        // The header field is a u16, so everything before the rows must fit in 65,535 bytes.
        if (dataOffset > 0xFFFF)
            throw RanvekoError(u"the table's structure is too large for the binary form"_s);
        // 4 + 2 + 2 + 4 + 2 + 4 + 4 = 22 header bytes precede the placeholder written by
        // writeHeader.
        qToLittleEndian(quint16(dataOffset), m_w.data().data() + 22);
    }

    void writeRow(const PacketRow &r)
    {
        m_w.u8(r.state);
        m_bitmap.fill('\0');
        for (int k = 0; k < m_packet.fields.size(); ++k) {
            // A NULL sets the low bit of the field's pair, which readRow takes as no value. The
            // writer never marks a value as unchanged.
            if (r.values.at(k).isNull())
                m_bitmap[k / 4] = char(m_bitmap[k / 4] | (1 << ((k % 4) * 2)));
        }
        m_w.bytes(m_bitmap);
        for (int k = 0; k < m_packet.fields.size(); ++k) {
            const QVariant &v = r.values.at(k);
            if (!v.isNull())
                writeValue(k, v);
        }
    }

    void writeValue(int k, const QVariant &v)
    {
        switch (m_packet.fields[k].type) {
        case FieldType::Integer:
            // Integers always take 4 bytes, matching the size in TypeInteger.
            m_w.u32(quint32(v.toInt()));
            return;
        case FieldType::Double: {
            const double d = qToLittleEndian(v.toDouble());
            m_w.bytes(QByteArrayView(reinterpret_cast<const char *>(&d), 8));
            return;
        }
        case FieldType::String:
            break;
        }
        QByteArray b = Cp1251::encode(*static_cast<const QString *>(v.constData()));
        // The bytes are cut to what the prefix can state: 255 for TypeString1, 65,535 otherwise.
        if (m_types[k] == TypeString1) {
            b.truncate(255);
            m_w.u8(quint8(b.size()));
        } else {
            b.truncate(0xFFFF);
            m_w.u16(quint16(b.size()));
        }
        m_w.bytes(b);
    }

    const DataPacket &m_packet;
    Writer m_w;
    QList<quint32> m_types; // per field, as the rows are written
    QByteArray m_bitmap;
};

} // namespace

QByteArray write(const DataPacket &packet)
{
    return PacketWriter(packet).write();
}

} // namespace DataPacketBinary
