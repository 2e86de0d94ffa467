/*
 * Brings a unit's flash driver into target RAM and carries out calls to it. LoadDriver reads the
 * driver file into the memory image, downloads it, records its address range and, for a Pravok
 * unit, runs its initialisation, which may replace the unit's buffer address, burst size and blank
 * value. Callers first make sure the driver is loaded, then fill its buffer and call it with
 * registers. The state they share is the MemUnits entry, and the image doubles as the transfer
 * area for reads and writes.
 */
#include "flash/MFlashDriver.h"

#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "files/MFiles.h"
#include "link/MTargetGuards.h"
#include "link/MTransfers.h"

namespace MFlash {

namespace {

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

FComPort &Port() { return FComPort::instance(); }

MPreferences::MemUnit &Unit(int16_t unit) { return MPreferences::MemUnits[unit]; }

// Target words are stored low byte first; this takes them from the image, so a Cmd_Read has to
// come before it for a current value.
int32_t Word(int32_t address) { return MMemory::GetByte(address) | (MMemory::GetByte(address + 1) << 8); }

// The driver's bytes into the image and the selection list; false after an
// "*ERROR: " line when there is no file or nothing in it to call.
bool ReadDriverFile(const QString &name, const QString &path) {
    if (!MMisc::FileExists(path, false)) {
        Line(QStringLiteral("*ERROR: file ") + name + QStringLiteral(" not found !"));
        return false;
    }
    if (MMisc::RefuseSpecialFile(path, false))
        return false;
    // Reading leaves the file's address ranges as the selection list, which LoadDriver then
    // downloads and takes the driver's entry address from.
    if (MFiles::ReadHexFile(path) != 0)
        return false;
    if (MSelections::SelectionList.SelectionCount == 0) {
        Line(QStringLiteral("*ERROR: driver file ") + name + QStringLiteral(" holds no data"));
        return false;
    }
    return true;
}

// Function 0 of the Pravok driver mode; true when the driver took it.
bool Initialise(const QString &op, int16_t unit, const QString &path, int32_t clockKhz) {
    MPreferences::MemUnit &u = Unit(unit);
    // Goes out with the segment of the unit's base in R9 and the clock in R10; the driver answers
    // in the same array, with the buffer address in R9 and R10 and the burst size and blank value
    // in R11.
    Registers r{0, Segment(u.Sections[0].Regions[0].StartAddress), clockKhz, 0, 0, 0, 0, 0};
    const int16_t called = CallDriverFunction(unit, r);
    const int32_t r15 = ReadBackR15();
    // A buffer segment beyond the 24-bit address space is no answer either.
    if (called != 0 || r15 != 0 || r[1] > 0xFF) {
        Line(QStringLiteral("*") + op + QStringLiteral(": initializing driver not successful ") + path);
        return false;
    }
    // A zero high byte means no burst size came back. The configured values stay and the load
    // still counts as done.
    if ((r[3] >> 8) == 0) {
        Line(QStringLiteral("*") + op + QStringLiteral(": wrong driver mode ??? Please check out !"));
        return true;
    }
    // Segment and offset both 0 mean the driver named no buffer, so the configured one stays.
    // Otherwise 0x0C and 0x4000 give 0xC4000.
    if (r[1] != 0 || r[2] != 0)
        u.DriverBufferAddress = r[1] * 65536 + r[2];
    // High byte burst size, low byte blank value: 0x80FF means bursts of 128 bytes and blank 0xFF.
    u.BurstSize = uint16_t(r[3] >> 8);
    u.Blank = uint8_t(r[3] & 0xFF);
    return true;
}

} // namespace

bool IsPravok(int16_t unit) { return Unit(unit).DriverMode == MPreferences::DriverModePravok; }

int32_t ModuleRegister(int16_t unit) {
    const int32_t module = MPreferences::GetIFlashNumber(unit);
    return module < 0 ? 0xFF : module;
}

// A Pravok driver takes the sector's start address along with its number; the other kind gets the
// flash module and the sector number in R13 and R14.
Registers SectorEraseRegisters(int16_t unit, int16_t section) {
    const MPreferences::MemUnit &u = Unit(unit);
    if (IsPravok(unit)) {
        const int32_t start = u.Sections[section].Regions[0].StartAddress;
        return {0x02, Segment(u.Sections[0].Regions[0].StartAddress), Segment(start), Offset(start), section, 0, 0, 0};
    }
    return {0x01, 0, 0, 0, 0, ModuleRegister(unit), section, 0};
}

int16_t GuardFlashOperation() {
    return MCommands::GuardTargetOperation(MKernel::HasFeature(QStringLiteral("WRITEBLOCK")) &&
                                           MKernel::HasFeature(QStringLiteral("CALL")));
}

int32_t ClockKhz() {
    const int64_t hz = MPreferences::Clk;
    int64_t khz = hz / 1000;
    const int64_t rest = hz % 1000;
    // 1500 Hz gives 2 because 1 is odd, and 2500 Hz gives 2 as well because 2 is already even.
    if (rest > 500 || (rest == 500 && khz % 2 == 1))
        ++khz;
    return khz >= 0 && khz <= 0xFFFF ? int32_t(khz) : -1;
}

int16_t LoadDriver(const QString &op, int16_t unit) {
    MPreferences::MemUnit &u = Unit(unit);
    MSelections::SaveSelections();
    Line(QStringLiteral("*") + op + QStringLiteral(": loading driver "));
    Line(QStringLiteral("*") + op + QStringLiteral(": loading driver ") + u.DriverPath);
    const QString path = MMisc::AppPath(u.DriverPath);
    // Units outside the Pravok mode take no clock, and the 0 used for them passes the test below.
    const int32_t clockKhz = IsPravok(unit) ? ClockKhz() : 0;
    if (clockKhz < 0) {
        Line(QStringLiteral("*ERROR: ") + op + QStringLiteral(": a CPU clock of ") + QString::number(MPreferences::Clk) +
             QStringLiteral(" Hz does not fit the driver's clock register"));
        return DriverNotLoaded;
    }
    if (!ReadDriverFile(u.DriverPath, path) || MCommands::DownloadSelection() != 0) {
        MSelections::RestoreSelections();
        return DriverNotLoaded;
    }
    // Has to be read while the list still holds the driver's ranges, before RestoreSelections. The
    // lowest address doubles as the entry point.
    const int32_t lowest = MSelections::GetLowestAddress();
    // Done before this unit's own fields are set, so that clearing loaded drivers cannot undo
    // them.
    MPreferences::ForgetLoadedDrivers();
    u.DriverEntryAddress = lowest;
    u.DriverEndAddress = MSelections::GetHighestAddress();
    u.DriverLoaded = true;
    int16_t result = 0;
    // Comes after the entry address is set, because the initialisation is itself a call to the
    // driver.
    if (IsPravok(unit) && !Initialise(op, unit, path, clockKhz)) {
        u.DriverLoaded = false;
        result = DriverFailed;
    }
    MSelections::RestoreSelections();
    const int32_t first =
        MSelections::SelectionList.SelectionCount > 0 ? MSelections::SelectionList.SelectionStart[0] : lowest;
    mainView().GotoPage(first / 16);
    mainView().RefreshMemory();
    return result;
}

int16_t EnsureDriver(const QString &op, int16_t unit) {
    if (Unit(unit).DriverLoaded)
        return 0;
    // Both kinds of load failure come out as -1 here; the -2 of a failed initialisation is not
    // passed on.
    return LoadDriver(op, unit) == 0 ? 0 : DriverNotLoaded;
}

int16_t WriteDriverBuffer(int16_t unit, const QByteArray &bytes) {
    const int32_t buffer = Unit(unit).DriverBufferAddress;
    // Cmd_Write gets just an address and a length, so the bytes must be in the image first. They
    // replace what the image held there and stay even if the write fails.
    for (int32_t j = 0; j < bytes.size(); ++j) {
        MMemory::PutByte(buffer + j, uint8_t(bytes[j]));
        MMemory::SetDefined(buffer + j, true);
    }
    const int16_t written = Port().Cmd_Write(buffer, int32_t(bytes.size()));
    return written < 0 ? written : 0;
}

int16_t CallDriverFunction(int16_t unit, Registers &registers) {
    return Port().Cmd_Call(Unit(unit).DriverEntryAddress, registers, false);
}

int32_t ReadBackR15() {
    // A register that cannot be read never counts as a success.
    const int32_t cpAddress = MPreferences::GetSfrAddress(QStringLiteral("CP"));
    if (cpAddress < 0 || Port().Cmd_Read(cpAddress, 2) != 0)
        return -1;
    // CP holds the address of R0 and registers are two bytes wide, so R15 lies 30 bytes on: CP
    // 0xFC00 gives 0xFC1E.
    const int32_t r15 = Word(cpAddress) + 2 * 15;
    if (Port().Cmd_Read(r15, 2) != 0)
        return -1;
    return Word(r15);
}

} // namespace MFlash
