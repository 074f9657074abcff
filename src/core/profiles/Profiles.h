#pragma once

#include <QString>

class Folders;
class SettingsStore;
class Table;

// The profile table's file: where it is found, how it is opened, reloaded
// and saved; and which profile was current when the program last ran.
namespace Profiles {

inline const QString FileName = QStringLiteral("ranveko_vedaz_shtamp.xml");
// String value under Registry::ProgramKey: the current profile as
// "<1-based position>:<NameProf>", e.g. "2:Основной".
inline const QString CurProf = QStringLiteral("CurProf");

// The user data folder's file when it exists, else the data-file lookup's.
QString locate(const Folders &folders);
// Close (write-back), bind to the located file and open it. A failed lookup
// leaves the table closed and throws the lookup's message; a damaged file
// leaves it open and empty (TableFile::openOwn).
void open(Table &CDSShtamp, const Folders &folders);
// Open at start-up on the profile current when the program last ran, and
// remember the current profile from then on.
void openAtStart(Table &CDSShtamp, const Folders &folders, SettingsStore &store);
// Post an edit in progress, then open again on the same profile (by
// position, as names repeat), or on the first when it is gone.
void reload(Table &CDSShtamp, const Folders &folders);
// Post an edit, merge the log and write the XML form to the located file.
void save(Table &CDSShtamp, const Folders &folders);

// The CurProf text of the current profile; empty when there is none.
QString rememberedText(const Table &CDSShtamp);
// The position to restore for a CurProf text: the remembered position when
// it still holds that name, else the one profile of that name, else 1.
int rememberedPosition(const Table &CDSShtamp, const QString &remembered);

} // namespace Profiles
