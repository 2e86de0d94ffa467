/*
 * Reads five 16-bit identification words from the chip and prints them to the terminal as decoded
 * lines. Once the guard has let the operation through, each word takes the same path: two bytes
 * are requested over the port, WordAt takes the word out of the memory image, and masks and
 * divisions split it into fields for the text helpers. A failed read affects only the return
 * value, so the full set of lines is printed either way.
 */
#include "link/MIdRegisters.h"

#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"

#include <QLocale>

namespace MCommands {

namespace {
// The low byte sits at the lower address: 0x34 at address and 0x12 at address + 1 give 0x1234.
int32_t WordAt(int32_t address) {
    return MMemory::GetByte(address + 1) * 256 + MMemory::GetByte(address);
}

QString Manufacturer(int32_t code) {
    switch (code) {
    case 0xC1: return QStringLiteral(" >> Vestrel Semiconductor Division");
    case 0x20: return QStringLiteral(" >> SGS Thomson");
    default: return QStringLiteral(" >> Unknown Manufacturer");
    }
}

QString Department(int32_t code) {
    switch (code) {
    case 0: return QStringLiteral(" >> VD MC");
    case 1: return QStringLiteral(" >> VD CAD Macrocells");
    case 2: return QStringLiteral(" >> VD IT");
    case 3: return QStringLiteral(" >> VD CR");
    default: return QStringLiteral(" >> Unknown Department ");
    }
}

QString MemoryType(int32_t type) {
    static const char *const names[] = {" >> Romless", " >> Mask ROM", " >> EPROM", " >> Flash",
                                        " >> OTP", " >> EEPROM", " >> DRAM/SRAM"};
    // Callers pass a four-bit field, so 0 to 6 index the table and 7 to 15 fall through to the
    // unknown text. The table has no guard against a negative type.
    return type < 7 ? QString::fromLatin1(names[type]) : QStringLiteral(" >> Unknown memory type");
}

// b x 20 / 256 volt with one decimal in the system's number format.
QString Voltage(int32_t b) { return QLocale().toString(b * 20.0 / 256.0, 'f', 1); }

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

// The top four bits are the type, the lower twelve the size in units of 4 KByte. A word of 0x3040
// prints type 03 as Flash and 0x40 * 4 = 256 KByte.
void MemoryLines(const QString &name, int32_t word) {
    Line(QStringLiteral("*idreg: ") + name + QStringLiteral("/TYPE=") + MMisc::HexPad((word & 0xF000) / 4096, 2) +
         MemoryType((word & 0xF000) / 4096));
    Line(QStringLiteral("*idreg: ") + name + QStringLiteral("/Size=") + MMisc::Str((word & 0x0FFF) * 4) +
         QStringLiteral(" KByte"));
}
} // namespace

int16_t ShowIdRegisters() {
    using MRunState::IdRegisterAddress;
    if (const int16_t refused = GuardTargetOperation(MKernel::HasFeature(QStringLiteral("READBLOCK"))))
        return refused;
    platform::BusyCursor busy;
    int16_t result = 0;
    // A failed read does not stop the decode: it shows what the image holds.
    auto read = [&](int32_t address, int16_t failure) {
        // A later failure replaces an earlier one, so the caller gets the code of the last read
        // that failed.
        if (FComPort::instance().Cmd_Read(address, 2) != 0)
            result = failure;
    };

    read(IdRegisterAddress[0], -1);
    const int32_t manuf = WordAt(IdRegisterAddress[0]);
    // Bits 5 to 15 hold the manufacturer, bits 0 to 4 the department: 0x1823 splits into 0xC1 and
    // 3.
    Line(QStringLiteral("*idreg: MANUF=") + MMisc::HexPad((manuf & 0xFFE0) / 32, 4) + Manufacturer((manuf & 0xFFE0) / 32));
    Line(QStringLiteral("*idreg: DEPT=") + MMisc::HexPad(manuf & 0x1F, 4) + Department(manuf & 0x1F));

    read(IdRegisterAddress[1], -2);
    const int32_t chip = WordAt(IdRegisterAddress[1]);
    Line(QStringLiteral("*idreg: CHIPID=") + MMisc::HexPad((chip & 0xFF00) / 256, 2));
    Line(QStringLiteral("*idreg: REVISION=") + MMisc::HexPad(chip & 0xFF, 2));

    read(IdRegisterAddress[3], -3);
    const int32_t prog = WordAt(IdRegisterAddress[3]);
    Line(QStringLiteral("*idreg: PROGVDD=") + MMisc::HexPad(prog & 0xFF, 2) + QStringLiteral(" >> ") +
         Voltage(prog & 0xFF) + QStringLiteral(" Volt"));
    Line(QStringLiteral("*idreg: PROGVPP=") + MMisc::HexPad((prog >> 8) & 0xFF, 2) + QStringLiteral(" >> ") +
         Voltage((prog >> 8) & 0xFF) + QStringLiteral(" Volt"));

    // The failure codes follow the order of reading, not the index: -3 belongs to entry 3 and -4
    // to entry 2.
    read(IdRegisterAddress[2], -4);
    MemoryLines(QStringLiteral("IDMEM"), WordAt(IdRegisterAddress[2]));
    read(IdRegisterAddress[4], -5);
    MemoryLines(QStringLiteral("IDMEM2"), WordAt(IdRegisterAddress[4]));
    return result;
}

} // namespace MCommands
