#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <cstring>

// Exchange files built byte by byte, so a test states exactly what the
// reader meets.
namespace ExchangeFixture {

struct Rec
{
    QByteArray name, marka, kod, zavod, edIzm;
    float massa = 0;
    QByteArray kolvo, prim;
};

// A short string of the given capacity; `length` overrides the length byte.
inline void putString(QByteArray &r, int at, int capacity, const QByteArray &text, int length = -1)
{
    const int n = qMin(int(text.size()), capacity);
    r[at] = char(length >= 0 ? length : n);
    for (int i = 0; i < n; ++i)
        r[at + 1 + i] = text[i];
}

inline QByteArray record(const Rec &rec)
{
    QByteArray r(432, 'x'); // filler: bytes past a length are not significant
    putString(r, 0, 100, rec.name);
    putString(r, 101, 60, rec.marka);
    putString(r, 162, 50, rec.kod);
    putString(r, 213, 80, rec.zavod);
    putString(r, 294, 13, rec.edIzm);
    quint32 bits;
    std::memcpy(&bits, &rec.massa, 4);
    qToLittleEndian(bits, r.data() + 308);
    putString(r, 312, 30, rec.kolvo);
    putString(r, 343, 50, rec.prim);
    return r;
}

inline QByteArray exchangeFile(const QList<Rec> &recs, bool trailingMarker = true)
{
    QByteArray f(58, 'H');
    f += QByteArray("\x01~\x00", 3);
    for (qsizetype i = 0; i < recs.size(); ++i) {
        f += record(recs[i]);
        if (i + 1 < recs.size() || trailingMarker)
            f += QByteArray("\x01~\x00", 3);
    }
    return f;
}

} // namespace ExchangeFixture
