#include "ui/MConnectionCheck.h"

#include "core/MExit.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "ui/MOperationGuard.h"

ConnectionCheck &ConnectionCheck::instance() {
    static ConnectionCheck check;
    return check;
}

ConnectionCheck::ConnectionCheck() {
    XCheckConnectionTimer.setInterval(IntervalMs);
    XCheckConnectionTimer.setTimerType(Qt::PreciseTimer);
    connect(&XCheckConnectionTimer, &QTimer::timeout, this, &ConnectionCheck::Tick);
}

void ConnectionCheck::Start() { XCheckConnectionTimer.start(); }

bool ConnectionCheck::WouldTest() {
    const FComPort &port = FComPort::instance();
    // A tick that arrives inside a wait belongs to an operation (or to the
    // test of an earlier tick): the link is not idle then. A closed port
    // (the exit closes it before writing its files) has nothing to test, and
    // an exit asked for waits for an idle link, which no new test may take.
    return MRunState::TargetState() == MRunState::Connected && MPreferences::CheckConnection != 0 &&
           port.XSerialInterface.PortOpen() && port.LockFlags == 0 && !MOperationGuard::Running() &&
           platform::WaitDepth() == 0 && !MExit::ExitRequested();
}

void ConnectionCheck::Tick() {
    if (!WouldTest())
        return;
    if (FComPort::instance().Cmd_testconnection() == 0)
        return;
    // A disconnect or a failed connect run while the test waited has
    // decided the state already.
    if (MRunState::TargetState() != MRunState::Connected)
        return;
    Text2Buffer(QStringLiteral("Connection to target lost !"));
    MRunState::SetTargetState(MRunState::NotConnected);
}
