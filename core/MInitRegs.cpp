#include "core/MInitRegs.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"

namespace MInitRegs {

void ClearInitRegs() { InitRegisterCount = 0; }

void AddInitReg(const QString &name, int32_t address, int32_t value) {
    if (address < 1)
        address = MPreferences::GetSfrAddress(name);
    const bool generic = name.toUpper().startsWith(QStringLiteral("GENERIC"));
    // An SFR that this controller type does not have.
    if (address < 1 && !generic)
        return;
    // The word at address and address + 1 must lie in the target's space.
    if (address < 0 || address > MaxInitRegisterAddress) {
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

} // namespace MInitRegs
