#pragma once
// One driver call each on a memory unit: erase, lock or unlock a sector,
// switch the flash's read protection on or off, read a status word. Every
// one loads the unit's driver when another one is in target RAM and logs
// its own success or failure line.
//
// Results: 0 done; -1 the driver could not be loaded or another exchange
// holds the link; -2 the call failed, the driver answered a failure, or
// the sector or status word is not one of the unit's; -100 not connected;
// -101 the kernel lacks WRITEBLOCK or CALL.
#include <QString>
#include <cstdint>

namespace MFlash {

int16_t EraseSector(int16_t unit, int16_t sector);

// The password reaches the driver as an 8-byte block (its first eight
// characters, blanks after a shorter one) in the driver's buffer; the
// block is wiped from the memory image once the driver has answered. The
// length is that of the text in characters.
int16_t LockSector(int16_t unit, int16_t sector, const QString &password, int16_t length);
int16_t UnlockSector(int16_t unit, int16_t sector, const QString &password, int16_t length);
int16_t Protect(int16_t unit, const QString &password, int16_t length);
int16_t Unprotect(int16_t unit, const QString &password, int16_t length);

// The status word `index` of the unit's definitions; `value` is set only
// when the read succeeds.
int16_t ReadStatus(int16_t unit, int16_t index, int32_t &value);

// The 8-byte block that carries a password to the driver.
QByteArray PasswordBlock(const QString &password, int16_t length);

} // namespace MFlash
