#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QIODevice>

// The XML form of the data packet: the plain form carries the Windows-1251
// bytes without an encoding declaration, the UTF-8 form declares UTF-8.
namespace DataPacketXml {

enum class Encoding { Plain1251, Utf8 };

// Throws RanvekoError describing what is wrong with the bytes.
DataPacket read(QIODevice &device);
DataPacket read(const QByteArray &bytes);
QByteArray write(const DataPacket &packet, Encoding encoding = Encoding::Plain1251);

} // namespace DataPacketXml
