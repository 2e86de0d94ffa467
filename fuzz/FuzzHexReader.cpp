// libFuzzer target: arbitrary bytes as an Intel HEX file.
#include "files/MFiles.h"
#include "fuzz/FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::RunReader(data, size, MFiles::ReadHexFile);
}
