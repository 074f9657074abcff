#pragma once

#include "DataPacket.h"
#include "common/SaveFile.h"

#include <QString>

// Table files: one data packet, in the XML or the binary form.
namespace TableFile {

// Reads either form, telling them apart by their first bytes.
// Throws RanvekoError naming the file.
DataPacket read(const QString &path);
// Writes through SaveFile: a failed write leaves the old file whole.
void write(const QString &path, const DataPacket &packet, FileForm form);

} // namespace TableFile
