/*
 * Reads exchange files into records and import lines. parse first has checkedCount check the whole
 * layout, throwing RanvekoError at the first fault, and only then has record decode each
 * fixed-size record; lines maps the records through line. Texts are 1251 strings with a length
 * byte in front, cleaned as read; the mass is a little-endian 32-bit float.
 */
#include "ExchangeFile.h"

#include "ImportText.h"
#include "core/common/Error.h"
#include "core/data/Cp1251.h"

#include <QtEndian>
#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// With a 58-byte header, 3-byte markers and 432-byte records, the first record starts at byte 61
// and each next one 435 bytes later.
constexpr qsizetype FirstRecord = ExchangeFile::HeaderSize + ExchangeFile::MarkerSize;
constexpr qsizetype Step = ExchangeFile::RecordSize + ExchangeFile::MarkerSize;

// A text field is a length byte followed by room for capacity bytes, so 0 + 1 + 100 = 101 is where
// the second field starts.
struct TextField
{
    qsizetype offset;
    int capacity;
    const char16_t *title; // the grid's header, so the user can find the text
};

constexpr std::array<TextField, 7> TextFields{{
    {0, 100, u"Наименование и техническая характеристика"},
    {101, 60, u"Тип, марка"},
    {162, 50, u"Код оборудования"},
    {213, 80, u"Завод изготовитель"},
    {294, 13, u"Ед. измерения"},
    {312, 30, u"Кол-во"},
    {343, 50, u"Примечания"},
}};

int byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

[[noreturn]] void refuse(const QString &fileName, const QString &why)
{
    // one pass of arg(): a "%2" in the file name stays as it is
    throw RanvekoError(u"Файл \"%1\" не является файлом обмена или повреждён: %2"_s.arg(fileName, why));
}

// The number of records, once everything the layout fixes has been seen to
// hold: the whole file is checked before a line is made of it.
qsizetype checkedCount(QByteArrayView bytes, const QString &fileName)
{
    if (bytes.isEmpty())
        throw RanvekoError(u"Файл обмена \"%1\" пуст."_s.arg(fileName));
    // At least one whole record is needed: 61 + 432 = 493 bytes.
    if (bytes.size() < FirstRecord + ExchangeFile::RecordSize)
        refuse(fileName, u"в нём нет ни одной целой записи."_s);
    const qsizetype afterFirst = bytes.size() - FirstRecord - ExchangeFile::RecordSize;
    // only the marker after the last record may be short or missing
    if (afterFirst % Step > ExchangeFile::MarkerSize)
        refuse(fileName, u"его размер (%1 байт) не составляет целого числа записей."_s.arg(bytes.size()));
    // E.g. 928 bytes: 928 - 493 = 435, one full step, so two records; 929 bytes leave a remainder
    // of 1, still two records, and that byte is then checked as the last marker.
    const qsizetype count = afterFirst / Step + 1;
    for (qsizetype i = 0; i < count; ++i) {
        // A marker's first byte is the length 1 of a one-character string; the first marker sits
        // right after the header, at byte 58.
        if (byteAt(bytes, FirstRecord + i * Step - ExchangeFile::MarkerSize) != 1)
            refuse(fileName, u"метка перед записью %1 отсутствует или испорчена."_s.arg(i + 1));
        const QByteArrayView record = bytes.sliced(FirstRecord + i * Step, ExchangeFile::RecordSize);
        for (const TextField &f : TextFields) {
            // A larger length would make shortString read into the next field.
            const int length = byteAt(record, f.offset);
            if (length > f.capacity)
                refuse(fileName, u"в записи %1 длина текста поля «%2» (%3) больше вместимости поля (%4)."_s.arg(i + 1)
                                     .arg(QString::fromUtf16(f.title))
                                     .arg(length)
                                     .arg(f.capacity));
        }
    }
    const qsizetype lastMarker = FirstRecord + count * Step - ExchangeFile::MarkerSize;
    if (lastMarker < bytes.size() && byteAt(bytes, lastMarker) != 1)
        refuse(fileName, u"метка после записи %1 испорчена."_s.arg(count));
    return count;
}

// at points at the length byte; that many bytes after it are decoded.
QString shortString(const char *at)
{
    return ImportText::clean(Cp1251::decode(QByteArrayView(at + 1, static_cast<unsigned char>(at[0]))));
}

TAddSpechRec record(const char *r)
{
    TAddSpechRec rec;
    rec.name = shortString(r + 0);
    rec.MarkaOboz = shortString(r + 101);
    rec.KodObor = shortString(r + 162);
    rec.ZavodIzg = shortString(r + 213);
    rec.EdIzmer = shortString(r + 294);
    // The four bytes between the unit field's end and the quantity field hold the mass's float
    // bits; memcpy moves them without an aliasing cast.
    const quint32 bits = qFromLittleEndian<quint32>(r + 308);
    std::memcpy(&rec.Massa, &bits, sizeof bits);
    rec.KolVo = shortString(r + 312);
    rec.Primech = shortString(r + 343);
    return rec;
}

} // namespace

namespace ExchangeFile {

QList<TAddSpechRec> parse(QByteArrayView bytes, const QString &fileName)
{
    const qsizetype count = checkedCount(bytes, fileName);
    QList<TAddSpechRec> records;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        records.append(record(bytes.data() + FirstRecord + i * Step));
    return records;
}

// The order must follow Lines::TextFields, as ImportLine's values do.
ImportLine line(const TAddSpechRec &r, QChar decimalPoint)
{
    return {{r.name, r.MarkaOboz, r.KodObor, r.ZavodIzg, r.EdIzmer, r.KolVo,
             ImportText::massPattern(r.Massa, decimalPoint), r.Primech}};
}

QList<ImportLine> lines(QByteArrayView bytes, const QString &fileName, QChar decimalPoint)
{
    const QList<TAddSpechRec> records = parse(bytes, fileName);
    QList<ImportLine> out;
    out.reserve(records.size());
    for (const TAddSpechRec &r : records)
        out.append(line(r, decimalPoint));
    return out;
}

} // namespace ExchangeFile
