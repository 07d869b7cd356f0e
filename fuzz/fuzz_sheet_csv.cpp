// Fuzz target for the .csv reader: any bytes, in any encoding, within any limits.

#include "SheetFuzzInput.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString path = fuzz::scratchPath("csv");
    const SheetReadOptions options = fuzz::optionsFrom(data[0]);
    fuzz::writeFile(path, data + 1, size - 1);
    QString error;
    const auto file = sheets::openCsv(path, &error);
    if (!file) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    fuzz::readAll(*file, options);
    return 0;
}
