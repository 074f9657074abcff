#pragma once

#include <QString>

class Folders;
class Table;

// The profile table's file: where it is found, how it is opened, reloaded
// and saved.
namespace Profiles {

inline const QString FileName = QStringLiteral("ranveko_vedaz_shtamp.xml");

// The user data folder's file when it exists, else the data-file lookup's.
QString locate(const Folders &folders);
// Close (write-back), bind to the located file and open it. A failed lookup
// leaves the table closed and throws the lookup's message.
void open(Table &CDSShtamp, const Folders &folders);
// The same, with the cursor on the first profile afterwards.
void reload(Table &CDSShtamp, const Folders &folders);
// Post an edit, merge the log and write the XML form to the located file.
void save(Table &CDSShtamp, const Folders &folders);

} // namespace Profiles
