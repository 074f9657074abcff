#include "ImportText.h"

#include <QLocale>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ImportText {

QString clean(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0)
            break;
        if (c.unicode() == u'\t')
            out.append(u' ');
        else if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

QString massPattern(double value, QChar decimalPoint)
{
    // an exchange file may hold any bit pattern
    if (!std::isfinite(value))
        return u"0"_s;
    // The exact decimal expansion of the value, so that only a true tie
    // (0.625) rounds up and a value just below one does not.
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 60);
    QByteArray digits(buf, int(res.ptr - buf));
    const qsizetype dot = digits.indexOf('.');
    QByteArray whole = digits.left(dot);
    QByteArray frac = digits.mid(dot + 1, 2);
    if (digits.at(dot + 3) >= '5') {
        // carry into the two decimals and the whole part
        QByteArray all = whole + frac;
        qsizetype i = all.size() - 1;
        while (i >= 0 && all[i] == '9')
            all[i--] = '0';
        if (i < 0)
            all.prepend('1');
        else
            ++all[i];
        whole = all.left(all.size() - 2);
        frac = all.right(2);
    }
    while (frac.endsWith('0'))
        frac.chop(1);
    QString out = QString::fromLatin1(whole);
    if (!frac.isEmpty())
        out += decimalPoint + QString::fromLatin1(frac);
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
