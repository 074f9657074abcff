#pragma once

#include <QString>
#include <QStringView>

// How texts and masses from outside files become column texts.
namespace ImportText {

// The text up to its first NUL, a tab as a blank, other control characters
// dropped: what a table may hold and every packet form writes back.
QString clean(QStringView text);
// The pattern "0.##": at most two decimals, rounded half away from zero,
// trailing zeros dropped, with the given decimal separator.
QString massPattern(float value, QChar decimalPoint);
// A mass field of a CSV file in the general format (up to 15 significant
// digits). A comma or a full stop separates the decimals; anything that is
// not a number gives 0.
QString csvMass(QStringView field, QChar decimalPoint);
// The decimal separator of the user's locale.
QChar localeDecimalPoint();

} // namespace ImportText
