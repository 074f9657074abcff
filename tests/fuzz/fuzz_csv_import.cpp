#include "ImportRoundTrip.h"
#include "core/import/CsvImport.h"

namespace {

bool same(const QList<ImportLine> &a, const QList<ImportLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].values != b[i].values)
            return false;
    }
    return true;
}

} // namespace

// Whatever the encoding the bytes are taken for, the lines round-trip; valid
// UTF-8 reads the same whether or not a byte-order mark says so.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ImportLine> lines = CsvImport::lines(bytes, QLatin1Char(','));
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArray marked = QByteArray("\xEF\xBB\xBF").append(bytes);
        if (!same(CsvImport::lines(marked, QLatin1Char(',')), lines))
            PacketRoundTrip::die("UTF-8 read differently without its byte-order mark");
    }
    ImportRoundTrip::run(lines);
    return 0;
}
