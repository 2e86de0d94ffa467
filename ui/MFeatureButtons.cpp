/*
 * Works out which feature buttons the main window shows, from the memory units, the kernel and the
 * user-script settings. Compute builds a fresh result on each call and changes no settings, so it
 * has to be called again after they change.
 */
#include "ui/MFeatureButtons.h"

#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MPreferences.h"

namespace MFeatureButtons {

// The position in this table is also the index into Visibility::flash, so reordering the rows
// moves the flags with them.
const std::array<FlashButton, FlashButtonCount> &FlashButtons() {
    static const std::array<FlashButton, FlashButtonCount> buttons{{
        {"BProgram", "PROGRAM", "Intelligent Program of Selection into Flash / Otp"},
        {"BErase", "ERASE", "Erase Section"},
        {"BStatus", "STATUS", "Get Flash Status"},
        {"BProtect", "PROTECT", "Protect Flash"},
        {"BUnprotect", "UNPROTECT", "Unprotect Flash"},
        {"BLock", "LOCK", "Lock Flash"},
        {"BUnlock", "UNLOCK", "Unlock Flash"},
    }};
    return buttons;
}

Visibility Compute() {
    using namespace MPreferences;
    Visibility v;
    // A button shows when any unit, activated or not, has its feature.
    for (int16_t u = 0; u < MemUnitCount; ++u)
        for (int b = 0; b < FlashButtonCount; ++b)
            if (MemUnitHasFeature(u, QLatin1String(FlashButtons()[size_t(b)].feature)))
                v.flash[size_t(b)] = true;
    for (int i = 0; i < UserScriptCount; ++i) {
        v.userScript[size_t(i)] = UserScriptAssigned[size_t(i)] != 0;
        // The name is copied even for an unassigned script; only the flag above decides whether
        // its button shows.
        v.userScriptTooltip[size_t(i)] = UserScriptName[size_t(i)];
    }
    v.asc02asc1 = MKernel::HasFeature(QStringLiteral("ASC02ASC1"));
    return v;
}

} // namespace MFeatureButtons
