// Bytes that are no answer of the frame in hand: a program's return report
// still waiting when the next frame starts, target output, a stray byte on
// the line. None of them may put the frames after it out of step.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "tests/support/CaseName.h"
#include "tests/support/SimLink.h"

#include <functional>

using namespace testing_support;
using namespace MRunState;

namespace {

FComPort &port() { return FComPort::instance(); }
auto &serial() { return FComPort::instance().XSerialInterface; }

class StrayBytes : public SimLinkTest {
protected:
    // `bytes` wait in the input, their receive event switched on but not yet
    // delivered: a script's next command starts before the event loop runs.
    void Waiting(const QByteArray &bytes, bool eventOn) {
        serial().setRThreshold(0);
        link_->target().inject(bytes);
        ASSERT_TRUE(WaitUntil([&] { return serial().InBufferCount() == bytes.size(); }));
        serial().setRThreshold(eventOn ? 1 : 0);
    }
};

TEST_F(StrayBytes, AProgramsReturnWaitingWhenTheScriptGoesOnIsItsReportNotAnAnswer) {
    // _jmp to a program that returns at once, then _reconnect three times.
    Start();
    link_->target().setRoutine(0x0A0000, [](sim::SimTarget &, quint32, const sim::Registers &) {
        sim::RoutineResult r;
        r.durationMs = 0;
        return r;
    });
    serial().setRThreshold(0);
    ASSERT_EQ(port().Cmd_Jmp(0x0A0000), 0);
    serial().setRThreshold(0);   // its event stays undelivered
    SetTargetState(UserProgramRunning);
    ASSERT_TRUE(WaitUntil([] { return serial().InBufferCount() == 1; }));
    serial().setRThreshold(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MCommands::Reconnect(), 0) << i;
    EXPECT_EQ(Terminal(), "\r\n*Call: Successful returned to monitor\r\n"
                          "*Monitor ready\r\n*Monitor ready\r\n*Monitor ready\r\n");
    EXPECT_EQ(TargetState(), Connected);
}

struct WaitingCase {
    const char *name;
    QByteArray bytes;
    bool eventOn;
    int16_t state;
    bool testCommand;   // the connection test instead of a foreground frame
    QString terminal;
    int16_t stateAfter;
};

class WaitingBytes : public StrayBytes, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingBytes, AreHandledByTheReceiveEventOrDroppedBeforeTheCommandGoesOut) {
    const WaitingCase &c = GetParam();
    Start();
    Waiting(c.bytes, c.eventOn);
    SetTargetState(c.state);
    const int16_t result = c.testCommand ? port().Cmd_testconnection() : port().Cmd_Einit();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Terminal(), c.terminal);
    EXPECT_EQ(TargetState(), c.stateAfter);
    EXPECT_EQ(serial().InBufferCount(), 0);
    EXPECT_EQ(link_->sent().size(), 1);
}

const uint8_t ack2 = 0xEA;
INSTANTIATE_TEST_SUITE_P(
    Link, WaitingBytes,
    ::testing::Values(
        WaitingCase{"a program's return", QByteArray(1, char(ack2)), true, UserProgramRunning, false,
                    "\r\n*Call: Successful returned to monitor\r\n", Connected},
        WaitingCase{"target output", "Hi", true, Connected, false, "Hi", Connected},
        WaitingCase{"target output before the connection test", "Hi", true, Connected, true, "Hi", Connected},
        WaitingCase{"bytes that came while the event was off", "Hi", false, Connected, false, "", Connected}),
    CaseName());

struct StrayCase {
    const char *name;
    bool kline;
    std::function<int16_t()> frame;
};

class StrayByte : public StrayBytes, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StrayByte, FailsTheFrameItHitsAndNoFrameAfterIt) {
    const StrayCase &c = GetParam();
    sim::SimOptions o = Running();
    o.kline = c.kline;
    o.answerDelayMs = 10;   // the stray byte arrives after the frame has begun
    Start(o);
    MMemory::InitMemory();
    link_->target().write(0x4000, QByteArray("\x11\x22\x33\x44", 4));
    link_->target().inject(QByteArray(1, '\x55'));
    EXPECT_NE(c.frame(), 0);
    EXPECT_EQ(c.frame(), 0);
    EXPECT_EQ(c.frame(), 0);
    EXPECT_EQ(serial().InBufferCount(), 0);
    EXPECT_TRUE(Terminal().isEmpty()) << Terminal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Link, StrayByte,
    ::testing::Values(StrayCase{"reconnect", false, [] { return port().Cmd_reconnect(); }},
                      StrayCase{"word read", false, [] { return port().Cmd_ReadWord(0x4000); }},
                      StrayCase{"block read", false, [] { return port().Cmd_Read(0x4000, 4); }},
                      StrayCase{"block read, K-line", true, [] { return port().Cmd_Read(0x4000, 4); }}),
    CaseName());

TEST_F(StrayBytes, AStrayByteBeforeAReconnectCostsThatReconnectOnly) {
    sim::SimOptions o = Running();
    o.answerDelayMs = 10;
    Start(o);
    link_->target().inject(QByteArray(1, '\x55'));
    EXPECT_EQ(MCommands::Reconnect(), -1);
    EXPECT_EQ(MCommands::Reconnect(), 0);
    EXPECT_EQ(MCommands::Reconnect(), 0);
    EXPECT_EQ(Terminal(), "*ERROR: Monitor not ready\r\n*Monitor ready\r\n*Monitor ready\r\n");
    EXPECT_EQ(TargetState(), Connected);
}

} // namespace
