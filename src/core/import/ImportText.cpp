#include "ImportText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ImportText {

namespace {

// The control characters of Unicode: C0, DEL and C1.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString clean(QStringView text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); }))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0)
            break;
        if (c.unicode() == u'\t')
            out.append(u' ');
        else if (!isControl(c.unicode()))
            out.append(c);
    }
    return out;
}

QString massPattern(float value, QChar decimalPoint)
{
    // an exchange file may hold any bit pattern
    if (!std::isfinite(value))
        return u"0"_s;
    const double magnitude = std::fabs(double(value));
    QString out;
    if (magnitude >= 16777216.0) {
        // from 2^24 on a float holds a whole number
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 0);
        out = QString::fromLatin1(buf, int(res.ptr - buf));
    } else {
        // A float below 2^24 times 100 is exact in a double, so only a true
        // tie (0.625) rounds up and a value just below one (0.005) does not.
        const double hundredths = magnitude * 100;
        auto n = qint64(std::floor(hundredths));
        if (hundredths - double(n) >= 0.5)
            ++n;
        out = QString::number(n / 100);
        if (const qint64 cents = n % 100) {
            out += decimalPoint;
            out += QChar(char16_t(u'0' + cents / 10));
            if (cents % 10)
                out += QChar(char16_t(u'0' + cents % 10));
        }
    }
    if (value < 0 && out != u"0")
        out.prepend(u'-');
    return out;
}

QString csvMass(QStringView field, QChar decimalPoint)
{
    QString text = field.toString();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value == 0)
        return u"0"_s;
    QString out = QString::number(value, 'g', 15);
    out.replace(u'.', decimalPoint);
    return out;
}

QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

} // namespace ImportText
