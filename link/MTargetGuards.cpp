/*
 * Decides whether a target operation may start, and reads the first byte after a jump to the
 * monitor. GuardTargetOperation ends with RefuseWhileBusy, so each refusal writes exactly one log
 * line, and callers just pass the code on.
 */
#include "link/MTargetGuards.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"

namespace MCommands {

int16_t GuardTargetOperation(bool kernelHasFeatures) {
    if (MRunState::TargetState() != MRunState::Connected) {
        Text2Buffer(QStringLiteral("*ERROR: Not Connected to Target") + MMisc::NewLine());
        mainView().RefreshStatus();
        return NotConnectedToTarget;
    }
    if (!kernelHasFeatures) {
        Text2Buffer(QStringLiteral("*ERROR: Kernel feature not supported ") + MMisc::NewLine());
        return KernelFeatureNotSupported;
    }
    return RefuseWhileBusy() ? LinkBusy : 0;
}

bool RefuseWhileBusy() {
    if (!FComPort::instance().ExchangeRunning())
        return false;
    Text2Buffer(QStringLiteral("*ERROR: The link is busy with another target operation") + MMisc::NewLine());
    return true;
}

} // namespace MCommands

namespace MCommands {

int16_t AwaitMonitorStart() {
    FComPort &port = FComPort::instance();
    FComPort::Exchange exchange(port);
    // The threshold is switched off before the wait and is back at 1 before the exchange goes out
    // of scope, after a timeout as well.
    port.XSerialInterface.setRThreshold(0);
    const int16_t b = port.SSReceive(MPreferences::Timeout);
    port.XSerialInterface.setRThreshold(1);
    return b;
}

} // namespace MCommands
