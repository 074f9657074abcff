#pragma once

#include <QString>

class SettingsStore;

// The six values of the settings page, as its controls hold them.
struct SettingsPageValues
{
    QString acad = QStringLiteral("65"); // characters per line, DXF
    QString word = QStringLiteral("55");
    QString firstSheet = QStringLiteral("23");
    QString nextSheets = QStringLiteral("28");
    quint32 color1 = 255; // rows after the first sheet
    quint32 color2 = 210; // rows of the first sheet

    static SettingsPageValues read(const SettingsStore &store);
    // Writes all six; a field that holds no whole number writes its fallback
    // (23 for the ACAD field, 55, 23 and 28 for the others).
    void store(SettingsStore &store) const;
};
