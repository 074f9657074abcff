#pragma once

#include <QString>

class Folders;
class Table;

// The product base's file: where it is found, how the base table is
// (re)loaded from it and the two explicit saves.
namespace BaseFile {

inline const QString FileName = QStringLiteral("ranveko_vedaz_baza.xml");

// The user data folder's file when it is there, else the data-file lookup's.
QString locate(const Folders &folders);
// Posts what is being typed, closes the table (writing pending changes to
// its old file), binds it to the located file and opens it again. A failed
// lookup leaves the table open on what it held; a damaged file, open and
// empty (TableFile::openOwn).
void reload(Table &CDSBase, const Folders &folders);
// Writes the lines alone to `path`; only then the change log is merged and
// the table bound to `path`. A failed write leaves name, log and lines.
void saveTo(Table &CDSBase, const QString &path);
// The user data folder's file, whatever folder the base came from.
void quickSave(Table &CDSBase, const Folders &folders);

} // namespace BaseFile
