// The listing of an SFR set in the terminal: the title line, one line per
// member with the word read from the simulated target while connected (the
// image's word otherwise), members the table lacks skipped, a set that does
// not exist refused.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "ui/MListings.h"

using namespace testing_support;

namespace {

class SfrListing : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // The table is emptied so that only the two SFRs below can be found by name.
        MPreferences::SfrCount = 0;
        AddSfr("BUSCON0", 0xFF0C);
        AddSfr("A_REGISTER_WITH_A_LONG_NAME", 0xFF12);
        MPreferences::RefreshSfr = 0;
        OneKernel({"READWORD"});
        MSfr::SetSfrSetTitle(2, QStringLiteral("BUS"));
        // The members join the set in the reverse of their table order, so the expected listing
        // shows that it follows the set.
        MSfr::AddSfrToSet(2, Sfr("A_REGISTER_WITH_A_LONG_NAME"));
        MSfr::AddSfrToSet(2, Sfr("BUSCON0"));
    }
    static int16_t Sfr(const char *name) { return MPreferences::GetSfrIndex(QString::fromLatin1(name)); }
};

TEST_F(SfrListing, ConnectedTheWordsAreReadFromTheTarget) {
    sim::SimOptions o = Running();
    o.words = {{0xFF0C, 0x04C0}, {0xFF12, 0x1234}};
    SimLink &l = Start(o);
    MRunState::SetTargetState(MRunState::Connected);
    // Drops the frames exchanged while connecting, so that the count below covers the listing
    // alone.
    l.target().clearFrames();
    ASSERT_EQ(MCommands::ShowSfrSet(2), 0);
    // The name column is 20 wide: a long name is cut to 19 characters so that a blank remains
    // before the address, and a short one is padded.
    EXPECT_EQ(Terminal(), "Selected Set: 'BUS'\r\n"
                          "A_REGISTER_WITH_A_L 00FF12 1234\r\n"
                          "BUSCON0             00FF0C 04C0\r\n");
    EXPECT_EQ(l.target().frames().size(), 4u);   // each member read twice
}

TEST_F(SfrListing, DisconnectedTheImageIsListedAndNothingIsSent) {
    SimLink &l = Start(Running());
    // The image holds the low byte first, so CD at 0xFF0C and AB at 0xFF0D are listed as ABCD.
    MMemory::PutByte(0xFF0C, 0xCD);
    MMemory::PutByte(0xFF0D, 0xAB);
    l.target().clearFrames();
    ASSERT_EQ(MCommands::ShowSfrSet(2), 0);
    EXPECT_TRUE(Terminal().endsWith("BUSCON0             00FF0C ABCD\r\n")) << Terminal().toStdString();
    // A running link is not enough: unless the state is Connected, the listing sends no frame.
    EXPECT_TRUE(l.target().frames().empty());
}

TEST_F(SfrListing, AFailedReadIsReportedOnceAndTheImageWordListed) {
    SimLink &l = Start(Running());
    // A silent target does not answer, so every read fails although the state says Connected.
    l.target().setSilent(true);
    MRunState::SetTargetState(MRunState::Connected);
    // With a single member left, one error line is all that may appear. It stands between the
    // title and the row, which then shows the image's bytes 11 22 as 2211.
    MSfr::RemoveSfrFromSet(2, Sfr("A_REGISTER_WITH_A_LONG_NAME"));
    MMemory::PutByte(0xFF0C, 0x11);
    MMemory::PutByte(0xFF0D, 0x22);
    ASSERT_EQ(MCommands::ShowSfrSet(2), 0);
    EXPECT_EQ(Terminal(), "Selected Set: 'BUS'\r\n"
                          "*ERROR: SFR BUSCON0 could not be read\r\n"
                          "BUSCON0             00FF0C 2211\r\n");
}

TEST_F(SfrListing, ASetThatDoesNotExistListsNothing) {
    // One value below zero and one too high. Both return -2 before the title is written, so the
    // terminal stays empty.
    for (int16_t set : {int16_t(-1), int16_t(8)})
        EXPECT_EQ(MCommands::ShowSfrSet(set), -2);
    EXPECT_EQ(Terminal(), "");
}

} // namespace
