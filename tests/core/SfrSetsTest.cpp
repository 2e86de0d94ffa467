// The SFR sets: membership, the pane's lines and current line, switching and
// titling sets, re-finding members after the SFR table changed, register-set
// files and the set lines of the preferences file.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the SFR sets through the static calls of MSfr, against a small table of SFRs built before
// each test. A test fills sets by name with Add, runs an operation and compares two views of the
// result: Members follows the table indexes stored in a set, PaneNames reads the text lines of the
// current set. Table, sets and preferences are static state, so SetUp puts the table and the
// refresh setting back. Sets hold row numbers, so a test that replaces the table must do it before
// Add or call ResolveSfrSets afterwards.
class SfrSets : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MPreferences::SfrCount = 0;
        // In name order, as the definition reader sorts the table.
        Table({{"ADCON", 0xFFA0}, {"BUSCON0", 0xFF0C}, {"PSW", 0xFF10}, {"SYSCON", 0xFF12}, {"ZEROS", 0xFF1C}});
        // Zero means off: selecting a set then makes no refresh call to the view until a test
        // switches it on.
        MPreferences::RefreshSfr = 0;
    }
    // Overwrites the table from row 0 and lets SfrCount mark its end; rows past the count keep
    // what they held. The sets are not touched, so their indexes may point at other SFRs
    // afterwards.
    static void Table(std::initializer_list<std::pair<const char *, int32_t>> sfrs) {
        MPreferences::SfrCount = 0;
        for (const auto &[name, address] : sfrs) {
            MPreferences::SfrTable[MPreferences::SfrCount].Name = QString::fromLatin1(name);
            MPreferences::SfrTable[MPreferences::SfrCount].Address = address;
            ++MPreferences::SfrCount;
        }
    }
    // The result depends on the table in place at the call: with the rows of SetUp, PSW is row 2.
    static int16_t Sfr(const char *name) { return MPreferences::GetSfrIndex(QString::fromLatin1(name)); }
    static void Add(int set, std::initializer_list<const char *> names) {
        for (const char *n : names)
            MSfr::AddSfrToSet(set, Sfr(n));
    }
    // Goes through SfrIndex and not through the stored SfrName, so an index left over from an
    // older table shows up as a wrong name.
    static QStringList Members(int set) {
        QStringList r;
        const MSfr::SfrSet &s = MSfr::SfrSets[size_t(set)];
        for (int i = 0; i < s.Count; ++i)
            r << MPreferences::SfrTable[size_t(s.SfrIndex[size_t(i)])].Name;
        return r;
    }
    // The names at the start of the pane's lines.
    static QStringList PaneNames() {
        // The cut is at the first blank, so a name longer than the pane's name column comes back
        // shortened.
        QStringList r;
        for (const QString &l : MSfr::PaneLines())
            r << l.section(QLatin1Char(' '), 0, 0);
        return r;
    }
};

TEST_F(SfrSets, PaneLineHoldsNameAddressAndImageWord) {
    struct Case { const char *name; int32_t address; const char *line; };
    // Names shorter than, equal to and longer than the 22-character column. With a blank after the
    // name and after the address, 22 + 1 + 6 + 1 + 4 gives the 34 characters checked below.
    const Case cases[] = {
        {"ZEROS", 0xFF1C, "ZEROS                  00FF1C 1234"},
        {"EXACTLY_TWENTYTWO_CHAR", 0xF1C0, "EXACTLY_TWENTYTWO_CHAR 00F1C0 0000"},
        {"LONGER_THAN_TWENTYTWO_CHARS", 0x10F000, "LONGER_THAN_TWENTYTWO_ 10F000 0000"},
    };
    // The low byte lies at the lower address, so 34 followed by 12 reads back as the word 1234.
    MMemory::PutByte(0xFF1C, 0x34);
    MMemory::PutByte(0xFF1D, 0x12);
    for (const Case &c : cases) {
        Table({{c.name, c.address}});
        const QString line = MSfr::SfrLine(0);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.size(), 34);
    }
}

TEST_F(SfrSets, AddAppendsOnceAndOnlyTheCurrentSetsPaneShowsIt) {
    // The repeated SYSCON must neither add a second entry nor move the first one behind PSW.
    Add(0, {"SYSCON", "PSW", "SYSCON"});
    Add(3, {"ADCON"});
    EXPECT_EQ(Members(0), (QStringList{"SYSCON", "PSW"}));
    EXPECT_EQ(Members(3), QStringList{"ADCON"});
    EXPECT_EQ(PaneNames(), (QStringList{"SYSCON", "PSW"}));
    EXPECT_TRUE(MSfr::IsSfrInSet(Sfr("ADCON"), 3));
    EXPECT_FALSE(MSfr::IsSfrInSet(Sfr("ADCON"), 0));
}

TEST_F(SfrSets, A257thMemberIsRefusedWithAMessage) {
    MPreferences::SfrCount = 0;
    // Rows R000 to R256. Indexes 0 to 255 fill the set, so R256 is the first one refused.
    for (int i = 0; i < 257; ++i) {
        MPreferences::SfrTable[size_t(i)].Name = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        MPreferences::SfrTable[size_t(i)].Address = 0xF000 + 2 * i;
        ++MPreferences::SfrCount;
    }
    for (int16_t i = 0; i < 257; ++i)
        MSfr::AddSfr(i);
    EXPECT_EQ(MSfr::SfrSets[0].Count, 256);
    EXPECT_EQ(MSfr::PaneLines().size(), 256);
    // Comparing the whole output also proves that the 256 accepted SFRs printed nothing.
    EXPECT_EQ(Terminal(), "*ERROR: SFR set 0 holds 256 SFRs - R256 not added\r\n");
}

TEST_F(SfrSets, RemovingKeepsTheCurrentLineInThePane) {
    struct Case { const char *name; const char *removed; int current; QStringList left; int currentAfter; };
    const Case cases[] = {
        {"middle line, cursor below it", "PSW", 2, {"SYSCON", "ZEROS"}, 1},
        {"last line under the cursor", "ZEROS", 2, {"SYSCON", "PSW"}, 1},
        {"an SFR that is no member", "ADCON", 0, {"SYSCON", "PSW", "ZEROS"}, 0},
    };
    for (const Case &c : cases) {
        // The cases share set 0, so what the previous case left must go first.
        MSfr::InitSfrSets();
        Add(0, {"SYSCON", "PSW", "ZEROS"});
        MSfr::SetPaneCurrent(c.current);
        MSfr::RemoveSfr(Sfr(c.removed));
        EXPECT_EQ(Members(0), c.left) << c.name;
        EXPECT_EQ(PaneNames(), c.left) << c.name;
        EXPECT_EQ(MSfr::PaneCurrent(), c.currentAfter) << c.name;
    }
}

TEST_F(SfrSets, RemovingFromAnotherSetLeavesThePane) {
    Add(0, {"SYSCON", "PSW"});
    Add(2, {"PSW", "ADCON"});
    MSfr::RemoveSfrFromSet(2, Sfr("PSW"));
    EXPECT_EQ(Members(2), QStringList{"ADCON"});
    EXPECT_EQ(PaneNames(), (QStringList{"SYSCON", "PSW"}));
}

TEST_F(SfrSets, RemoveSelectedLinesTakesExactlyThoseLines) {
    Add(0, {"ADCON", "BUSCON0", "PSW", "SYSCON", "ZEROS"});
    MSfr::RemoveSfrLines({true, true, false, true, false});
    EXPECT_EQ(Members(0), (QStringList{"PSW", "ZEROS"}));
    EXPECT_EQ(PaneNames(), Members(0));
}

TEST_F(SfrSets, SwapMovesEntryAndLineTogether) {
    Add(0, {"SYSCON", "PSW", "ZEROS"});
    MSfr::SwapSfr(1, 0);
    EXPECT_EQ(Members(0), (QStringList{"PSW", "SYSCON", "ZEROS"}));
    // An entry carries an index and a name, and Members sees only the index, so the name is
    // checked separately.
    EXPECT_EQ(MSfr::SfrSets[0].SfrName[0], "PSW");
    EXPECT_EQ(PaneNames(), Members(0));
    MSfr::SwapSfr(2, 3);   // past the last line: nothing
    EXPECT_EQ(Members(0), (QStringList{"PSW", "SYSCON", "ZEROS"}));
}

TEST_F(SfrSets, SelectingASetRebuildsThePaneAndRefreshesOnlyWhenSwitchedOn) {
    Add(0, {"SYSCON"});
    Add(5, {"PSW", "ADCON"});
    MSfr::SelectSfrSet(5);
    EXPECT_EQ(MSfr::CurrentSfrSet, 5);
    EXPECT_EQ(PaneNames(), (QStringList{"PSW", "ADCON"}));
    EXPECT_FALSE(view.calls.contains("RefreshSfrWindow"));
    MPreferences::RefreshSfr = -1;
    MSfr::SelectSfrSet(0);
    EXPECT_EQ(PaneNames(), QStringList{"SYSCON"});
    EXPECT_EQ(view.calls.count("RefreshSfrWindow"), 1);
    MSfr::SelectSfrSet(0);   // already current
    EXPECT_EQ(view.calls.count("RefreshSfrWindow"), 1);
}

TEST_F(SfrSets, TheCurrentTabAsksForTheTitleAndCancelKeepsIt) {
    MSfr::SetSfrSetTitle(0, "Timers");
    // The answers are used up in order, one for each click on the tab that is already current.
    dialogs.inputAnswers = {"Ab", "Interrupts", ""};
    MSfr::ClickSfrTab(0);
    EXPECT_EQ(dialogs.shown.last(), "Please input a title for this register set: ");
    EXPECT_EQ(MSfr::SfrSets[0].Title, "Ab");
    EXPECT_EQ(MSfr::TabCaption[0], "Ab");
    MSfr::ClickSfrTab(0);
    EXPECT_EQ(MSfr::SfrSets[0].Title, "Interrupts");
    // A caption holds the first four characters of the title; a shorter title such as Ab stays
    // whole.
    EXPECT_EQ(MSfr::TabCaption[0], "Inte");
    MSfr::ClickSfrTab(0);   // cancelled
    EXPECT_EQ(MSfr::SfrSets[0].Title, "Interrupts");
    const qsizetype asked = dialogs.shown.size();
    MSfr::ClickSfrTab(4);   // another tab selects its set
    EXPECT_EQ(MSfr::CurrentSfrSet, 4);
    EXPECT_EQ(dialogs.shown.size(), asked);
}

TEST_F(SfrSets, ResolveRefindsMembersByNameAndDropsTheMissingOnes) {
    Add(0, {"BUSCON0", "PSW", "SYSCON"});
    Add(3, {"PSW", "ZEROS"});
    MSfr::SelectSfrSet(3);
    MSfr::SetPaneCurrent(1);
    // The new table lacks PSW and has others before SYSCON.
    Table({{"ADCON", 0xFFA0}, {"ADDAT", 0xFEA0}, {"BUSCON0", 0xFF0C}, {"SYSCON", 0xFF12}, {"ZEROS", 0xFF1C}});
    // Until this call the sets hold rows of the old table: set 0 has 1, 2 and 3, which now stand
    // for ADDAT, BUSCON0 and SYSCON.
    MSfr::ResolveSfrSets();
    EXPECT_EQ(Members(0), (QStringList{"BUSCON0", "SYSCON"}));
    EXPECT_EQ(Members(3), QStringList{"ZEROS"});
    EXPECT_EQ(PaneNames(), QStringList{"ZEROS"});
    EXPECT_EQ(MSfr::PaneCurrent(), 0);
}

TEST_F(SfrSets, RegisterSetFileRoundTripKeepsLongNamesWhole) {
    // The two long names agree in their first 22 characters, so a file made from the pane's
    // shortened text could not tell them apart.
    Table({{"A_VERY_LONG_REGISTER_NAME_1", 0xF000}, {"A_VERY_LONG_REGISTER_NAME_2", 0xF002}, {"SYSCON", 0xFF12}});
    // Added in another order than the table's, so the file shows that it follows the set.
    MSfr::AddSfr(1);
    MSfr::AddSfr(2);
    MSfr::AddSfr(0);
    ASSERT_TRUE(MSfr::SaveSfrSet("set.mrs"));
    EXPECT_EQ(ReadFile("set.mrs"), "DISPLAY=A_VERY_LONG_REGISTER_NAME_2\r\nDISPLAY=SYSCON\r\n"
                                   "DISPLAY=A_VERY_LONG_REGISTER_NAME_1\r\n\r\n");
    MSfr::SelectSfrSet(1);
    ASSERT_TRUE(MSfr::LoadSfrSet("set.mrs"));
    EXPECT_EQ(Members(1), Members(0));
}

TEST_F(SfrSets, AnEmptySetSavesOnlyTheEmptyLine) {
    ASSERT_TRUE(MSfr::SaveSfrSet("empty.mrs"));
    EXPECT_EQ(ReadFile("empty.mrs"), "\r\n");
}

TEST_F(SfrSets, LoadingMatchesWithoutCaseAddsOnceAndWarnsAboutUnknownNames) {
    Add(0, {"PSW"});
    // The blank after the equals sign counts as part of the name, so " ZEROS" is not found and the
    // warning shows two blanks. TITLE=x is passed over without a message.
    WriteFile("in.mrs", "display=syscon\nDISPLAY= ZEROS\nDISPLAY=NOSUCH\nTITLE=x\nDISPLAY=psw\nDisplay=BUSCON0\n");
    ASSERT_TRUE(MSfr::LoadSfrSet("in.mrs"));
    // The second load finds its known names already in the set, so the warnings repeat but the
    // members do not.
    ASSERT_TRUE(MSfr::LoadSfrSet("in.mrs"));
    EXPECT_EQ(Members(0), (QStringList{"PSW", "SYSCON", "BUSCON0"}));
    EXPECT_EQ(PaneNames(), Members(0));
    const QString once = "*WARNING: in.mrs line 2: SFR  ZEROS not found - line ignored\r\n"
                         "*WARNING: in.mrs line 3: SFR NOSUCH not found - line ignored\r\n";
    EXPECT_EQ(Terminal(), once + once);
}

TEST_F(SfrSets, LoadingAMissingFileSaysSoAndChangesNothing) {
    Add(0, {"PSW"});
    EXPECT_FALSE(MSfr::LoadSfrSet("gone.mrs"));
    EXPECT_EQ(Terminal(), "*ERROR: File gone.mrs not found\r\n");
    EXPECT_EQ(Members(0), QStringList{"PSW"});
}

TEST_F(SfrSets, PreferencesKeepTitlesAndMembersOfEverySet) {
    // A DISPLAY line without a number belongs to set 0. The lines for UNKNOWN and for set 9 must
    // leave no trace in what is written back.
    WriteFile("t.ini", "[Frontend]\nSFRSET(0)=Timers\nSFRSET(7)=Ab\nDISPLAY=SYSCON\nDISPLAY(0)=psw\n"
                       "DISPLAY(6)=ZEROS\nDISPLAY(6)=UNKNOWN\nDISPLAY(9)=PSW\n");
    MPreferences::ReadPreferences("t.ini");
    EXPECT_EQ(MSfr::SfrSets[0].Title, "Timers");
    EXPECT_EQ(MSfr::TabCaption[0], "Time");
    EXPECT_EQ(MSfr::TabCaption[7], "Ab");
    EXPECT_EQ(Members(0), (QStringList{"SYSCON", "PSW"}));
    EXPECT_EQ(Members(6), QStringList{"ZEROS"});
    EXPECT_EQ(MSfr::CurrentSfrSet, 0);
    EXPECT_EQ(PaneNames(), Members(0));

    ASSERT_TRUE(MPreferences::WritePreferences("out.ini"));
    const QByteArray written = ReadFile("out.ini");
    EXPECT_TRUE(written.contains("SFRSET(0)=Timers\r\nSFRSET(1)=\r\n"));
    // Member lines follow the last title in set order. The empty line straight after ZEROS proves
    // that UNKNOWN and the line of set 9 were dropped.
    EXPECT_TRUE(written.contains("SFRSET(7)=Ab\r\nDISPLAY(0)=SYSCON\r\nDISPLAY(0)=PSW\r\nDISPLAY(6)=ZEROS\r\n\r\n"));

    // A second read replaces every set by the file's.
    MSfr::SelectSfrSet(6);
    WriteFile("t.ini", "[Frontend]\nDISPLAY(1)=ADCON\n");
    MPreferences::ReadPreferences("t.ini");
    // Reading makes set 0 current again although set 6 was selected, and the pane is empty because
    // the file gives set 0 no members.
    EXPECT_EQ(MSfr::CurrentSfrSet, 0);
    EXPECT_TRUE(Members(0).isEmpty());
    EXPECT_EQ(Members(1), QStringList{"ADCON"});
    EXPECT_EQ(MSfr::SfrSets[0].Title, "");
    EXPECT_TRUE(PaneNames().isEmpty());
}

} // namespace
