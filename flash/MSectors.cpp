#include "flash/MSectors.h"

#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "flash/MFlashDriver.h"
#include "platform/Platform.h"

#include <functional>
#include <optional>

namespace MFlash {

namespace {

constexpr int PasswordBytes = 8;

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

const MPreferences::MemUnit &Unit(int16_t unit) { return MPreferences::MemUnits[unit]; }

// What one operation asks of the driver and how it judges the answer.
struct Operation {
    QString op;        // for the driver load's lines
    QString failure;   // the failure line
    // The registers to send, built once the guards have passed; nothing
    // when the unit has no such sector or status word (after an "*ERROR: "
    // line).
    std::function<std::optional<Registers>()> registers;
    // The password block for the driver's buffer, or none.
    const QString *password = nullptr;
    int16_t passwordLength = 0;
};

// The one path of every operation here: guards, driver load, password
// block, call and its judgement. On 0 `returned` holds the registers the
// driver answered with.
int16_t Perform(int16_t unit, const Operation &o, Registers &returned) {
    if (const int16_t refused = GuardFlashOperation())
        return refused;
    if (unit < 0 || unit >= MPreferences::MemUnitCount) {
        Line(QStringLiteral("*ERROR: ") + o.op + QStringLiteral(": no memory unit ") + QString::number(unit));
        return DriverFailed;
    }
    const std::optional<Registers> registers = o.registers();
    if (!registers)
        return DriverFailed;
    platform::BusyCursor busy;
    MSelections::SaveSelections();
    if (EnsureDriver(o.op, unit) != 0)
        return DriverNotLoaded;
    returned = *registers;
    bool sent = true;
    if (o.password) {
        QByteArray block = PasswordBlock(*o.password, o.passwordLength);
        sent = WriteDriverBuffer(unit, block) == 0;
        block.fill('\0');
    }
    // A password that did not reach the buffer is never taken as given, and
    // a driver's failure in R15 is never reported as done.
    const bool done = sent && CallDriverFunction(unit, returned) == 0 && returned[7] == 0;
    if (o.password) {
        // The password does not stay readable in the image.
        const int32_t buffer = Unit(unit).DriverBufferAddress;
        for (int j = 0; j < PasswordBytes; ++j)
            MMemory::PutByte(buffer + j, 0);
        MMemory::ChangeFlags(buffer, PasswordBytes, 0, MMemory::Defined | MMemory::InSync);
    }
    if (!done) {
        Line(o.failure);
        return DriverFailed;
    }
    MSelections::RestoreSelections();
    return 0;
}

// A sector of the unit, or an "*ERROR: " line.
bool IsSector(const QString &op, int16_t unit, int16_t sector) {
    if (sector >= 0 && sector < Unit(unit).SectionCount)
        return true;
    Line(QStringLiteral("*ERROR: ") + op + QStringLiteral(": memory unit ") + Unit(unit).Name +
         QStringLiteral(" has no sector ") + QString::number(sector));
    return false;
}

Registers PasswordRegisters(int32_t function, int16_t unit, std::optional<int16_t> sector) {
    const int32_t buffer = Unit(unit).DriverBufferAddress;
    Registers r{function, PasswordBytes, Offset(buffer), Segment(buffer), 0, 0, 0, 0};
    if (sector) {
        r[5] = ModuleRegister(unit);
        r[6] = *sector;
    }
    return r;
}

int16_t SectorWithPassword(bool lock, int16_t unit, int16_t sector, const QString &password, int16_t length) {
    const QString op = lock ? QStringLiteral("Lock") : QStringLiteral("Unlock");
    const Operation o{op, QStringLiteral("*ERROR: ") + op + QStringLiteral(" not successful"),
                      [&]() -> std::optional<Registers> {
                          if (!IsSector(op, unit, sector))
                              return std::nullopt;
                          return PasswordRegisters(lock ? 0x10 : 0x11, unit, sector);
                      },
                      &password, length};
    Registers r{};
    const int16_t result = Perform(unit, o, r);
    if (result == 0)
        Line(lock ? QStringLiteral("*Lock: ") + Unit(unit).Name + QStringLiteral(" successfully locked")
                  : QStringLiteral("*Unlock: Sector ") + QString::number(sector) + QStringLiteral(" in ") +
                        Unit(unit).Name + QStringLiteral(" successfully unlocked"));
    return result;
}

int16_t Protection(bool on, int16_t unit, const QString &password, int16_t length) {
    const QString op = on ? QStringLiteral("Protect") : QStringLiteral("Unprotect");
    const Operation o{op, QStringLiteral("*ERROR: ") + op + QStringLiteral(" not successful"),
                      [&] { return PasswordRegisters(on ? 0x20 : 0x21, unit, std::nullopt); }, &password, length};
    Registers r{};
    const int16_t result = Perform(unit, o, r);
    if (result == 0)
        Line(on ? QStringLiteral("*Protect: ") + Unit(unit).Name + QStringLiteral(" successfully protected")
                : QStringLiteral("*Unprotect: Read protection of ") + Unit(unit).Name +
                      QStringLiteral(" successfully removed"));
    return result;
}

} // namespace

QByteArray PasswordBlock(const QString &password, int16_t length) {
    // Character by character, so no copy of the password is left behind.
    QByteArray block(PasswordBytes, ' ');
    const qsizetype used = std::min<qsizetype>({qsizetype(std::max<int16_t>(length, 0)), password.size(), PasswordBytes});
    for (qsizetype j = 0; j < used; ++j)
        block[j] = password[j].toLatin1();
    return block;
}

int16_t EraseSector(int16_t unit, int16_t sector) {
    const Operation o{QStringLiteral("Erase"), QStringLiteral("*ERROR: Erase not successful"),
                      [&]() -> std::optional<Registers> {
                          if (!IsSector(QStringLiteral("Erase"), unit, sector))
                              return std::nullopt;
                          return SectorEraseRegisters(unit, sector);
                      }};
    Registers r{};
    const int16_t result = Perform(unit, o, r);
    if (result == 0)
        Line(QStringLiteral("*Erase: Sector ") + QString::number(sector) + QStringLiteral(" in ") + Unit(unit).Name +
             QStringLiteral(" successfully erased"));
    return result;
}

int16_t LockSector(int16_t unit, int16_t sector, const QString &password, int16_t length) {
    return SectorWithPassword(true, unit, sector, password, length);
}

int16_t UnlockSector(int16_t unit, int16_t sector, const QString &password, int16_t length) {
    return SectorWithPassword(false, unit, sector, password, length);
}

int16_t Protect(int16_t unit, const QString &password, int16_t length) { return Protection(true, unit, password, length); }

int16_t Unprotect(int16_t unit, const QString &password, int16_t length) {
    return Protection(false, unit, password, length);
}

int16_t ReadStatus(int16_t unit, int16_t index, int32_t &value) {
    // The unit is looked at only once Perform has found it among the units.
    const Operation o{QStringLiteral("Status"), QStringLiteral("*ERROR: Read Status not successful"),
                      [&]() -> std::optional<Registers> {
                          const MPreferences::MemUnit &u = Unit(unit);
                          if (index < 0 || index >= u.StatusCount) {
                              Line(QStringLiteral("*ERROR: Status: memory unit ") + u.Name +
                                   QStringLiteral(" has no status word ") + QString::number(index));
                              return std::nullopt;
                          }
                          if (IsPravok(unit))
                              return Registers{0x05, Segment(u.Sections[0].Regions[0].StartAddress), 0, 0, 0, 0, 0, 0};
                          return Registers{0x06, 0, 0, 0, 0, 0, index, 0};
                      }};
    Registers r{};
    const int16_t result = Perform(unit, o, r);
    if (result == 0) {
        const MPreferences::MemUnit &u = Unit(unit);
        value = r[1];
        Line(QStringLiteral("*Status: Statusword ") + QString::number(index) + QStringLiteral(" in ") + u.Name +
             QStringLiteral(" read: ") + u.StatusWords[size_t(index)].Name + QLatin1Char('=') +
             MMisc::HexPad(value, 4));
    }
    return result;
}

} // namespace MFlash
