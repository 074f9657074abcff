/*
 * Any bytes go through the shared sheet round-trip check, read as Xlsx.
 */
#include "SheetRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SheetRoundTrip::run(SheetImport::Kind::Xlsx, data, size);
    return 0;
}
