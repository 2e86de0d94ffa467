// The exit with breakpoints set on the simulated board: a stopped target gets
// its code back before the port closes; a running one keeps its patches,
// with a warning.
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MRunState.h"
#include "tests/debug/DebugFixture.h"

#include <QEventLoop>
#include <QTimer>

using namespace testing_support;

namespace {

class ExitWithBreakpoints : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        Start(Board());
        PlaceCode(0x8000, "e6f13412f012");
        MRunState::SetTargetState(MRunState::Connected);
        ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8000), 0);
        ASSERT_EQ(MBreakpoints::AddBreakpoint(0x8004), 0);
        MMain::SetEndProgram([this](int) {
            ended = true;
            loop.quit();
        });
    }
    void TearDown() override {
        MMain::SetEndProgram(nullptr);
        DebugTest::TearDown();
    }
    // The exit is carried out from the event loop, outside every wait.
    void ExitProgram() {
        MCommands::ExitProgram();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(ended);
    }
    bool ended = false;
    QEventLoop loop;
};

TEST_F(ExitWithBreakpoints, AStoppedTargetGetsItsCodeBack) {
    ExitProgram();
    EXPECT_EQ(TargetBytes(0x8000, 6), QByteArray::fromHex("e6f13412f012"));
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 0);
}

TEST_F(ExitWithBreakpoints, ARunningTargetKeepsThemWithAWarning) {
    MRunState::SetTargetState(MRunState::RunningAfterGo);
    ExitProgram();
    EXPECT_EQ(TargetBytes(0x8000, 4), Patch());
    EXPECT_TRUE(Terminal().contains("*WARNING: The target is not stopped: its breakpoints stay set"));
}

} // namespace
