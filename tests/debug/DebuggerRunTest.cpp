// Go and Step against the simulated board, which follows the code through
// jumps, calls and returns and stops at the break patches: where each run
// stops, what the target's code holds meanwhile, and that it holds its
// original code byte for byte once the breakpoints are removed.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "debug/MDebugger.h"
#include "link/FComPort.h"
#include "sim/CodeFollower.h"
#include "tests/debug/DebugFixture.h"

using namespace testing_support;
using namespace MRunState;

namespace {

// 8000 MOV R1,#1234h (4 bytes)   8004 MOV R1,R2   8006 MOV R2,R3
// 8008 CALLR 800Eh               800A JMPR cc_UC,8004h
// 800C MOV R3,R4 (never reached) 800E MOV R3,R4   8010 RET
constexpr const char *Program = "e6f13412f012f023bb020dfcf034f034cb00";
constexpr int32_t Start0 = 0x8000;

class DebuggerRun : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        Begin(sim::CodeFollower::Options{});
    }
    void Begin(sim::CodeFollower::Options options) {
        follower_ = sim::CodeFollower(options);
        Start(Board());
        follower_.install(link_->target());
        PlaceCode(Start0, Program);
        MRunState::SetTargetState(Connected);
    }
    static QByteArray Original() { return QByteArray::fromHex(Program); }
    std::string Trace() {
        QStringList t;
        for (quint32 a : follower_.executed()) t << QString::number(a, 16);
        for (const sim::Frame &f : link_->target().frames()) t << QStringLiteral("F%1@%2").arg(f.command, 0, 16).arg(f.address, 0, 16);
        return t.join(' ').toStdString();
    }

    // Runs with `run` from `pc` and waits for the stop.
    void RunFrom(int32_t pc, int16_t (*run)()) {
        MBreakpoints::SetCurrentPC(pc);
        ASSERT_EQ(run(), 0) << Terminal().toStdString();
        ASSERT_TRUE(WaitUntil([] { return TargetState() == Connected && !FComPort::instance().ExchangeRunning(); }))
            << "state " << TargetState() << " " << Terminal().toStdString() << Trace();
    }
    void ExpectCodeWhole() {
        ASSERT_EQ(MBreakpoints::RemoveAllBreakpoints(), 0);
        EXPECT_EQ(TargetBytes(Start0, int(Original().size())), Original());
        EXPECT_EQ(ImageBytes(Start0, int(Original().size())), Original());
        EXPECT_TRUE(follower_.faults().isEmpty()) << follower_.faults().join("; ").toStdString();
        EXPECT_TRUE(link_->target().protocolErrors().isEmpty());
    }

    sim::CodeFollower follower_;
};

TEST_F(DebuggerRun, StepFromABreakpointStopsBehindItAndSetsItAgain) {
    struct Case {
        const char *name;
        int32_t at;      // the breakpoint and where the target stands
        int32_t stop;
        bool setAgain;   // at the stop; else the stop lies under its patch
    };
    const Case cases[] = {
        {"a 4-byte instruction", 0x8000, 0x8004, true},
        {"a 2-byte instruction", 0x8004, 0x8006, false},
        {"a call", 0x8008, 0x800E, true},
        {"a jump back", 0x800A, 0x8004, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Begin({});
        ASSERT_EQ(MBreakpoints::AddBreakpoint(c.at), 0);
        RunFrom(c.at, &MDebugger::Step);
        EXPECT_EQ(MBreakpoints::CurrentPC(), c.stop);
        // The instruction ran with its own code, and only that one.
        EXPECT_EQ(follower_.executed(), (QList<quint32>{quint32(c.at), quint32(c.stop)}));
        EXPECT_EQ(MBreakpoints::BreakpointCount(), 1);
        EXPECT_EQ(MBreakpoints::TemporaryBreakpoint(), -1);
        EXPECT_EQ(TargetBytes(c.at, 4) == Patch(), c.setAgain);
        EXPECT_EQ(link_->target().word(0xFE12), StackTop - (c.at == 0x8008 ? 2 : 0));
        if (!c.setAgain) {
            // The next step leaves the code under the patch: it goes back.
            RunFrom(c.stop, &MDebugger::Step);
            EXPECT_EQ(TargetBytes(c.at, 4), Patch());
        }
        ExpectCodeWhole();
    }
}

TEST_F(DebuggerRun, StepWithoutABreakpointFollowsCallsAndReturns) {
    RunFrom(0x8008, &MDebugger::Step);
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x800E);
    RunFrom(0x800E, &MDebugger::Step);
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x8010);
    RunFrom(0x8010, &MDebugger::Step);   // the return address from the stack
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x800A);
    EXPECT_EQ(link_->target().word(0xFE12), StackTop);
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 0);
    ExpectCodeWhole();
}

TEST_F(DebuggerRun, AStepOnCodeTheImageDoesNotHoldReadsItFromTheTarget) {
    RunFrom(0x8008, &MDebugger::Step);
    RunFrom(0x800E, &MDebugger::Step);
    // The return, as after a stop outside the loaded code.
    MMemory::SetDefined(0x8010, false);
    MMemory::SetDefined(0x8011, false);
    RunFrom(0x8010, &MDebugger::Step);
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x800A);
    EXPECT_EQ(ImageBytes(0x8010, 2), Original().mid(0x10, 2));
    EXPECT_TRUE(MMemory::IsDefined(0x8011) && MMemory::IsInSync(0x8011));
    ExpectCodeWhole();
}

TEST_F(DebuggerRun, GoFromABreakpointPassesItRunsOnAndLeavesItSet) {
    struct Case {
        const char *name;
        int32_t at;
        int jumps;         // the pass stops unseen behind the breakpoint
        int32_t nextStop;  // of a second Go, from the breakpoint at 800E
    };
    const Case cases[] = {
        {"a 4-byte instruction", 0x8000, 2, 0x800E},
        // The instruction behind lies under the patch: one more stop.
        {"a 2-byte instruction", 0x8004, 3, 0x8004},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Begin({});
        ASSERT_EQ(MBreakpoints::AddBreakpoint(c.at), 0);
        ASSERT_EQ(MBreakpoints::AddBreakpoint(0x800E), 0);
        link_->target().clearFrames();
        RunFrom(c.at, &MDebugger::Go);
        EXPECT_EQ(MBreakpoints::CurrentPC(), 0x800E);
        int jumps = 0;
        for (const sim::Frame &f : link_->target().frames())
            jumps += f.command == MPreferences::MessageBytes.C_GO;
        EXPECT_EQ(jumps, c.jumps);
        EXPECT_EQ(TargetBytes(c.at, 4), Patch());
        EXPECT_EQ(MBreakpoints::BreakpointCount(), 2);

        // On through the return and the jump back.
        RunFrom(0x800E, &MDebugger::Go);
        EXPECT_EQ(MBreakpoints::CurrentPC(), c.nextStop);
        EXPECT_EQ(link_->target().word(0xFE12), StackTop - (c.nextStop == 0x800E ? 2 : 0));
        ExpectCodeWhole();
    }
}

TEST_F(DebuggerRun, GoWithoutABreakpointRunsToTheNextOne) {
    ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8010), 0);
    RunFrom(0x8000, &MDebugger::Go);
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x8010);
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 1);
    ExpectCodeWhole();
}

TEST_F(DebuggerRun, AStepOntoABreakpointOfTheUsersIsANormalStop) {
    ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8004), 0);
    ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8006), 0);
    RunFrom(0x8004, &MDebugger::Step);
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x8006);
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 2);
    // The stop lies under the lifted patch at 8004: it waits for the next run.
    EXPECT_EQ(TargetBytes(0x8004, 6), Original().mid(4, 2) + Patch());
    ExpectCodeWhole();
}

TEST_F(DebuggerRun, AStopReportedLateEndsTheRunAllTheSame) {
    sim::CodeFollower::Options late;
    late.stopDelayMs = 60;
    Begin(late);
    ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8004), 0);
    ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8010), 0);
    MBreakpoints::SetCurrentPC(0x8004);
    ASSERT_EQ(MDebugger::Go(), 0);
    EXPECT_EQ(TargetState(), PassingBreakpoint);
    ASSERT_TRUE(WaitUntil([] { return TargetState() == RunningAfterGo; }));
    // Running: the debugger does nothing until the stop.
    EXPECT_EQ(MDebugger::Step(), -1);
    ASSERT_TRUE(WaitUntil([] { return TargetState() == Connected && !FComPort::instance().ExchangeRunning(); }));
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x8010);
    ExpectCodeWhole();
}

TEST_F(DebuggerRun, AStopThatWouldLieUnderTheInstructionToRunIsRefused) {
    // 9000 MOV R1,R2   9002 JMPR cc_UC,9000h: a patch at 9000 covers the jump.
    PlaceCode(0x9000, "f0120dfe");
    struct Case {
        const char *name;
        int16_t (*run)();
        bool breakpoint;   // at the jump
    };
    const Case cases[] = {
        {"a step", &MDebugger::Step, false},
        {"a step from a breakpoint", &MDebugger::Step, true},
        {"a go from a breakpoint", &MDebugger::Go, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MBreakpoints::RemoveAllBreakpoints();
        if (c.breakpoint) {
            ASSERT_EQ(MBreakpoints::AddBreakpoint(0x9002), 0);
        }
        link_->target().clearFrames();
        TerminalLog::instance().ClearTerminal();
        MBreakpoints::SetCurrentPC(0x9002);
        EXPECT_EQ(c.run(), -1);
        EXPECT_EQ(Terminal(), "*ERROR: Next stop at 009000 lies under the instruction at 009002: no breakpoint can "
                              "stop it there\r\n");
        EXPECT_EQ(TargetState(), Connected);
        EXPECT_EQ(MBreakpoints::BreakpointCount(), c.breakpoint ? 1 : 0);
        EXPECT_EQ(TargetBytes(0x9000, 4), QByteArray::fromHex("f012") + (c.breakpoint ? Patch().left(2) : QByteArray::fromHex("0dfe")));
        for (const sim::Frame &f : link_->target().frames())
            EXPECT_NE(f.command, MPreferences::MessageBytes.C_GO);
    }
}

TEST_F(DebuggerRun, ARunThatCannotStartLeavesTheBreakpointsAsTheyWere) {
    ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8004), 0);
    MBreakpoints::SetCurrentPC(0x8004);
    MPreferences::Timeout = 10;
    // The board takes the patch writes, then answers nothing more.
    int frames = 0;
    QObject::connect(&link_->target(), &sim::SimTarget::toHost, &link_->pipe(), [&] {
        if (++frames > 0 && link_->target().frames().size() >= 2)
            link_->target().setSilent(true);
    });
    link_->target().clearFrames();
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MDebugger::Step(), -1);
    EXPECT_TRUE(Terminal().contains("*ERROR: ")) << Terminal().toStdString();
    EXPECT_EQ(TargetState(), Connected);
    EXPECT_EQ(MBreakpoints::TemporaryBreakpoint(), -1);
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 1);
}

} // namespace
