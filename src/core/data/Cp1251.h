#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251, the code page of every text column and of the files written
// for Windows programs. A character the code page cannot hold becomes "?".
namespace Cp1251 {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);
bool canEncode(char32_t codePoint);
// The text as a 1251 column would keep it: unencodable characters (a surrogate
// pair counts as one) replaced by "?", then cut to maxChars when maxChars >= 0.
QString fit(QStringView text, qsizetype maxChars = -1);

} // namespace Cp1251
