#pragma once

#include "core/document/OwnedFile.h"

#include <QStringList>

class Folders;
class Table;

// The list of categories (`CDKat`) and its commands. The copy, cut and paste
// commands use only the window's one-name buffer, never the clipboard.
namespace Categories {

inline const QString FileName = QStringLiteral("Kategorii.xml");

// `LoadKat`: the user data folder's file; a user who has none gets the copy
// the data-file lookup finds, and an empty list when there is none at all.
// A damaged file is kept beside itself (TableFile::loadOwn) and leaves the
// list as it was. With `file`, the file read is held while the list is
// open; one another running copy holds is read as `ask` says. False when
// the user chose not to open it: the list stays as it was.
bool load(Table &CDKat, const Folders &folders, OwnedFile *file = nullptr, const OwnedFile::Ask &ask = {});
// Writes the user data folder's file first and merges the log only after;
// with `file`, refused over a file this copy may not write.
void save(Table &CDKat, const Folders &folders, OwnedFile *file = nullptr);
// The user data folder's file, which save() writes.
QString savePath(const Folders &folders);
// Every `NameKat` in the table's order, for the category editors.
QStringList names(const Table &CDKat);

void copy(Table &CDKat, QString &Namekat);
void cut(Table &CDKat, QString &Namekat);
void paste(Table &CDKat, const QString &Namekat);
void add(Table &CDKat);
void insert(Table &CDKat);
// "Удалить": the current category, whichever it is.
void remove(Table &CDKat);

} // namespace Categories
