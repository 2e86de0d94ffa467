// The breakpoint table against the simulated board: the patch on the
// target, the code kept in the image, setting, lifting and removing, the
// table's limit, failed writes, and the frames that move code while
// patches are set.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "tests/debug/DebugFixture.h"

using namespace testing_support;
using namespace MBreakpoints;

namespace {

FComPort &port() { return FComPort::instance(); }

class Breakpoints : public DebugTest {
protected:
    // Eight words of code at 1000h on the target and in the image.
    void SetUp() override {
        DebugTest::SetUp();
        Start(Board());
        PlaceCode(0x1000, Code);
    }
    static constexpr const char *Code = "e6f13412f012f023bb020dfcf034cb00";
    static QByteArray Original() { return QByteArray::fromHex(Code); }
};

TEST_F(Breakpoints, APatchIsAFarCallIntoTheMonitorWrittenToTheTargetOnly) {
    sim::SimOptions o = Board();
    o.monitorAddress = 0x01F200;
    Start(o);
    PlaceCode(0x1000, Code);
    ASSERT_EQ(MRunState::KernelAreaStart, 0x01F200);
    EXPECT_EQ(Patch(), QByteArray::fromHex("da0100f2"));

    ASSERT_EQ(AddBreakpoint(0x1000), 0);
    EXPECT_EQ(TargetBytes(0x1000, 4), QByteArray::fromHex("da0100f2"));
    // The image keeps the code, in sync: the target holds it under the patch.
    EXPECT_EQ(ImageBytes(0x1000, 4), Original().left(4));
    for (int32_t a = 0x1000; a < 0x1004; ++a)
        EXPECT_TRUE(MMemory::IsInSync(a));
    ASSERT_EQ(BreakpointCount(), 1);
    EXPECT_TRUE(IsBreakpoint(0x1000));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(MBreakpoints::Breakpoints(0).SavedCode.data()), 4),
              Original().left(4));
    EXPECT_EQ(TargetBytes(0x1004, 12), Original().mid(4));
    EXPECT_TRUE(link_->target().protocolErrors().isEmpty());
}

TEST_F(Breakpoints, CodeNotInSyncIsReadFromTheTargetBeforeThePatchGoesOver) {
    // The target holds code the image never saw.
    link_->target().write(0x2000, QByteArray::fromHex("f0120d00"));
    link_->target().clearFrames();
    ASSERT_EQ(AddBreakpoint(0x2000), 0);
    QList<int> commands;
    for (const sim::Frame &f : link_->target().frames())
        if (f.command != MPreferences::MessageBytes.C_GETCHECKSUM)
            commands << f.command;
    EXPECT_EQ(commands, (QList<int>{int(MPreferences::MessageBytes.C_READ_BLOCK), int(MPreferences::MessageBytes.C_WRITE_BLOCK)}));
    EXPECT_EQ(ImageBytes(0x2000, 4), QByteArray::fromHex("f0120d00"));
    EXPECT_TRUE(MMemory::IsDefined(0x2003));
    EXPECT_EQ(TargetBytes(0x2000, 4), Patch());
    ASSERT_EQ(RemoveBreakpoint(0x2000), 0);
    EXPECT_EQ(TargetBytes(0x2000, 4), QByteArray::fromHex("f0120d00"));
}

TEST_F(Breakpoints, RemovingTheFirstOfThreeLiftsOnlyItsPatch) {
    for (int32_t a : {0x1000, 0x1004, 0x1008})
        ASSERT_EQ(AddBreakpoint(a), 0);
    ASSERT_EQ(RemoveBreakpoint(0x1000), 0);
    EXPECT_EQ(TargetBytes(0x1000, 4), Original().left(4));
    EXPECT_EQ(TargetBytes(0x1004, 4), Patch());
    EXPECT_EQ(TargetBytes(0x1008, 4), Patch());
    ASSERT_EQ(BreakpointCount(), 2);
    EXPECT_EQ(MBreakpoints::Breakpoints(0).Address, 0x1004);
    EXPECT_EQ(MBreakpoints::Breakpoints(1).Address, 0x1008);

    // An address without a breakpoint: nothing changes, nothing is sent.
    link_->target().clearFrames();
    EXPECT_EQ(RemoveBreakpoint(0x100C), 0);
    EXPECT_TRUE(link_->target().frames().isEmpty());
    EXPECT_EQ(BreakpointCount(), 2);

    ASSERT_EQ(RemoveAllBreakpoints(), 0);
    EXPECT_EQ(BreakpointCount(), 0);
    EXPECT_EQ(TargetBytes(0x1000, 16), Original());
    EXPECT_EQ(ImageBytes(0x1000, 16), Original());
}

TEST_F(Breakpoints, OneAddressHoldsOneEntry) {
    ASSERT_EQ(AddBreakpoint(0x1004), 0);
    link_->target().clearFrames();
    EXPECT_EQ(AddBreakpoint(0x1004), 0);
    EXPECT_EQ(BreakpointCount(), 1);
    EXPECT_TRUE(link_->target().frames().isEmpty());
    // A temporary breakpoint where one is set already is not needed.
    EXPECT_EQ(AddTemporaryBreakpoint(0x1004), 1);
    EXPECT_EQ(TemporaryBreakpoint(), -1);
    EXPECT_EQ(BreakpointCount(), 1);
}

TEST_F(Breakpoints, PatchesThatOverlapLeaveTheCodeWholeInAnyOrderOfRemoval) {
    // Breakpoints on two 2-byte instructions: the patches share two bytes.
    for (const bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst ? "later first" : "earlier first");
        ASSERT_EQ(AddBreakpoint(0x1004), 0);
        ASSERT_EQ(AddBreakpoint(0x1006), 0);
        EXPECT_EQ(TargetBytes(0x1004, 6), Patch().left(2) + Patch());
        ASSERT_EQ(RemoveBreakpoint(laterFirst ? 0x1006 : 0x1004), 0);
        EXPECT_EQ(TargetBytes(laterFirst ? 0x1004 : 0x1006, 4), Patch());
        ASSERT_EQ(RemoveAllBreakpoints(), 0);
        EXPECT_EQ(TargetBytes(0x1000, 16), Original());
    }
}

TEST_F(Breakpoints, TheTableKeepsItsLastEntryForTheTemporaryBreakpoint) {
    for (int i = 0; i < MaxUserBreakpoints; ++i)
        ASSERT_EQ(AddBreakpoint(0x4000 + 4 * i), 0) << i;
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(AddBreakpoint(0x5000), -1);
    EXPECT_EQ(Terminal(), "*ERROR: Breakpoint at 005000 not set: 255 breakpoints are set already\r\n");
    EXPECT_EQ(TargetBytes(0x5000, 4), QByteArray(4, char(0xCC)));
    ASSERT_EQ(AddTemporaryBreakpoint(0x5000), 0);
    EXPECT_EQ(BreakpointCount(), MaxBreakpoints);
    EXPECT_EQ(TemporaryBreakpoint(), 0x5000);
    DropTemporaryBreakpoint();
    EXPECT_EQ(TargetBytes(0x5000, 4), QByteArray(4, char(0xCC)));
    EXPECT_EQ(BreakpointCount(), MaxUserBreakpoints);
    ASSERT_EQ(RemoveAllBreakpoints(), 0);
    EXPECT_EQ(TargetBytes(0x4000, 4 * MaxUserBreakpoints), QByteArray(4 * MaxUserBreakpoints, char(0xCC)));
}

TEST_F(Breakpoints, APatchThatCannotBeWrittenIsReportedAndRolledBack) {
    struct Case {
        const char *name;
        int32_t address;
        int wrongChecksum;   // of the board's checksum answers
        bool silent;
        QString error;
    };
    const Case cases[] = {
        {"inside the monitor", 0x00F610, 0, false, "*ERROR: Breakpoint at 00F610 could not be set\r\n"},
        {"a checksum that does not match", 0x1004, 1, false, "*ERROR: Breakpoint at 001004 could not be set\r\n"},
        {"code that cannot be read", 0x2000, 0, true,
         "*ERROR: Breakpoint at 002000 not set: the code could not be read\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimOptions o = Board();
        o.wrongChecksum = c.wrongChecksum;
        Start(o);
        PlaceCode(0x1000, Code);
        const QByteArray before = TargetBytes(c.address, 4);
        link_->target().setSilent(c.silent);
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(AddBreakpoint(c.address), -1);
        EXPECT_EQ(Terminal(), c.error);
        EXPECT_EQ(BreakpointCount(), 0);
        EXPECT_EQ(TargetBytes(c.address, 4), before);
        EXPECT_TRUE(link_->target().protocolErrors().isEmpty()) << link_->target().protocolErrors().join("; ").toStdString();
    }
}

TEST_F(Breakpoints, FramesMoveTheCodeWhilePatchesAreSet) {
    ASSERT_EQ(AddBreakpoint(0x1004), 0);
    // A read over the breakpoint (an upload, a compare) brings the code in.
    for (int32_t a = 0x1000; a < 0x1010; ++a)
        MMemory::PutByte(a, 0);
    ASSERT_EQ(port().Cmd_Read(0x1000, 16), 0);
    EXPECT_EQ(ImageBytes(0x1000, 16), Original());
    ASSERT_EQ(port().Cmd_ReadWord(0x1006), 0);
    EXPECT_EQ(ImageBytes(0x1006, 2), Original().mid(6, 2));

    // A download over it changes the code and keeps the patch on the target.
    const QByteArray changed = QByteArray::fromHex("e6f17856f034f045bb020dfcf034cb00");
    PlaceCode(0x1000, changed.toHex());
    link_->target().write(0x1000, Original());
    ASSERT_EQ(port().Cmd_Write(0x1000, 16), 0);
    EXPECT_EQ(TargetBytes(0x1004, 4), Patch());
    EXPECT_EQ(TargetBytes(0x1000, 4), changed.left(4));
    EXPECT_EQ(TargetBytes(0x1008, 8), changed.mid(8));
    // Lifted, the patch leaves the code that was downloaded under it.
    ASSERT_EQ(RemoveBreakpoint(0x1004), 0);
    EXPECT_EQ(TargetBytes(0x1000, 16), changed);
    EXPECT_EQ(ImageBytes(0x1000, 16), changed);
}

TEST_F(Breakpoints, CodeEditedInTheImageSurvivesLiftingThePatch) {
    ASSERT_EQ(AddBreakpoint(0x1000), 0);
    MMemory::PutByte(0x1002, 0x99);
    MMemory::SetInSync(0x1002, false);
    ASSERT_EQ(RemoveBreakpoint(0x1000), 0);
    // The target gets back what it held; the edit waits for a download.
    EXPECT_EQ(TargetBytes(0x1000, 4), Original().left(4));
    EXPECT_EQ(MMemory::GetByte(0x1002), 0x99);
    EXPECT_FALSE(MMemory::IsInSync(0x1002));
    EXPECT_TRUE(MMemory::IsInSync(0x1003));
}

} // namespace
