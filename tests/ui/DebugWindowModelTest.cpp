// The debug window's model without a window: the listing of the selection
// with its breakpoint column, toggling and the jump only while the target is
// stopped, the copy, and what closing does with the breakpoints, against the
// simulated board.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "sim/CodeFollower.h"
#include "tests/debug/DebugFixture.h"
#include "tests/support/CaseName.h"
#include "ui/FDisassemble.h"
#include "ui/MOperationGuard.h"

using namespace testing_support;
using MRunState::Connected;

namespace {

// 8000 MOV R1,#1234h   8004 MOV R1,R2   8006 MOV R2,R3   8008 RET
constexpr const char *Code = "e6f13412f012f023cb00";
// The separator line that closes each listed range.
const QString Stars(29, QLatin1Char('*'));

class DebugWindowModel : public DebugTest {
protected:
    // The window is filled last because the listing needs both the code and the selection. The log
    // and the recorded frames are cleared after that, so tests count just their own traffic. The
    // listing has five rows: four instructions and a separator.
    void SetUp() override {
        DebugTest::SetUp();
        Start(Board());
        follower_.install(link_->target());
        MRunState::SetTargetState(Connected);
        PlaceCode(0x8000, Code);
        Select({{0x8000, 0x8009}});
        m.Fill();
        TerminalLog::instance().ClearTerminal();
        link_->target().clearFrames();
    }
    // The window model is shared between tests. The state is set back to Connected first, because
    // closing takes breakpoints out of a stopped target only, and leftovers would reach the next
    // test.
    void TearDown() override {
        MRunState::SetTargetState(Connected);
        m.Form_Unload();
        DebugTest::TearDown();
    }
    // Replaces the earlier selection; the listing does not change until Fill is called.
    static void Select(const std::vector<std::pair<int32_t, int32_t>> &ranges) {
        MSelections::ClearSelections();
        for (const auto &[start, end] : ranges)
            MSelections::AddSelection(start, end);
    }
    // Searches the rows for an address, so tests need not count rows themselves. Gives -1 when the
    // address is not listed.
    int Row(int32_t address) const {
        for (int row = 0; row < m.IDisassemble.size(); ++row)
            if (m.RowAddress(row) == address)
                return row;
        return -1;
    }
    FDisassemble &m = FDisassemble::instance();
    sim::CodeFollower follower_;
};

// The image is given as hex text by start address. Bytes outside it stay undefined, which is not
// the same as zero.
struct ListingCase {
    const char *name;
    std::vector<std::pair<int32_t, QByteArray>> image;   // defined bytes
    std::vector<std::pair<int32_t, int32_t>> ranges;
    QStringList lines;
};

class DebugListing : public DebugWindowModel, public testing::WithParamInterface<ListingCase> {};

TEST_P(DebugListing, ListsTheSelectionByItsRules) {
    const ListingCase &c = GetParam();
    // Removes the code placed by SetUp, which would otherwise show up in the cases that need gaps.
    MMemory::InitMemory();
    for (const auto &[address, hex] : c.image) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            MMemory::PutByte(address + int32_t(k), uint8_t(bytes[k]));
            MMemory::SetDefined(address + int32_t(k), true);
        }
    }
    Select(c.ranges);
    // This address is in none of the ranges, so a moved program counter can be told from an
    // untouched one.
    MBreakpoints::SetCurrentPC(0x1234);
    m.Fill();
    EXPECT_EQ(m.IDisassemble, c.lines);
    EXPECT_EQ(m.IBreakpoints.size(), m.IDisassemble.size());
    // The target stands at the first listed address, and its line is
    // marked; without one it stays where it was.
    const bool listed = m.RowAddress(0) >= 0;
    EXPECT_EQ(MBreakpoints::CurrentPC(), listed ? m.RowAddress(0) : 0x1234);
    EXPECT_EQ(m.CurrentRow(), listed ? 0 : -1);
}

// Start 8001 is rounded down to 8000. In the second case 8004 to 8009 are undefined, so three
// words are passed over and 800A is next. In the third, f023 at 8004 is not listed because the
// word before it ended the range, but the range at 9000 still is.
INSTANTIATE_TEST_SUITE_P(
    Rules, DebugListing,
    testing::Values(
        ListingCase{"an odd start is listed from the even address below",
                    {{0x8000, "f012f023"}},
                    {{0x8001, 0x8003}},
                    {"008000: MOV     R1,R2", "008002: MOV     R2,R3", Stars}},
        ListingCase{"words without a value are skipped two bytes at a time",
                    {{0x8000, "e6f13412"}, {0x800A, "f012"}},
                    {{0x8000, 0x800B}},
                    {"008000: MOV     R1,#1234h", "00800A: MOV     R1,R2", Stars}},
        ListingCase{"a line that cannot be decoded ends its range only",
                    {{0x8000, "f012f800f023"}, {0x9000, "cb00"}},
                    {{0x8000, 0x8005}, {0x9000, 0x9001}},
                    {"008000: MOV     R1,R2", "008002: Illegal Instruction", Stars, "009000: RET     ", Stars}},
        ListingCase{"a range without a value is its separator alone", {}, {{0x8000, 0x8003}}, {Stars}}),
    CaseName());

// Sets a breakpoint, tries clicks that must do nothing, lists a shorter range and takes the
// breakpoint out again.
TEST_F(DebugWindowModel, TheColumnTogglesOnlyWhileTheTargetIsStoppedAndSurvivesANewListing) {
    const int separator = int(m.IDisassemble.size()) - 1;
    m.IBreakpoints_Click(Row(0x8004));
    EXPECT_EQ(m.IBreakpoints, (QStringList{" ", "O", " ", " ", " "}));
    // The patch is four bytes long but MOV R1,R2 has two, so it also covers the instruction at
    // 8006.
    EXPECT_EQ(TargetBytes(0x8004, 4), Patch());
    // A separator has no address; a running target takes no toggle.
    link_->target().clearFrames();
    // This click comes while the target is still stopped, so the separator alone is the reason
    // that nothing happens.
    m.IBreakpoints_Click(separator);
    MRunState::SetTargetState(MRunState::RunningAfterGo);
    m.IBreakpoints_Click(Row(0x8004));
    m.IBreakpoints_Click(Row(0x8006));
    EXPECT_TRUE(link_->target().frames().isEmpty());
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 1);

    // Listed again (after Cancel, say): the breakpoint is still shown.
    MRunState::SetTargetState(Connected);
    Select({{0x8004, 0x8009}});
    m.Fill();
    // The range now starts at 8004, so the mark moves from row 1 to row 0: it follows the address
    // and not the row number.
    EXPECT_EQ(m.IBreakpoints, (QStringList{"O", " ", " ", " "}));
    m.IBreakpoints_Click(0);
    EXPECT_EQ(m.IBreakpoints, (QStringList{" ", " ", " ", " "}));
    // All ten bytes are compared, because removal has to restore the neighbouring instruction
    // under the patch too.
    EXPECT_EQ(TargetBytes(0x8000, 10), QByteArray::fromHex(Code));
}

// Four actions are refused with one message each, without a frame sent and without a change of
// state. Step and go report this with -1.
TEST_F(DebugWindowModel, ToggleAndRunsWaitForAFreeLink) {
    MOperationGuard::Scope running;   // a download, say, still waits for the target
    m.IBreakpoints_Click(Row(0x8004));
    EXPECT_EQ(m.BStep_Click(), -1);
    EXPECT_EQ(m.BGo_Click(), -1);
    m.IDisassemble_DblClick(Row(0x8004));
    EXPECT_EQ(Terminal().count("*ERROR: The link is busy with another target operation"), 4);
    EXPECT_TRUE(link_->target().frames().isEmpty());
    EXPECT_EQ(MRunState::TargetState(), Connected);
}

TEST_F(DebugWindowModel, CopyPutsTheRowsInListOrderEachWithCrLf) {
    // The rows are given out of order, yet the text comes in the order 0, 1, 3, and the last line
    // ends with CR LF as well.
    m.IDisassemble_Copy2Clipboard({3, 0, 1});
    EXPECT_EQ(platform::clipboard().GetText(),
              "008000: MOV     R1,#1234h\r\n008004: MOV     R1,R2\r\n008008: RET     \r\n");
}

TEST_F(DebugWindowModel, TheJumpStartsTheTargetOnlyFromAStopAndOnlyARunningOneCountsAsRunning) {
    // The routine returns at once: its return report may come with the
    // jump's acknowledge and is taken once the state says it runs.
    link_->target().setRoutine(0x8004, [](sim::SimTarget &, quint32, const sim::Registers &r) {
        return sim::RoutineResult{r, 0, true};
    });
    m.IDisassemble_DblClick(Row(0x8004));
    EXPECT_EQ(MRunState::TargetState(), MRunState::UserProgramRunning);
    // The return report is handled while waiting here, after the click has already set the running
    // state.
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == Connected; }));
    EXPECT_TRUE(Terminal().contains("*Call: Successful returned to monitor")) << Terminal().toStdString();
    // The jump takes a single frame; the return to the monitor is reported without another
    // request.
    EXPECT_EQ(link_->target().frames().size(), 1);

    // A separator, and a target that is not stopped, start nothing.
    link_->target().clearFrames();
    m.IDisassemble_DblClick(int(m.IDisassemble.size()) - 1);
    // Stepping does not count as stopped either, although the row has a valid address.
    MRunState::SetTargetState(MRunState::Stepping);
    m.IDisassemble_DblClick(Row(0x8004));
    EXPECT_TRUE(link_->target().frames().isEmpty());

    // A jump the board does not take leaves the target stopped.
    MRunState::SetTargetState(Connected);
    // Keeps the wait for the silent target short.
    MPreferences::Timeout = 10;
    link_->target().setSilent(true);
    m.IDisassemble_DblClick(Row(0x8004));
    EXPECT_EQ(MRunState::TargetState(), Connected);
    EXPECT_TRUE(Terminal().contains("*ERROR: Target could not be started at 008004")) << Terminal().toStdString();
    link_->target().setSilent(false);
}

// The patches cover 8000 to 8003 and 8006 to 8009, so they do not overlap and each can be taken
// out by itself.
TEST_F(DebugWindowModel, ClosingRemovesTheBreakpointsOnlyFromAStoppedTarget) {
    m.IBreakpoints_Click(Row(0x8000));
    m.IBreakpoints_Click(Row(0x8006));
    ASSERT_EQ(MBreakpoints::BreakpointCount(), 2);

    // Neither state allows memory to be written back, so closing warns and keeps both the list and
    // the patched bytes. The breakpoints can then still be removed once the target is stopped, as
    // below.
    for (int16_t state : {MRunState::RunningAfterGo, MRunState::NotConnected}) {
        MRunState::SetTargetState(state);
        TerminalLog::instance().ClearTerminal();
        m.Form_Unload();
        EXPECT_EQ(Terminal(), "*WARNING: The target is not stopped: its breakpoints stay set\r\n") << state;
        EXPECT_EQ(MBreakpoints::BreakpointCount(), 2);
        EXPECT_EQ(TargetBytes(0x8006, 4), Patch());
    }
    MRunState::SetTargetState(Connected);
    m.Form_Unload();
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 0);
    EXPECT_EQ(TargetBytes(0x8000, 10), QByteArray::fromHex(Code));
    // The listing itself stays after closing; just the marks are gone.
    EXPECT_EQ(m.IBreakpoints, (QStringList{" ", " ", " ", " ", " "}));
}

// Filling the window put the program counter on 8000, and the MOV there is four bytes long, so one
// step ends at 8004.
TEST_F(DebugWindowModel, AStepMovesTheMarkToTheStop) {
    ASSERT_EQ(m.BStep_Click(), 0);
    // The state alone is not enough to wait for: an exchange may still be running when it changes.
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == Connected && !FComPort::instance().ExchangeRunning(); }));
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x8004);
    EXPECT_EQ(m.CurrentRow(), Row(0x8004));
    // The step leaves no breakpoint behind in the list.
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 0);
}

} // namespace
