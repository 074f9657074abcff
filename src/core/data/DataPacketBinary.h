#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QIODevice>

// The binary form of the data packet (little-endian, magic 0xBDE01996).
namespace DataPacketBinary {

constexpr quint32 Magic = 0xBDE01996;

bool looksBinary(const QByteArray &bytes);
// Throws RanvekoError describing what is wrong with the bytes.
DataPacket read(QIODevice &device);
DataPacket read(const QByteArray &bytes);
QByteArray write(const DataPacket &packet);

} // namespace DataPacketBinary
