/*
 * Moves the settings page's six values between their text controls and integer values under
 * ProgramKey. The numeric fields are shown as strings and parsed back when they are stored.
 */
#include "SettingsPage.h"

#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

namespace {

// Example: " 40 " gives 40 and "4a" gives the fallback, because the text is trimmed and must be a
// whole base-10 number.
qint32 wholeOr(const QString &text, qint32 fallback)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

SettingsPageValues SettingsPageValues::read(const SettingsStore &s)
{
    const QString &k = Registry::ProgramKey;
    SettingsPageValues v;
    v.firstSheet = QString::number(s.readInteger(k, Registry::Kol1List, 23));
    v.nextSheets = QString::number(s.readInteger(k, Registry::Kol2List, 28));
    // The colours are integers in the store and are cast to quint32 and back, so every bit comes
    // back unchanged.
    v.color1 = quint32(s.readInteger(k, Registry::Color1, 255));
    v.color2 = quint32(s.readInteger(k, Registry::Color2, 210));
    v.acad = QString::number(s.readInteger(k, Registry::KolStrACAD, 65));
    v.word = QString::number(s.readInteger(k, Registry::KolStrWord, 55));
    return v;
}

void SettingsPageValues::store(SettingsStore &s) const
{
    const QString &k = Registry::ProgramKey;
    // All six values go in one writeIntegers call, so they are written in a single locked update
    // of the file.
    s.writeIntegers(k, {{Registry::Kol1List, wholeOr(firstSheet, 23)},
                        {Registry::Kol2List, wholeOr(nextSheets, 28)},
                        {Registry::Color1, qint32(color1)},
                        {Registry::Color2, qint32(color2)},
                        {Registry::KolStrACAD, wholeOr(acad, 23)},
                        {Registry::KolStrWord, wholeOr(word, 55)}});
}
