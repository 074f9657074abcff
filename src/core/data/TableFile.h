#pragma once

#include "DataPacket.h"
#include "core/common/SaveFile.h"

#include <QString>

class Table;

// Table files: one data packet, in the XML or the binary form.
namespace TableFile {

// Reads either form, telling them apart by their first bytes.
// Throws RanvekoError naming the file.
DataPacket read(const QString &path);
// Writes through SaveFile: a failed write leaves the old file whole. A
// damaged own file (below) whose copy could not be made is written over only
// once a new attempt at the copy succeeds; otherwise this throws.
void write(const QString &path, const DataPacket &packet, FileForm form);

// The product's own data files (base, categories, templates, profiles), not
// files the user picks. One that cannot be read or does not fit its table is
// damaged: before anything can be written over it, its bytes are kept beside
// it as "<file>.damaged-<yyyy-MM-dd>" (an earlier copy of the same bytes is
// reused), and the message thrown names the file and the copy.

// Closes `t` (writing it back), binds it to `path` and opens it from there.
// A damaged file leaves `t` open and empty, bound to `path` only if the copy
// was made, so that a failed copy leaves nothing to write over the file.
void openOwn(Table &t, const QString &path);
// Replaces the lines of the open, unbound table `t` by those of `path`; a
// damaged file leaves `t` as it was.
void loadOwn(Table &t, const QString &path);

} // namespace TableFile
