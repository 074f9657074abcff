/*
 * Key paths and value names used with SettingsStore. It strips leading and trailing backslashes
 * from key paths and compares both keys and value names without regard to case.
 */
#pragma once

#include <QString>

// Keys and value names of the settings store.
namespace Registry {

inline const QString ProgramKey = QStringLiteral("\\SoftWare\\Ranveko\\Ranveko_Spech");
inline const QString ParentKey = QStringLiteral("\\SoftWare\\Ranveko");
// A subkey one level below ProgramKey.
inline const QString GridKey = QStringLiteral("\\SoftWare\\Ranveko\\Ranveko_Spech\\add");

inline const QString Path_BaseUser = QStringLiteral("Path_BaseUser");
inline const QString Path_BaseInstal = QStringLiteral("Path_BaseInstal");
inline const QString Path_Object = QStringLiteral("Path_Object");
inline const QString Path_speh = QStringLiteral("Path_speh");
inline const QString Kol1List = QStringLiteral("Kol1List");
inline const QString Kol2List = QStringLiteral("Kol2List");
inline const QString Color1 = QStringLiteral("Color1");
inline const QString Color2 = QStringLiteral("Color2");
inline const QString KolStrACAD = QStringLiteral("KolStrACAD");
inline const QString KolStrWord = QStringLiteral("KolStrWord");
inline const QString StyleFrm = QStringLiteral("StyleFrm");

} // namespace Registry
