#include "core/MInitRegs.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "ui/TerminalLog.h"

namespace MInitRegs {

namespace {
constexpr int32_t MaxWordAddress = 0xFFFFFE;
}

void ClearInitRegs() { InitRegisterCount = 0; }

void AddInitReg(const QString &name, int32_t address, int32_t value) {
    if (address < 1)
        address = MPreferences::GetSfrAddress(name);
    const bool generic = name.toUpper().startsWith(QStringLiteral("GENERIC"));
    // An SFR that this controller type does not have.
    if (address < 1 && !generic)
        return;
    // The word at address and address + 1 must lie in the target's space.
    if (address < 0 || address > MaxWordAddress) {
        Text2Buffer(QStringLiteral("*WARNING: Initialisation register ") + name +
                    QStringLiteral(" has no target address - not added") + MMisc::NewLine());
        return;
    }
    if (InitRegisterCount >= MaxInitRegisters) {
        Text2Buffer(QStringLiteral("*WARNING: Initialisation register list full - ") + name +
                    QStringLiteral(" not added") + MMisc::NewLine());
        return;
    }
    InitRegisters[InitRegisterCount] = {name, QString::number(address), value};
    ++InitRegisterCount;
}

int16_t WriteInitRegs(bool *writeFailed) {
    using namespace MPreferences;
    int16_t result = 0;
    FComPort &port = FComPort::instance();
    for (int i = 0; i < InitRegisterCount; ++i) {
        const InitRegister &r = InitRegisters[i];
        bool ok = false;
        const int32_t a = r.Address.trimmed().toInt(&ok);
        // An entry stored past AddInitReg must not write elsewhere.
        if (!ok || a < 0 || a > MaxWordAddress) {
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
        if (syscon && ControllerFamily == 0) {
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
            port.Cmd_Jmp(KernelAreaStart);
            if (MCommands::AwaitMonitorStart() != MessageBytes.A_APPLICATION_STARTED)
                Text2Buffer(QStringLiteral("*ERROR: Tamrik Acknowledge not Received") + MMisc::NewLine());
        }
    }
    return result;
}

} // namespace MInitRegs
