// libFuzzer target: arbitrary bytes as an Intel HEX file.
#include "FuzzReader.h"
#include "files/MFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::RunReader(data, size, MFiles::ReadHexFile);
}
