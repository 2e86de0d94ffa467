#include "link/MInitTarget.h"

#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"

namespace MCommands {

namespace {
using MMisc::NewLine;

void Line(const QString &text) { Text2Buffer(text + NewLine()); }

FComPort &Port() { return FComPort::instance(); }

// An activation or mapping register: an SFR name, else a hexadecimal
// address (the part after the first "X" when there is one).
struct Register {
    int32_t address = -1;   // -1: cannot be resolved
    bool isSfr = false;
};

Register Resolve(const QString &text) {
    if (const int32_t sfr = MPreferences::GetSfrAddress(text); sfr >= 0)
        return {sfr, true};
    const QString upper = text.toUpper();
    const qsizetype x = upper.indexOf(QLatin1Char('X'));
    const QString digits = x < 0 ? upper : upper.mid(x + 1);
    // An empty text would read as address 0: nothing names that register.
    if (digits.trimmed().isEmpty())
        return {};
    return {MMisc::HexToLong(digits), false};
}

// Read, OR, write. A register whose read failed is not written: a value made
// from stale image bytes must never reach the target. False when the read or
// the write failed.
bool Update(const Register &r, const QString &name, int32_t mask) {
    const int16_t read = r.isSfr ? Port().cmd_readsfr(name) : Port().Cmd_Read(r.address, 2);
    if (read != 0)
        return false;
    const int32_t value = (MMemory::GetByte(r.address + 1) * 256 + MMemory::GetByte(r.address)) | mask;
    MMemory::PutByte(r.address, uint8_t(value & 0xFF));
    MMemory::PutByte(r.address + 1, uint8_t((value >> 8) & 0xFF));
    return Port().Cmd_WriteWord(r.address, value) == 0;
}

// One memory unit: its activation registers when it is activated, then its
// mapped regions.
void InitUnit(const MPreferences::MemUnit &unit, bool &sysconFlag, bool &failed) {
    if (unit.ActivateCount > 0 && unit.Activated) {
        bool ok = true;
        const int count = std::min<int>(unit.ActivateCount, int(unit.ActivateRegister.size()));
        for (int i = 0; i < count; ++i) {
            const QString &text = unit.ActivateRegister[i];
            if (MRunState::ControllerFamily == 0 && text.toUpper() == QStringLiteral("SYSCON")) {
                sysconFlag = true;   // set last, after every unit
                continue;
            }
            const Register r = Resolve(text);
            if (r.address >= 0 && !Update(r, text, unit.ActivateMask[i]))
                ok = false;
        }
        if (ok)
            Line(QStringLiteral("*Initialisation: Memory Unit ") + unit.Name + QStringLiteral(" activated"));
        else
            Line(QStringLiteral("*ERROR: Initialisation: Memory Unit ") + unit.Name + QStringLiteral(" not activated"));
        failed = failed || !ok;
    }
    const int sections = std::min<int>(unit.SectionCount, int(unit.Sections.size()));
    for (int s = 0; s < sections; ++s) {
        const auto &section = unit.Sections[s];
        const int regions = std::min<int>(section.RegionCount, int(section.Regions.size()));
        for (int g = 0; g < regions; ++g) {
            const auto &region = section.Regions[g];
            if (!region.MapDefined || !region.Mapped)
                continue;
            Register r = Resolve(region.MapRegister);
            if (r.address < 0)
                continue;
            r.isSfr = false;   // a mapping register is always read by its address
            if (Update(r, region.MapRegister, region.MapMask)) {
                Line(QStringLiteral("*Initialisation: Memory Region in ") + unit.Name + QStringLiteral(" mapped"));
            } else {
                Line(QStringLiteral("*ERROR: Initialisation: Memory Region in ") + unit.Name +
                     QStringLiteral(" not mapped"));
                failed = true;
            }
        }
    }
}
} // namespace

int16_t InitTarget() {
    if (const int16_t refused = GuardTargetOperation(
            MKernel::HasFeature(QStringLiteral("WRITEWORD")) && MKernel::HasFeature(QStringLiteral("EINIT")) &&
            (MKernel::HasFeature(QStringLiteral("READWORD")) || MKernel::HasFeature(QStringLiteral("READBLOCK")))))
        return refused;
    platform::BusyCursor busy;
    bool failed = false;
    bool sysconFlag = MInitRegs::WriteInitRegs(&failed) == 1;
    for (int u = 0; u < std::min<int>(MPreferences::MemUnitCount, MPreferences::MaxMemUnits); ++u)
        InitUnit(MPreferences::MemUnits[u], sysconFlag, failed);

    if (sysconFlag && MRunState::ControllerFamily == 0) {
        const Register syscon{MPreferences::GetSfrAddress(QStringLiteral("SYSCON")), true};
        if (syscon.address >= 0 && Update(syscon, QStringLiteral("SYSCON"), 4)) {
            Line(QStringLiteral("*Initialisation: Enable X-Peripherals via SYSCON"));
        } else {
            Line(QStringLiteral("*ERROR: Initialisation: Enable X-Peripherals via SYSCON failed"));
            failed = true;
        }
    }
    if (MPreferences::EInit == 1) {
        if (Port().Cmd_Einit() == 0) {
            Line(QStringLiteral("*Initialisation: Call EINIT Command"));
        } else {
            Line(QStringLiteral("*ERROR: Initialisation: EINIT Command failed"));
            failed = true;
        }
    }
    return failed ? -1 : 0;
}

} // namespace MCommands

namespace MInitRegs {

int16_t WriteInitRegs(bool *writeFailed) {
    int16_t result = 0;
    FComPort &port = FComPort::instance();
    for (int i = 0; i < InitRegisterCount; ++i) {
        const InitRegister &r = InitRegisters[i];
        bool ok = false;
        const int32_t a = r.Address.trimmed().toInt(&ok);
        // An entry stored past AddInitReg must not write elsewhere.
        if (!ok || a < 0 || a > MaxInitRegisterAddress) {
            Text2Buffer(QStringLiteral("*ERROR: Initialisation: Write to ") + r.Name + QStringLiteral(" failed") +
                        MMisc::NewLine());
            if (writeFailed)
                *writeFailed = true;
            continue;
        }
        MMemory::PutByte(a, uint8_t(r.Value & 0xFF));
        MMemory::PutByte(a + 1, uint8_t((r.Value >> 8) & 0xFF));
        MMemory::SetDefined(a, true);
        MMemory::SetDefined(a + 1, true);
        int32_t word = r.Value;
        const bool syscon = r.Name == QStringLiteral("SYSCON");
        if (syscon && MRunState::ControllerFamily == 0) {
            word &= ~4;   // the X-peripherals are enabled last, after the memory units
            result = 1;
        }
        // A write the monitor did not acknowledge is reported, never shown as done.
        if (port.Cmd_WriteWord(a, word) == 0) {
            Text2Buffer(QStringLiteral("*Initialisation: Write to ") + r.Name + MMisc::NewLine());
        } else {
            Text2Buffer(QStringLiteral("*ERROR: Initialisation: Write to ") + r.Name + QStringLiteral(" failed") +
                        MMisc::NewLine());
            if (writeFailed)
                *writeFailed = true;
        }
        if (syscon) {
            // A SYSCON write restarts the monitor; it must announce itself again.
            port.Cmd_Jmp(MRunState::KernelAreaStart);
            if (MCommands::AwaitMonitorStart() != MPreferences::MessageBytes.A_APPLICATION_STARTED)
                Text2Buffer(QStringLiteral("*ERROR: Tamrik Acknowledge not Received") + MMisc::NewLine());
        }
    }
    return result;
}

} // namespace MInitRegs
