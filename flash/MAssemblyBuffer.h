#pragma once
// One page into the assembly buffer of the target's internal flash: a block
// built in the driver buffer of the first IFLASH unit, written into target
// RAM and handed to that driver (function 0 with R15 = 1) with its byte
// count and page address.
#include <cstdint>

namespace MFlash {

// Write modes: the block's bytes and its page address.
enum AsbWriteMode : int16_t {
    AsbFromSelection = 0,   // the first selection's bytes, at its start
    AsbRandomPairs = 10,    // a random byte twice per pair, at the flash base
    AsbByte = 11,           // the low byte of data repeated
    AsbRandomWords = 20,    // a random byte each
    AsbWord = 21,           // the low word of data repeated, low byte first
};

// The largest page one call can carry: R9 and the block write's length are
// 16-bit words, and the count is even.
constexpr int32_t MaxAsbPage = 0xFFFE;

// `count` bytes (the first selection's length in mode 0), rounded down to
// an even number. 0 written; -1 no internal flash unit or its driver could
// not be loaded; -3 a mode that is none of the five; -4 the buffer write or
// the driver call failed; -100 not connected; -101 the kernel lacks
// WRITEBLOCK or CALL; -102 fewer than 2 bytes, or more than a page.
int16_t WriteAsbPage(int16_t mode, int32_t data, int32_t count);

} // namespace MFlash
