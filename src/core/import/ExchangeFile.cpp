#include "ExchangeFile.h"

#include "ImportText.h"
#include "data/Cp1251.h"

#include <QtEndian>
#include <cstring>

namespace {

// A short string: a length byte, limited to the capacity, then the text.
QString shortString(const char *at, int capacity)
{
    const int n = qMin(int(static_cast<unsigned char>(at[0])), capacity);
    return ImportText::clean(Cp1251::decode(QByteArrayView(at + 1, n)));
}

TAddSpechRec record(const char *r)
{
    TAddSpechRec rec;
    rec.name = shortString(r + 0, 100);
    rec.MarkaOboz = shortString(r + 101, 60);
    rec.KodObor = shortString(r + 162, 50);
    rec.ZavodIzg = shortString(r + 213, 80);
    rec.EdIzmer = shortString(r + 294, 13);
    const quint32 bits = qFromLittleEndian<quint32>(r + 308);
    std::memcpy(&rec.Massa, &bits, sizeof bits);
    rec.KolVo = shortString(r + 312, 30);
    rec.Primech = shortString(r + 343, 50);
    return rec;
}

} // namespace

namespace ExchangeFile {

QList<TAddSpechRec> parse(QByteArrayView bytes)
{
    QList<TAddSpechRec> records;
    qsizetype at = HeaderSize + MarkerSize;
    if (bytes.size() > at)
        records.reserve((bytes.size() - at) / (RecordSize + MarkerSize) + 1);
    while (at + RecordSize <= bytes.size()) {
        records.append(record(bytes.data() + at));
        at += RecordSize + MarkerSize;
    }
    return records;
}

ImportLine line(const TAddSpechRec &r, QChar decimalPoint)
{
    return {{r.name, r.MarkaOboz, r.KodObor, r.ZavodIzg, r.EdIzmer, r.KolVo,
             ImportText::massPattern(r.Massa, decimalPoint), r.Primech}};
}

QList<ImportLine> lines(QByteArrayView bytes, QChar decimalPoint)
{
    const QList<TAddSpechRec> records = parse(bytes);
    QList<ImportLine> out;
    out.reserve(records.size());
    for (const TAddSpechRec &r : records)
        out.append(line(r, decimalPoint));
    return out;
}

} // namespace ExchangeFile
