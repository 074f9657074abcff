/*
 * Any bytes, wrapped without copying, are read as an XML data packet by the shared packet
 * round-trip check.
 */
#include "PacketRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    PacketRoundTrip::run([](const QByteArray &b) { return DataPacketXml::read(b); }, bytes);
    return 0;
}
