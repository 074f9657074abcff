#include "TextCompare.h"

namespace TextCompare {

namespace {

// Primary weight of one character: case folded, "ё" placed after "е".
// Weights are doubled so that "ё" can take the odd slot after "е".
char16_t primary(QChar c)
{
    char16_t u = c.unicode();
    // the common letters first, without the Unicode tables
    if (u < 0x80) {
        if (u >= 'A' && u <= 'Z')
            u += 0x20;
        return char16_t(u * 2);
    }
    if (u >= 0x0410 && u <= 0x042F)
        u += 0x20;
    else if (u == 0x0401)
        u = 0x0451;
    else if (u < 0x0430 || u > 0x044F)
        u = c.toCaseFolded().unicode();
    if (u == 0x0451) // ё
        return char16_t(0x0435 * 2 + 1);
    if (u >= 0x8000)
        return 0xFFFF;
    return char16_t(u * 2);
}

} // namespace

QString sortKey(QStringView text)
{
    QString key(text.size(), Qt::Uninitialized);
    QChar *d = key.data();
    for (QChar c : text)
        *d++ = QChar(primary(c));
    return key;
}

int compareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t pa = primary(a[i]), pb = primary(b[i]);
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const bool ua = a[i].isUpper(), ub = b[i].isUpper();
        if (ua != ub)
            return ua ? 1 : -1;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace TextCompare
