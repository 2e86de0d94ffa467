#pragma once
// Programming the selected ranges of the memory image into flash, burst by
// burst through the drivers of the memory units that hold them.
#include <cstdint>

namespace MFlash {

// Programs only. 0 all selections walked; -1 a driver could not be loaded;
// -2 a burst failed; -100 not connected; -101 the kernel lacks WRITEBLOCK
// or CALL.
int16_t Program();
// Erases each wordline or sector before the first burst written into it,
// where the unit's driver offers it. As Program, but -2 an erase failed and
// -3 a burst failed.
int16_t IProgram();

// The address mask of a wordline of `size` bytes: only its largest
// power-of-two divisor counts; 0xFFFFFF below 1, 0 for 0x1000000 and above
// it (where the size is no wordline the address space can hold, see
// WordlineSizeFits).
uint32_t AlignmentMask(int32_t size);
bool WordlineSizeFits(int32_t size);

} // namespace MFlash
