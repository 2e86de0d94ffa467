#pragma once
// Bringing the target into the configured state after a launch: the
// initialisation registers, memory-unit activation, region mapping, the
// X-peripherals on VELA and EINIT.
#include <cstdint>

namespace MCommands {

// 0 done; -1 done, but a register could not be read or written (each is
// reported); -100 not connected; -101 the kernel lacks WRITEWORD, EINIT or
// both READWORD and READBLOCK.
int16_t InitTarget();

} // namespace MCommands

namespace MInitRegs {

// Writes every entry to the target and into the image; 1 when it wrote
// SYSCON on family 0 (with bit 2 cleared), else 0. A write the monitor did
// not acknowledge is reported and sets *writeFailed when it is given.
int16_t WriteInitRegs(bool *writeFailed = nullptr);

} // namespace MInitRegs
