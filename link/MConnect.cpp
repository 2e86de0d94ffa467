/*
 * Brings the monitor link up, checks it again and takes it down. Connect refuses while the link is
 * busy, opens the port and runs Launch, which has MConnection prepare both programs, contact the
 * chip, send them and judge the answers; AfterLaunch then reads the target's configuration and
 * refreshes the views. Reconnect skips the loading and asks a monitor that should already be
 * running. The target state is the shared result: Initiate clears it and a successful launch or
 * reconnect sets it to Connected.
 */
#include "link/MConnect.h"

#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MConnection.h"
#include "link/MInitTarget.h"
#include "link/MResetConfig.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"

namespace MCommands {

namespace {
using MMisc::NewLine;

FComPort &Port() { return FComPort::instance(); }

void Line(const char *text) { Text2Buffer(QString::fromLatin1(text) + NewLine()); }

// Opens the port when it is closed; on failure the port message box is the
// user's report (the reason is already in the log).
bool EnsurePortOpen() {
    if (Port().XSerialInterface.PortOpen() || Port().OpenPort())
        return true;
    platform::dialogs().MsgBox(FComPort::PortMessage(), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    return false;
}

// The chip never answered the initialisation byte: say what to check.
void ReportSilentBootstrap() {
    const platform::XSerialInterface &serial = Port().XSerialInterface;
    QString line = QStringLiteral("*ERROR: The bootstrap loader did not answer (initialisation bytes sent: %1, %2 ms "
                                  "each): check that the board was reset into its bootstrap mode, the cable, the "
                                  "port (%3) and the baud rate (%4)")
                       .arg(qMax<int32_t>(0, MPreferences::ConnectRetry))
                       .arg(MPreferences::ConnectTimeout)
                       .arg(serial.Device())
                       .arg(serial.CurrentLineSettings().baud);
    if (MPreferences::KLine == 1)
        line += QStringLiteral("; with K-line on, the interface must echo every byte");
    // With a count of 0 Initiate's loop never runs and no byte is sent, yet the result still
    // counts as unanswered; this addition names the cause.
    if (MPreferences::ConnectRetry <= 0)
        line += QStringLiteral("; the connect retry count of the communication settings is 0");
    Text2Buffer(line + NewLine());
}

// The launch proper, between opening the port and the clean-up.
bool Launch(int16_t &prompt) {
    // Bytes left over from earlier traffic must not be taken for answers of the launch.
    Port().XSerialInterface.setInBufferCount(0);
    // Both programs are prepared before anything is sent, so a missing file or an oversized
    // monitor ends the launch with the chip untouched.
    if (!MConnection::Loader_pre() || !MConnection::Tamrik_pre())
        return false;
    MPreferences::ForgetLoadedDrivers();
    const int16_t id = MConnection::Initiate(prompt);
    if (id < 0) {
        // A negative id also comes from a cancelled reset prompt, and that needs no advice about
        // cables or baud rate.
        if (MConnection::BootstrapUnanswered())
            ReportSilentBootstrap();
        return false;
    }
    // The monitor is already running in the target, so neither program is sent; its start message
    // alone decides.
    if (id == MPreferences::A_MONITOR_RUNNING) {
        Line("*Autobauding Tamrik detected");
        return AwaitMonitorStart() == MPreferences::MessageBytes.A_APPLICATION_STARTED;
    }
    // Both send steps always return 0. Their acknowledgements are stored and judged together in
    // the last call.
    MConnection::Loader_new();
    MConnection::Tamrik_new();
    return MConnection::Receive_ID_TamACK() == 0;
}

void AfterLaunch() {
    Line("*Tamrik successfully launched");
    MRunState::SetTargetState(MRunState::Connected);
    if (ReadResetConfig() == 0)
        ShowResetConfig();
    InitTarget();   // reports its own failures
    // InitTarget's result is not used: whatever state it leaves, the launched monitor counts as
    // connected.
    MRunState::SetTargetState(MRunState::Connected);
    mainView().RefreshMemory();
    if (MPreferences::RefreshSfr)
        mainView().RefreshSfrWindow();
    mainView().RefreshFeatureButtons();
}
} // namespace

int16_t Connect(int16_t &prompt) {
    // Checked before the button is disabled, so a refusal leaves the window as it is. From the
    // next line on, each way out has to enable the button again.
    if (RefuseWhileBusy())
        return -1;
    mainView().EnableConnectButton(false);
    if (!EnsurePortOpen()) {
        mainView().EnableConnectButton(true);
        return -1;
    }
    int16_t result = -1;
    {
        platform::BusyCursor busy;
        bool launched;
        {
            // The launch holds the link; what follows it runs its own frames.
            FComPort::Exchange exchange(Port());
            launched = Launch(prompt);
        }
        if (launched) {
            AfterLaunch();
            result = 0;
        }
        // Reading the program files filled the selection list, so it is emptied after success and
        // failure alike. It cannot happen earlier, because Tamrik_new takes the kernel area from
        // the selection.
        MSelections::ClearSelections();
    }
    mainView().EnableConnectButton(true);
    return result;
}

// Sends no loader or monitor. The two early returns leave the target state unchanged; only an
// attempt at Cmd_reconnect sets it, either way.
int16_t Reconnect() {
    if (RefuseWhileBusy())
        return -1;
    if (!EnsurePortOpen())
        return -1;
    MPreferences::ForgetLoadedDrivers();
    if (Port().Cmd_reconnect() == 0) {
        Line("*Monitor ready");
        MRunState::SetTargetState(MRunState::Connected);
        return 0;
    }
    Line("*ERROR: Monitor not ready");
    MRunState::SetTargetState(MRunState::NotConnected);
    return -1;
}

int16_t Disconnect() {
    // Asked for during a wait, the close waits for the running frame.
    Port().WhenIdle([] {
        // With the port already closed nothing is logged and the target state stays as it is.
        if (!Port().XSerialInterface.PortOpen())
            return;
        Port().XSerialInterface.setPortOpen(false);
        MRunState::SetTargetState(MRunState::NotConnected);
        Line("*disconnect: tamrik disconnected - comm port available");
    });
    // Returned even when the close is still waiting for a running frame, so 0 does not mean the
    // port is closed yet.
    return 0;
}

int16_t OpenComPort() { return EnsurePortOpen() ? 0 : -1; }

} // namespace MCommands
