// The SFR pane, chooser and editor against the simulated target: the refresh
// reads every member of the current set, the editor's write (and the unlock
// write of ORVA types), failures that leave the image as it was, and no byte
// on the port while disconnected.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "link/MSfrAccess.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

using namespace testing_support;

namespace {

// Three registers are enough for the cases here: two at 16 bit addresses and XCTRL at 0xFFF010,
// the one that needs the unlock write on ORVA types.
class SfrAccess : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        MPreferences::SfrCount = 0;
        AddSfr("BUSCON0", 0xFF0C);
        AddSfr("SYSCON", 0xFF12);
        AddSfr("XCTRL", 0xFFF010);
        MPreferences::RefreshSfr = 0;
        // With READWORD each register read is a single frame, so frames can be counted one per
        // register.
        OneKernel({"READWORD"});
    }
    // Replaces the words of the options passed in, so a caller can choose faults but not memory
    // contents. The state is set to Connected only once the link is up.
    SimLink &Connected(sim::SimOptions o = Running()) {
        o.words = {{0xFF0C, 0x04C0}, {0xFF12, 0x1234}};
        SimLink &l = Start(o);
        MRunState::SetTargetState(MRunState::Connected);
        return l;
    }
    static int16_t Sfr(const char *name) { return MPreferences::GetSfrIndex(QString::fromLatin1(name)); }
};

TEST_F(SfrAccess, RefreshReadsEveryMemberOfTheCurrentSetIntoThePane) {
    SimLink &l = Connected();
    MSfr::AddSfrToSet(0, Sfr("SYSCON"));
    MSfr::AddSfrToSet(0, Sfr("BUSCON0"));
    MSfr::AddSfrToSet(1, Sfr("XCTRL"));
    // Drops the frames seen so far so that the count below covers the refresh alone.
    l.target().clearFrames();
    MCommands::RefreshSfrWindow();
    // The pane and the reads follow the order of adding, not the address or the table: SYSCON
    // comes first although BUSCON0 lies lower. XCTRL belongs to set 1 and is not read.
    EXPECT_EQ(MSfr::PaneLines(), (QStringList{"SYSCON                 00FF12 1234", "BUSCON0                00FF0C 04C0"}));
    ASSERT_EQ(l.target().frames().size(), 2);
    EXPECT_EQ(l.target().frames()[0].address, 0xFF12u);
    EXPECT_EQ(l.target().frames()[1].address, 0xFF0Cu);
    EXPECT_TRUE(MMemory::IsInSync(0xFF12));
    EXPECT_EQ(Terminal(), "");
}

TEST_F(SfrAccess, AFailedReadIsReportedAndLeavesTheImageAsItWas) {
    sim::SimOptions o = Running();
    o.dropToHost = 2;   // the high byte of the first read
    SimLink &l = Connected(o);
    MMemory::PutByte(0xFF12, 0x77);
    MSfr::AddSfr(Sfr("SYSCON"));
    ASSERT_NE(MCommands::ReadSfr(Sfr("SYSCON")), 0);
    EXPECT_EQ(Terminal(), "*ERROR: SFR SYSCON could not be read\r\n");
    // The low byte did arrive, yet the image keeps 0x77: a word is stored only when both of its
    // bytes have come.
    EXPECT_EQ(MMemory::GetByte(0xFF12), 0x77);
    EXPECT_FALSE(MMemory::IsInSync(0xFF12));
    EXPECT_FALSE(MMemory::IsInSync(0xFF13));
    (void)l;
}

// The unlock word goes to 0xC000AA ahead of the register, and only when both conditions hold: an
// ORVA type, in either letter case, and a register such as XCTRL. SYSCON on the same type goes out
// alone.
TEST_F(SfrAccess, WritesGoToTheTargetWithTheUnlockWordOnOrvaTypes) {
    struct Case { const char *type; const char *sfr; QList<quint32> addresses; };
    const Case cases[] = {
        {"ORVA_X1", "XCTRL", {0xC000AAu, 0xFFF010u}},
        {"orva2", "XCTRL", {0xC000AAu, 0xFFF010u}},
        {"ORVA_X1", "SYSCON", {0xFF12u}},
        {"MKARDU_BB", "XCTRL", {0xFFF010u}},
    };
    SimLink &l = Connected();
    for (const Case &c : cases) {
        MPreferences::McType = QString::fromLatin1(c.type);
        l.target().clearFrames();
        EXPECT_EQ(MCommands::WriteSfr(Sfr(c.sfr), 0xA55A), 0) << c.type << c.sfr;
        QList<quint32> sent;
        for (const sim::Frame &f : l.target().frames())
            sent << f.address;
        EXPECT_EQ(sent, c.addresses) << c.type << c.sfr;
        EXPECT_EQ(l.target().word(MPreferences::GetSfrAddress(c.sfr)), 0xA55A);
    }
    // The word the unlock writes left behind; the register value 0xA55A did not go to that
    // address.
    EXPECT_EQ(l.target().word(0xC000AA), 0x00FA);
}

TEST_F(SfrAccess, ARefusedWriteIsReportedAndTheOldValueStays) {
    sim::SimOptions o = Running();
    // The target answers nothing from the first byte on, so the write is never confirmed and
    // 0xBEEF must not get into the image.
    o.silentAfter = 0;
    Connected(o);
    MMemory::PutByte(0xFF12, 0x34);
    MMemory::PutByte(0xFF13, 0x12);
    EXPECT_NE(MCommands::WriteSfr(Sfr("SYSCON"), 0xBEEF), 0);
    EXPECT_EQ(Terminal(), "*ERROR: SFR SYSCON could not be written\r\n");
    EXPECT_EQ(MMemory::GetByte(0xFF12), 0x34);
    EXPECT_EQ(MMemory::GetByte(0xFF13), 0x12);
}

// Offline, write and read both return 0. The refresh must not bring back the target's 0x1234, so
// the pane shows the edited BEEF.
TEST_F(SfrAccess, DisconnectedNothingIsSentAndTheImageAloneChanges) {
    SimLink &l = Connected();
    MRunState::SetTargetState(MRunState::NotConnected);
    MSfr::AddSfr(Sfr("SYSCON"));
    // Starting the link may already have sent bytes, so the log is compared with its size here and
    // not with zero.
    const qsizetype before = l.sent().size();
    EXPECT_EQ(MCommands::WriteSfr(Sfr("SYSCON"), 0xBEEF), 0);
    MCommands::RefreshSfrWindow();
    EXPECT_EQ(MCommands::ReadSfr(Sfr("SYSCON")), 0);
    EXPECT_EQ(l.sent().size(), before);
    EXPECT_EQ(MSfr::PaneLines(), QStringList{"SYSCON                 00FF12 BEEF"});
    EXPECT_EQ(l.target().word(0xFF12), 0x1234);
}

} // namespace
