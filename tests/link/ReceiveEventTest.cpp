// Bytes the target sends while the link is idle: a program's return, target
// output for the terminal, and the debugger's stops against a fake table.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/BreakpointTable.h"
#include "link/FComPort.h"
#include "tests/support/SimLink.h"

#include <QSignalSpy>

using namespace testing_support;
using namespace MRunState;

namespace {

// The one port object shared by all tests here. Its state carries over from case to case, which is
// why the tests set or clear what they depend on.
FComPort &port() { return FComPort::instance(); }

class ReceiveEvent : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // 0 shows received bytes as text and 1 as hex pairs; tests that need hex switch it
        // themselves.
        MPreferences::TMode = 0;
    }
    // Each piece arrives as its own read; waits until the handler had it.
    void Arrive(const QList<QByteArray> &pieces) {
        // The spy must exist before the first piece is injected, or its event would go uncounted.
        QSignalSpy events(&port(), &FComPort::receiveEvent);
        for (const QByteArray &piece : pieces) {
            // The count is taken before the injection, so an event raised during inject itself is
            // seen too. Waiting after each piece keeps two pieces from merging into one read.
            const int before = int(events.count());
            link_->target().inject(piece);
            ASSERT_TRUE(WaitUntil([&] { return events.count() > before; }));
        }
        // The handler has to empty the buffer; a byte left behind would turn up in the next read.
        EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);
    }
};

TEST_F(ReceiveEvent, FirstByteStateAndDisplayModeDecideWhatIsShown) {
    // The bytes come from the settings, but the expected texts below spell out EA and 03, so the
    // cases hold only while the settings have those values.
    const uint8_t ack2 = MPreferences::MessageBytes.A_ACK2, started = MPreferences::MessageBytes.A_APPLICATION_STARTED;
    const QString ret = QStringLiteral("\r\n*Call: Successful returned to monitor\r\n");
    struct Case {
        const char *name;
        int16_t state;
        QList<QByteArray> pieces;
        int16_t tmode;
        QString terminal;
        int16_t stateAfter;
    };
    const QByteArray hi("Hi");
    // The return byte and text in a single read. While a user program runs, the text behind the
    // return byte is dropped; the same text in a read of its own is shown.
    const QByteArray ackThenText = QByteArray(1, char(ack2)) + "ok";
    // The same byte means different things by state. A_ACK2 ends a program only in
    // UserProgramRunning; while connected or while a driver runs it is shown like other output.
    // The stop byte is likewise plain output in the three states listed with it.
    const Case cases[] = {
        {"text in one read", Connected, {hi}, 0, "Hi", Connected},
        {"text in two reads", Connected, {"H", "i"}, 0, "Hi", Connected},
        {"hex in one read", Connected, {hi}, 1, "48 69 ", Connected},
        {"hex in two reads", Connected, {"H", "i"}, 1, "48 69 ", Connected},
        {"A_ACK2 while connected, text", Connected, {QByteArray(1, char(ack2))}, 0, QString(QChar(0xEA)), Connected},
        {"A_ACK2 while connected, hex", Connected, {QByteArray(1, char(ack2))}, 1, "EA ", Connected},
        {"return of a program", UserProgramRunning, {QByteArray(1, char(ack2))}, 0, ret, Connected},
        {"return drops what came with it", UserProgramRunning, {ackThenText}, 1, ret, Connected},
        {"text after the return, own read", UserProgramRunning, {QByteArray(1, char(ack2)), "ok"}, 0, ret + "ok",
         Connected},
        {"a program's text keeps it running", UserProgramRunning, {hi}, 0, "Hi", UserProgramRunning},
        {"stop byte while a program runs", UserProgramRunning, {QByteArray(1, char(started))}, 1, "03 ",
         UserProgramRunning},
        {"stop byte while connected", Connected, {QByteArray(1, char(started))}, 0, QString(QChar(0x03)), Connected},
        {"text while the debugger runs", RunningAfterGo, {hi}, 0, "Hi", RunningAfterGo},
        {"A_ACK2 while a driver runs", DriverRunning, {QByteArray(1, char(ack2))}, 1, "EA ", DriverRunning},
        {"stop byte while a driver runs", DriverRunning, {QByteArray(1, char(started))}, 1, "03 ", DriverRunning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // The terminal is compared whole, so output of the previous case has to go first.
        TerminalLog::instance().ClearTerminal();
        MPreferences::TMode = c.tmode;
        MRunState::SetTargetState(c.state);
        // Cleared after the state was set, so that a RefreshStatus found below was caused by the
        // received bytes.
        view.calls.clear();
        Arrive(c.pieces);
        EXPECT_EQ(Terminal(), c.terminal);
        EXPECT_EQ(MRunState::TargetState(), c.stateAfter);
        // The status is refreshed exactly when the state changed; plain output must not cause it.
        EXPECT_EQ(view.calls.contains("RefreshStatus"), c.state != c.stateAfter);
        // Handling idle bytes is passive: no frame may go out in answer, not even for a return.
        EXPECT_TRUE(link_->sent().isEmpty());
    }
}

TEST_F(ReceiveEvent, AJumpedProgramPrintsAndReturnsToTheMonitor) {
    sim::SimOptions o = Running();
    Start(o);
    // The routine stands in for user code at this address. It prints first and returns after 20
    // ms, so both the output and the return arrive while the link is idle.
    link_->target().setRoutine(0x0A0000, [](sim::SimTarget &, quint32, const sim::Registers &) {
        sim::RoutineResult r;
        r.output = "Hello";
        r.durationMs = 20;
        return r;
    });
    ASSERT_EQ(port().Cmd_Jmp(0x0A0000), 0);
    // The test sets this state itself after the jump. Without it the return byte would be taken
    // for text and the state would not go back to Connected.
    MRunState::SetTargetState(UserProgramRunning);
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == MRunState::Connected; }));
    EXPECT_EQ(Terminal(), "Hello\r\n*Call: Successful returned to monitor\r\n");
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
}

TEST_F(ReceiveEvent, BytesThatWaitedWhileTheEventWasOffAreHandledWhenItComesOn) {
    Start();
    // A threshold of 0 turns the receive event off; arriving bytes then stay in the buffer.
    port().XSerialInterface.setRThreshold(0);
    MRunState::SetTargetState(UserProgramRunning);
    link_->target().inject(QByteArray(1, char(MPreferences::MessageBytes.A_ACK2)));
    ASSERT_TRUE(WaitUntil([] { return port().XSerialInterface.InBufferCount() == 1; }));
    // The byte has arrived but nobody has looked at it, so the program still counts as running.
    EXPECT_EQ(MRunState::TargetState(), UserProgramRunning);
    // Turning the event on must itself deliver the waiting byte. No further byte comes that could
    // trigger it, and the return would otherwise be lost.
    port().XSerialInterface.setRThreshold(1);
    EXPECT_TRUE(WaitUntil([] { return MRunState::TargetState() == MRunState::Connected; }));
}

// The debugger's table as the stop handling drives it.
class FakeTable final : public BreakpointTable {
public:
    // Logs the state in decimal and the address in hex without a prefix: state 3 at 0x020200
    // becomes "Stopped 3 20200".
    int16_t Stopped(int16_t state, int32_t pc) override {
        calls << QStringLiteral("Stopped %1 %2").arg(state).arg(pc, 0, 16);
        return runOn;
    }
    void RefreshDisassembler() override { calls << QStringLiteral("RefreshDisassembler"); }
    // Patching is left empty in both directions, so transferred memory passes through unchanged
    // and only the stop handling is observed.
    void PatchOutgoing(int32_t, QByteArray &) override {}
    void UnpatchIncoming(int32_t, QByteArray &) const override {}

    // 0 leaves the target stopped and Connected; another value is the run state in which it is
    // sent on.
    int16_t runOn = 0;   // what Stopped answers
    QStringList calls;
};

class StopReport : public ReceiveEvent {
protected:
    void SetUp() override {
        ReceiveEvent::SetUp();
        // The stop handling needs the stack pointer's address to read and move it; the tests
        // expect its frames at 0xFE12.
        AddSfr("SP", 0xFE12);
        installBreakpointTable(&table);
    }
    void TearDown() override {
        // The table is a member of this fixture while the port outlives it, so the pointer is
        // withdrawn before the table is destroyed.
        installBreakpointTable(nullptr);
        ReceiveEvent::TearDown();
    }
    // The target stops at a break call at `at` (stack pointer FC00 before).
    void StopAt(int32_t at, int16_t state) {
        // Starts a new target whose routine ends in a break call at the given address, jumps to it
        // and sets the run state. The stop itself is handled later, while the caller waits.
        sim::SimOptions o = Running();
        o.words = {{0xFE12, 0xFC00}};
        Start(o);
        link_->target().setRoutine(0x0B0000, [at](sim::SimTarget &, quint32, const sim::Registers &) {
            sim::RoutineResult r;
            r.breakAt = at;
            r.durationMs = 5;
            return r;
        });
        ASSERT_EQ(port().Cmd_Jmp(0x0B0000), 0);
        // The state decides how the stop byte is read, so it must be set before the caller starts
        // waiting.
        MRunState::SetTargetState(state);
    }
    FakeTable table;
};

TEST_F(StopReport, TheTableDecidesWhetherTheTargetStopsOrRunsOn) {
    struct Case {
        const char *name;
        int16_t state;
        int16_t runOn;
        QStringList calls;
        int16_t stateAfter;
    };
    const QStringList shown{"RefreshDisassembler"};
    // With an answer of 0 the disassembler is refreshed and the state becomes Connected. With
    // another answer there is no refresh, and the target runs on in the state the table returned.
    const Case cases[] = {
        {"after Go", RunningAfterGo, 0, QStringList{"Stopped 3 20200"} + shown, Connected},
        {"a step", Stepping, 0, QStringList{"Stopped 4 20200"} + shown, Connected},
        {"a step from a breakpoint", SteppingFromBreakpoint, 0, QStringList{"Stopped 6 20200"} + shown, Connected},
        {"a pass that met a breakpoint", PassingBreakpoint, 0, QStringList{"Stopped 5 20200"} + shown, Connected},
        {"a pass, then on", PassingBreakpoint, RunningAfterGo, {"Stopped 5 20200"}, RunningAfterGo},
        {"a pass that goes on passing", PassingBreakpoint, PassingBreakpoint, {"Stopped 5 20200"},
         PassingBreakpoint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before StopAt, because the table may be asked as soon as the stop arrives. The one
        // table serves all cases, so its old calls are cleared as well.
        table.runOn = c.runOn;
        table.calls.clear();
        StopAt(0x020200, c.state);
        link_->target().clearFrames();
        ASSERT_TRUE(WaitUntil([&] { return table.calls.size() >= c.calls.size(); }));
        // The table's calls can be complete while frames are still under way; stack pointer, state
        // and lock are checked only once the exchange has ended.
        ASSERT_TRUE(WaitUntil([] { return !port().ExchangeRunning(); }));
        EXPECT_EQ(table.calls, c.calls);
        EXPECT_EQ(MRunState::TargetState(), c.stateAfter);
        // Both stack words were taken off: the stack is as before the call.
        EXPECT_EQ(link_->target().word(0xFE12), 0xFC00);
        if (c.runOn != 0) {
            // Until the go frame is served, the last run address is still 0x0B0000 from the jump,
            // so this waits for the restart at the address of the stop.
            ASSERT_TRUE(WaitUntil([&] { return link_->target().lastRunAddress() == 0x020200u; }));
            EXPECT_EQ(link_->target().frames().last().command, MPreferences::MessageBytes.C_GO);
        }
        // Whether it stopped or ran on, the receive event must be on again and the lock released,
        // or the next stop would go unheard.
        EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
        EXPECT_EQ(port().LockFlags, 0);
    }
}

TEST_F(StopReport, TheStopAddressComesFromTheStackAndTheStackPointerMovesBack) {
    // IP 0x204 and CSP 2 on the stack: the break call was at 2:0200.
    StopAt(0x020200, RunningAfterGo);
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == MRunState::Connected; }));
    // The break call pushed CSP at FBFE, then IP at FBFC, taking SP from FC00 to FBFC. The popped
    // words stay in memory, so they can still be checked here. IP points four bytes past the call:
    // 0x0204 - 4 = 0x0200.
    EXPECT_EQ(link_->target().word(0xFBFC), 0x0204);
    EXPECT_EQ(link_->target().word(0xFBFE), 0x0002);
    EXPECT_EQ(link_->target().word(0xFE12), 0xFC00);
    EXPECT_EQ(table.calls.first(), "Stopped 3 20200");
}

TEST_F(StopReport, TheStopAddressStaysInTheSegmentOfTheCall) {
    // A break call in the last word of a segment returns to offset 0002.
    StopAt(0x02FFFE, RunningAfterGo);
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == MRunState::Connected; }));
    // FFFE + 4 wraps to 0002 in 16 bits. Going back must wrap in the same way and keep segment 2,
    // giving 0x2FFFE; subtracting from the full address 0x20002 would land in segment 1, at
    // 0x1FFFE.
    EXPECT_EQ(link_->target().word(0xFBFC), 0x0002);
    EXPECT_EQ(table.calls.first(), "Stopped 3 2fffe");
}

TEST_F(StopReport, AStopReportedJustBeforeAnotherExchangeIsHandledAfterIt) {
    StopAt(0x020200, RunningAfterGo);
    link_->target().setRoutine(0x0C0000, [](sim::SimTarget &, quint32, const sim::Registers &in) {
        return sim::RoutineResult{in, 40, true};
    });
    // Drops the frames of the jump, so that the list compared below begins with the call.
    link_->target().clearFrames();
    // Something else takes the link right after the stop report arrived:
    // the stop's frames must not run inside the wait of its call.
    int16_t called = 99;
    QObject::connect(&port(), &FComPort::receiveEvent, &link_->pipe(), [&] {
        // 99 means the call has not been made yet. Once it has returned 0, later receive events,
        // such as those after the pops, leave here and do not call again.
        if (called != 99)
            return;
        FComPort::Registers r{1, 2, 3, 4, 5, 6, 7, 8};
        called = port().Cmd_Call(0x0C0000, r);
    });
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == MRunState::Connected; }));
    EXPECT_EQ(called, 0);
    EXPECT_EQ(table.calls.first(), "Stopped 3 20200");
    // The call whole, then the two pops: SP, the word at SP, SP moved up.
    QList<std::pair<int, quint32>> frames;
    // Checksum requests are left out, so the comparison covers just the order of the call and the
    // stack frames.
    for (const sim::Frame &f : link_->target().frames())
        if (f.command != MPreferences::MessageBytes.C_GETCHECKSUM)
            frames.append({f.command, f.address});
    const int read = MPreferences::MessageBytes.C_READ_BLOCK, write = MPreferences::MessageBytes.C_WRITE_WORD;
    // The first pop reads SP as FBFC, takes IP there and writes FBFE; the second reads SP again,
    // takes CSP at FBFE and writes FC00. No stack frame may come before C_CALL or in the middle of
    // it.
    const QList<std::pair<int, quint32>> expected{
        {MPreferences::MessageBytes.C_CALL, 0x0C0000}, {read, 0xFE12}, {read, 0xFBFC}, {write, 0xFE12},
        {read, 0xFE12},                  {read, 0xFBFE}, {write, 0xFE12}};
    EXPECT_EQ(frames, expected);
    EXPECT_TRUE(link_->target().protocolErrors().isEmpty());
}

TEST_F(StopReport, AStackThatCannotBeReadIsReportedAndTheStateKept) {
    StopAt(0x020200, Stepping);
    // The board goes quiet right after its stop report.
    QObject::connect(&port(), &FComPort::receiveEvent, &link_->pipe(), [this] { link_->target().setSilent(true); });
    // The longer limit leaves room for the unanswered read to give up before the error is written.
    ASSERT_TRUE(WaitUntil([this] { return Terminal().contains("*ERROR: "); }, 5000));
    EXPECT_EQ(Terminal(), "*ERROR: Target stop: the stack could not be read\r\n");
    // Without the stack there is no stop address, so the table is not asked and the state is not
    // changed to Connected.
    EXPECT_EQ(MRunState::TargetState(), Stepping);
    EXPECT_TRUE(table.calls.isEmpty());
    // The failure path has to restore the receive event and the lock just as a successful stop
    // does.
    EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
    EXPECT_EQ(port().LockFlags, 0);
}

} // namespace
