/*
 * Runs routines on the target and moves the link to its second channel, giving the result as a
 * return code and as log lines. SwitchToAsc1 and CallDriver ask GuardTargetOperation themselves;
 * SetPllcon and SetRstcon share SetByHelper, which meets those guards through DownloadSelection.
 * They all work on the one FComPort instance, and the selection list and the target state are
 * shared with the rest of the program. CallDriver takes the state away from Connected, so the
 * guards refuse further operations until it is set back.
 */
#include "link/MTargetCalls.h"

#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "files/MLoadSave.h"
#include "link/MTargetGuards.h"
#include "link/MTransfers.h"
#include "platform/Platform.h"

namespace MCommands {

namespace {

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

FComPort &Port() { return FComPort::instance(); }

// A value the frame cannot carry would start the routine with other
// parameters than asked: refused before the state changes.
bool CallParametersFit(int32_t address, const FComPort::Registers &registers) {
    if (address < 0 || address > FComPort::MaxTargetAddress) {
        Line(QStringLiteral("*ERROR: Call address ") + MMisc::HexPad(address, 6) +
             QStringLiteral(" is outside the target's address space"));
        return false;
    }
    // Index 0 is R8, so 10000 hex at index 2 is refused as R10. The first value that does not fit
    // ends the check.
    for (size_t i = 0; i < registers.size(); ++i) {
        if (registers[i] < 0 || registers[i] > 0xFFFF) {
            Line(QStringLiteral("*ERROR: R%1 value %2 does not fit 16 bits")
                     .arg(8 + int(i))
                     .arg(MMisc::HexPad(registers[i], 4)));
            return false;
        }
    }
    return true;
}

// The helper program is loaded into the image and target RAM and called at
// its lowest address; the selection list is as before afterwards.
int16_t SetByHelper(const char *program, const char *name, int32_t &value, bool codeInError) {
    // The selection must hold the program's ranges during the download, because they give both the
    // entry address and what DownloadSelection sends. The user's list is therefore put aside
    // before the load.
    MSelections::SaveSelections();
    int16_t result = LoadHexFile(QString::fromLatin1(program));
    if (result == 0) {
        const int32_t entry = MSelections::GetLowestAddress();
        result = DownloadSelection();
        if (result == 0) {
            // The call works on a local set, so the caller's value changes only after a successful
            // call.
            FComPort::Registers registers{value, 0, 0, 0, 0, 0, 0, 0};
            result = Port().Cmd_Call(entry, registers, true);
            if (result == 0) {
                value = registers[0];
                Line(QString::fromLatin1(name) + QStringLiteral(" set to ") + MMisc::HexPad(value, 4));
            }
        }
    }
    // The steps nest instead of returning early, so a failure in one of them also ends here and
    // the user's list comes back.
    MSelections::RestoreSelections();
    if (result != 0)
        Line(QStringLiteral("Error setting ") + QString::fromLatin1(name) + QLatin1Char(' ') +
             (codeInError ? QString::number(result) : QString()));
    return result;
}

} // namespace

int16_t SwitchToAsc1() {
    // Without the feature its button is hidden: no message then.
    if (!MKernel::HasFeature(QStringLiteral("ASC02ASC1")) && MRunState::TargetState() == MRunState::Connected)
        return KernelFeatureNotSupported;
    // The guards run before the exchange below is opened: RefuseWhileBusy would otherwise take our
    // own exchange for a foreign one.
    if (const int16_t refused = GuardTargetOperation())
        return refused;
    FComPort &port = Port();
    // One exchange from the announcement to the answer on the second channel.
    FComPort::Exchange exchange(port);
    if (!port.XSerialInterface.PortOpen())
        port.OpenPort();
    platform::BusyCursor busy;
    // Old bytes in the buffer could be read as the answer. This follows the opening, since it acts
    // on the open port.
    port.XSerialInterface.setInBufferCount(0);
    // The drivers were loaded through the monitor on the other channel.
    MPreferences::ForgetLoadedDrivers();
    int16_t result = 0;
    if (port.Asc02Asc1_pre() != 0) {
        result = -1;
    } else if (port.Asc02Asc1_ASC1Connection() != 0) {
        Line(QStringLiteral("*TamrikZADIz communicated with ASC1 failed"));
        result = -2;
    } else {
        Line(QStringLiteral("*TamrikZADIz communicated with ASC1 "));
        mainView().RefreshMemory();
        if (MPreferences::RefreshSfr != 0)
            mainView().RefreshSfrWindow();
        mainView().RefreshStatus();
    }
    // Once past the guards, the selections are dropped after a failed switch too.
    MSelections::ClearSelections();
    return result;
}

int16_t CallDriver(int32_t address, FComPort::Registers &registers) {
    if (const int16_t refused = GuardTargetOperation(MKernel::HasFeature(QStringLiteral("CALL"))))
        return refused;
    if (!CallParametersFit(address, registers))
        return -1;
    // Set only after the guards and the parameter check, so -1 for a bad parameter leaves the
    // state at Connected, while -1 for a failed call ends in NotConnected.
    MRunState::SetTargetState(MRunState::DriverRunning);
    if (Port().Cmd_Call(address, registers, false) != 0) {
        Line(QStringLiteral("*ERROR: Wrong acknowledge received"));
        MRunState::SetTargetState(MRunState::NotConnected);
        return -1;
    }
    Line(QStringLiteral("*Driver successfully executed"));
    Line(QStringLiteral("*Return Parameters:"));
    for (size_t i = 0; i < registers.size(); ++i)
        Line(QStringLiteral("  R%1=").arg(8 + int(i)) + MMisc::HexPad(registers[i], 4));
    return 0;
}

int16_t SetPllcon(int32_t &value) { return SetByHelper(PllconProgram, "PLLCON", value, false); }

int16_t SetRstcon(int32_t &value) { return SetByHelper(RstconProgram, "RSTCON", value, true); }

} // namespace MCommands
