#include "core/MInitRegs.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "ui/TerminalLog.h"

namespace MInitRegs {

void ClearInitRegs() { InitRegisterCount = 0; }

void AddInitReg(const QString &name, int32_t address, int32_t value) {
    if (address < 1)
        address = MPreferences::GetSfrAddress(name);
    if (address < 1 && !name.toUpper().startsWith(QStringLiteral("GENERIC")))
        return;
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
        const int32_t a = r.Address.toInt();
        MMemory::PutByte(a, uint8_t(r.Value & 0xFF));
        MMemory::PutByte(a + 1, uint8_t((r.Value / 256) & 0xFF));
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
