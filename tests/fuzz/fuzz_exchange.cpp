#include "ImportRoundTrip.h"
#include "import/ExchangeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ImportRoundTrip::run(ExchangeFile::lines(bytes, QLatin1Char(',')));
    return 0;
}
