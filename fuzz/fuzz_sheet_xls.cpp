// Fuzz target for the .xls reader: any bytes as a file (the compound-file check, then
// libfreexl on what passes).

#include "SheetFuzzInput.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::scratchPath("xls");
    fuzz::writeFile(path, data, size);
    fuzz::openAndReadAll(path, SheetReadOptions());
    return 0;
}
