// Any bytes as a prepared-sheets file. A refused file is an error message;
// an accepted one writes back to bytes that read as the same sheets and
// write the same again, and its table exports take whatever texts it holds.
#include "core/common/Error.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"

#include <cstdint>
#include <cstdlib>

using namespace Print;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    PreparedSheets sheets;
    try {
        sheets = PreparedSheets::fromFileBytes(bytes);
    } catch (const RanvekoError &e) {
        if (e.message().isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = sheets.toFileBytes();
    const PreparedSheets back = PreparedSheets::fromFileBytes(written);
    if (!(back == sheets) || back.toFileBytes() != written)
        std::abort();
    if (sheets.rowTexts().size() > 100000 || sheets.headerTexts().size() != Columns)
        std::abort();
    toCsv(sheets);
    toText(sheets);
    toHtml(sheets);
    toDbf(sheets);
    return 0;
}
