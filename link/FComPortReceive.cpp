// The receive event: bytes the target sends of its own accord while the link
// is idle. A user program's return to the monitor, a debugger stop, or the
// target program's output for the terminal pane.
#include "link/FComPort.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/BreakpointTable.h"

namespace {

// The debugger runs the target: after Go, a step, a pass over a breakpoint,
// a step from a breakpoint. A driver's call or a user program never stops
// at a breakpoint of the debugger's.
bool DebuggerRuns(int16_t state) {
    using namespace MRunState;
    return state >= RunningAfterGo && state <= SteppingFromBreakpoint;
}

} // namespace

void FComPort::XSerialInterface_OnComm() {
    // Ends a foreground wait pending below this event at once.
    ReceiveTimedOut = 2;
    XSerialInterface.setInputLen(1);
    HandleReceived();
    emit receiveEvent();
}

void FComPort::HandOverWaiting() {
    if (XSerialInterface.RThreshold() > 0 && XSerialInterface.InBufferCount() > 0)
        XSerialInterface_OnComm();
}

void FComPort::HandleReceived() {
    using namespace MRunState;
    using MPreferences::MessageBytes;
    if (XSerialInterface.InBufferCount() < 1)
        return;   // a second event for bytes already handled
    const uint8_t b = uint8_t(XSerialInterface.Input().at(0));
    if (b == MessageBytes.A_ACK2 && TargetState() == UserProgramRunning) {
        SetTargetState(Connected);
        Text2Buffer(MMisc::NewLine() + QStringLiteral("*Call: Successful returned to monitor") + MMisc::NewLine());
        XSerialInterface.setInBufferCount(0);
        return;
    }
    if (b == MessageBytes.A_APPLICATION_STARTED && DebuggerRuns(TargetState())) {
        // The stop reads the target's stack with monitor frames: never from
        // inside this event, which may run nested in another wait.
        XSerialInterface.setRThreshold(0);
        QMetaObject::invokeMethod(this, &FComPort::HandleStop, Qt::QueuedConnection);
        return;
    }
    QByteArray bytes(1, char(b));
    XSerialInterface.setInputLen(0);
    bytes += XSerialInterface.Input();
    XSerialInterface.setInputLen(1);
    QString shown;
    for (const char c : bytes) {
        if (MPreferences::TMode == 1)
            shown += MMisc::HexPad(uint8_t(c), 2) + QLatin1Char(' ');
        else
            shown += QChar(uint8_t(c));
    }
    Text2Buffer(shown);
}

void FComPort::HandleStop() {
    using namespace MRunState;
    const int16_t state = TargetState();
    if (!DebuggerRuns(state)) {
        // Disconnected meanwhile: nothing stopped that we still follow.
        XSerialInterface.setRThreshold(1);
        return;
    }
    if (ExchangeRunning()) {
        stopPending_ = true;   // once the exchange in hand has ended
        return;
    }
    // The break call's return address: offset, then code segment.
    bool offsetRead = false, segmentRead = false;
    const int32_t ip = StackWord(0, true, &offsetRead);
    const int32_t csp = offsetRead ? StackWord(0, true, &segmentRead) : 0;
    XSerialInterface.setRThreshold(1);
    if (!offsetRead || !segmentRead) {
        Text2Buffer(QStringLiteral("*ERROR: Target stop: the stack could not be read") + MMisc::NewLine());
        return;
    }
    // The call sits 4 bytes before the return offset, in the same segment:
    // the offset wraps within its 64 KiB, the segment has 8 bits.
    const int32_t pc = ((csp & 0xFF) << 16) | ((ip - 4) & 0xFFFF);
    BreakpointTable &table = breakpointTable();
    if (const int16_t runOn = table.Stopped(state, pc)) {
        // A pass over a breakpoint: the user sees no stop.
        SetTargetState(runOn);
        if (Cmd_Jmp(pc) == 0)
            return;
        // The monitor still holds the target there: a stop after all.
        Text2Buffer(QStringLiteral("*ERROR: Target could not be started again at ") + MMisc::HexPad(pc, 6) +
                    MMisc::NewLine());
        table.Stopped(RunningAfterGo, pc);
    }
    table.RefreshDisassembler();
    if (MPreferences::RefreshSfr != 0)
        mainView().RefreshSfrWindow();
    SetTargetState(Connected);
}
