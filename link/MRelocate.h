#pragma once
// Moving the running monitor kernel to another place in target RAM.
#include <cstdint>

namespace MCommands {

// 0 moved and announced; -1 refused (the new area overlaps the current one or
// leaves the target's address space; nothing changed); -2 the block write
// failed (no jump, the monitor stays where it was); -3 the moved monitor did
// not acknowledge; -100 not connected; -101 the kernel lacks RELOCATABLE,
// WRITEBLOCK or JMP.
int16_t RelocateMonitor(int32_t address);

} // namespace MCommands
