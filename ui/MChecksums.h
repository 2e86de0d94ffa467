#pragma once
// Checksums over the selection, logged as "*Checksum: " and the value.
#include <cstdint>

namespace MCommands {

// Width 1 sums the selected bytes, width 2 the little-endian words at the
// even addresses the walk passes (a range with an odd start begins with the
// word below it). Both log the sum with its 2 or 4 digits and return 0.
int16_t ChecksumXor(int16_t width);
// Add with carry, the carry running on across the ranges; lastCarry 1 adds
// the final carry to the sum.
int16_t ChecksumAddc(int16_t width, int16_t lastCarry);

} // namespace MCommands
