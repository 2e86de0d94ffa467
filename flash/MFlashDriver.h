#pragma once
// The flash drivers: programs in target RAM, one per memory unit, brought
// there on first use and called through the monitor with a function code
// in R8 and arguments in R9..R15. Every flash operation goes through the
// calls below: the checks before it starts, the driver load, the data put
// into the driver's buffer and the call with its success tests.
#include "link/FComPort.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace MFlash {

using Registers = FComPort::Registers;   // R8 .. R15

// Results shared by the flash operations.
constexpr int16_t DriverNotLoaded = -1;
constexpr int16_t DriverFailed = -2;

// Target addresses reach the driver as segment and offset.
constexpr int32_t Segment(int32_t address) { return (address >> 16) & 0xFF; }
constexpr int32_t Offset(int32_t address) { return address & 0xFFFF; }

// Whether the unit's driver speaks the Pravok driver mode (DRIVER.MODE 1).
bool IsPravok(int16_t unit);

// The unit's flash module number as R13 carries it: the word 0x00FF for a
// unit with no IFLASH unit at or before it.
int32_t ModuleRegister(int16_t unit);

// The registers that erase sector `section` of the unit in its driver mode.
Registers SectorEraseRegisters(int16_t unit, int16_t section);

// The checks of every flash operation before anything else: connected
// (-100), a kernel with WRITEBLOCK and CALL (-101), a free link; 0 to go on.
int16_t GuardFlashOperation();

// The CPU clock in kHz as the Pravok initialisation takes it in R10 (a
// half rounded to the even neighbour); -1 when it does not fit 16 bits.
int32_t ClockKhz();

// Loads the unit's driver into target RAM and, in the Pravok driver mode,
// initialises it; `op` names the calling operation in the log lines. The
// selection list is the same afterwards. 0; -1 the file is missing, empty
// or the download failed; -2 the initialisation failed (the driver then
// counts as not loaded and the unit keeps its configured values).
int16_t LoadDriver(const QString &op, int16_t unit);
// LoadDriver unless the unit's driver is the one in target RAM; 0 or -1.
int16_t EnsureDriver(const QString &op, int16_t unit);

// Puts the bytes into the image at the unit's buffer address and writes
// them into the target: 0, or the block write's negative result.
int16_t WriteDriverBuffer(int16_t unit, const QByteArray &bytes);

// Calls the unit's loaded driver with the registers (no trailing zero):
// 0 and the registers as the driver returned them, or the call's negative
// result with the registers as sent.
int16_t CallDriverFunction(int16_t unit, Registers &registers);
// R15 of the target's current register bank, read after a call.
int32_t ReadBackR15();

} // namespace MFlash
