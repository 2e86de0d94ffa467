// The connection check against the simulated target: it tests only while
// connected and ready, switched on and idle, and reports a target that went
// silent once.
#include "core/MExit.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "tests/support/SimLink.h"
#include "ui/MConnectionCheck.h"
#include "ui/MOperationGuard.h"

#include <QSignalSpy>

using testing_support::SimLinkTest;

namespace {

class ConnectionCheckTest : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        Start();
        MRunState::SetTargetState(MRunState::Connected);
    }
    void TearDown() override {
        ConnectionCheck::instance().XCheckConnectionTimer.stop();
        SimLinkTest::TearDown();
    }
    int Tests() const { return int(link_->sent().count(char(MPreferences::MessageBytes.C_TEST_COMM))); }
    ConnectionCheck &check = ConnectionCheck::instance();
};

TEST_F(ConnectionCheckTest, AnsweringTargetIsTestedAndNothingIsWritten) {
    check.Tick();
    check.Tick();
    EXPECT_EQ(Tests(), 2);
    EXPECT_EQ(link_->target().frames().size(), 2);
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    EXPECT_TRUE(Terminal().isEmpty());
    EXPECT_EQ(FComPort::instance().LockFlags, 0);
}

TEST_F(ConnectionCheckTest, SilentWhileNotReadyOffOrBusy) {
    struct Case {
        const char *name;
        std::function<void()> make;   // the situation, undone by the next case's reset
    };
    FComPort &port = FComPort::instance();
    const std::vector<Case> cases{
        {"not connected", [] { MRunState::SetTargetState(MRunState::NotConnected); }},
        {"user program running", [] { MRunState::SetTargetState(MRunState::UserProgramRunning); }},
        {"driver running", [] { MRunState::SetTargetState(MRunState::DriverRunning); }},
        {"switched off", [] { MPreferences::CheckConnection = 0; }},
        {"a foreground command holds the link", [&] { port.LockFlags = 2; }},
        {"a test holds the link", [&] { port.LockFlags = 1; }},
        // The program's exit closes the port before it writes its files.
        {"the port is closed", [&] { port.XSerialInterface.setPortOpen(false); }},
        // Tests every 10 ms would keep the link from ever being idle.
        {"an exit waits for the idle link", [] { MCommands::ExitProgram(); }},
    };
    for (const Case &c : cases) {
        MRunState::SetTargetState(MRunState::Connected);
        MPreferences::CheckConnection = 1;
        port.LockFlags = 0;
        if (!port.XSerialInterface.PortOpen())
            port.XSerialInterface.setPortOpen(true);
        c.make();
        check.Tick();
        MExit::Reset();
        EXPECT_EQ(Tests(), 0) << c.name;
    }
    port.LockFlags = 0;
    port.XSerialInterface.setPortOpen(true);
    MRunState::SetTargetState(MRunState::Connected);
    {
        MOperationGuard::Scope operation;
        check.Tick();
    }
    {
        FComPort::Exchange frame(port);
        check.Tick();
    }
    EXPECT_EQ(Tests(), 0);
    EXPECT_TRUE(Terminal().isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ConnectionCheckTest, SilentTargetIsReportedLostOnce) {
    check.Tick();
    link_->target().setSilent(true);
    check.Tick();
    EXPECT_EQ(Terminal(), "Connection to target lost !");
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    EXPECT_TRUE(FComPort::instance().XSerialInterface.PortOpen());   // the port stays open
    check.Tick();
    check.Tick();
    EXPECT_EQ(Tests(), 2);
    EXPECT_EQ(Terminal(), "Connection to target lost !");
}

TEST_F(ConnectionCheckTest, TimerFindsTheLostTargetByItself) {
    link_->target().setSilent(true);
    QSignalSpy lost(&TerminalLog::instance(), &TerminalLog::refreshTerminalWindow);
    check.Start();
    ASSERT_TRUE(lost.wait(2000));
    EXPECT_EQ(Terminal(), "Connection to target lost !");
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

TEST_F(ConnectionCheckTest, DisconnectDuringTheTestsWaitDecidesTheState) {
    // The user disconnects while the test waits for a target that went
    // silent: the test's failure writes nothing afterwards.
    link_->target().setSilent(true);
    QTimer::singleShot(5, [] { MRunState::SetTargetState(MRunState::NotConnected); });
    check.Tick();
    EXPECT_EQ(Tests(), 1);
    EXPECT_TRUE(Terminal().isEmpty());
}

} // namespace
