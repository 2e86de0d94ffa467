// The SFR chooser and editor without a window: search and multi-add, the
// bit-field layout, value and bit validation, the double-click wrap, the
// merge on leaving a box, and OK against the simulated target.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "ui/MSfrDialogs.h"

using namespace testing_support;

namespace {

class SfrDialogs : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // Emptying the table first gives the four SFRs the indexes 0 to 3 in the order they are
        // added. The editor tests rely on SYSCON being number 3.
        MPreferences::SfrCount = 0;
        AddSfr("ADCON", 0xFFA0);
        AddSfr("BUSCON0", 0xFF0C);
        AddSfr("BUSCON1", 0xFF14);
        AddSfr("SYSCON", 0xFF12);
        MPreferences::RefreshSfr = 0;
        OneKernel({"READWORD"});
    }
};

TEST_F(SfrDialogs, ChooserSearchesInUpperCaseAndAddsEverySelectedSfr) {
    MSfrDialogs::SfrChooser c;
    c.get_preferences();
    EXPECT_EQ(c.List, (QStringList{"ADCON", "BUSCON0", "BUSCON1", "SYSCON"}));
    // Typed in lower case, "con" still matches, and all four names contain CON. "buscon" then
    // narrows the list to two, and "*" brings back the full one.
    c.Search = "con";
    c.TSearch_Enter();
    EXPECT_EQ(c.List.size(), 4);
    c.Search = "buscon";
    c.TSearch_Enter();
    EXPECT_EQ(c.List, (QStringList{"BUSCON0", "BUSCON1"}));
    EXPECT_EQ(c.Search, "");
    c.Search = "*";
    c.TSearch_Enter();
    EXPECT_EQ(c.List.size(), 4);

    // BUSCON0 is in the set before the chooser adds anything. Choosing it again with ADCON and
    // SYSCON must not create a duplicate, so the count is 3 and not 4.
    MSfr::AddSfr(MPreferences::GetSfrIndex("BUSCON0"));
    // OK with nothing selected reports false.
    EXPECT_FALSE(c.BOk_Click({false, false, false, false}));
    EXPECT_TRUE(c.BOk_Click({true, true, false, true}));
    const MSfr::SfrSet &s = MSfr::SfrSets[0];
    ASSERT_EQ(s.Count, 3);
    EXPECT_EQ(s.SfrName[1], "ADCON");
    EXPECT_EQ(s.SfrName[2], "SYSCON");
}

TEST_F(SfrDialogs, EditorLaysOutFieldsFromTheRight) {
    MPreferences::SfrTable[3].BitWidth[4] = 3;   // SYSCON: one field at bit 4
    MPreferences::SfrTable[3].BitName[4] = "CLK";
    // 0x50 is 0101 0000 in binary, so the three bits from bit 4 upwards read 101.
    MMemory::PutByte(0xFF12, 0x50);
    MSfrDialogs::SfrEditor e;
    e.SetSfrIndex(3);
    EXPECT_EQ(e.LSfrName, "SYSCON");
    EXPECT_EQ(e.TValue, "0050");
    const int unit = MSfrDialogs::SfrEditor::FormWidth / 20;
    // Bit 0 stands at the right edge and every higher bit one unit further left: 3 units from the
    // edge for bit 0, 18 for bit 15.
    EXPECT_EQ(e.TBitValue[0].Left, MSfrDialogs::SfrEditor::FormWidth - 3 * unit);
    EXPECT_FALSE(e.TBitValue[0].Enabled);
    EXPECT_TRUE(e.TBitValue[4].Enabled);
    EXPECT_EQ(e.TBitValue[4].Width, 3 * unit);
    EXPECT_EQ(e.TBitValue[4].Text, "101");
    EXPECT_EQ(e.TBitValue[4].ToolTip, "CLK");
    // The box of bit 4 is three units wide and covers the places of bits 5 and 6, so their own
    // boxes are hidden. Bits outside a field stay visible but cannot be edited.
    EXPECT_FALSE(e.TBitValue[5].Visible);
    EXPECT_FALSE(e.TBitValue[6].Visible);
    EXPECT_TRUE(e.TBitValue[7].Visible);
    EXPECT_FALSE(e.TBitValue[7].Enabled);
    EXPECT_EQ(e.TBitValue[15].Left, MSfrDialogs::SfrEditor::FormWidth - 18 * unit);
}

TEST_F(SfrDialogs, EditorValidatesWrapsAndMerges) {
    MPreferences::SfrTable[3].BitWidth[0] = 1;
    MPreferences::SfrTable[3].BitWidth[2] = 2;
    MPreferences::SfrTable[3].BitWidth[4] = 3;
    // 0x0C sets bits 2 and 3, so the two-bit field starts as 11 and the other two fields as zeros.
    MMemory::PutByte(0xFF12, 0x0C);
    MSfrDialogs::SfrEditor e;
    e.SetSfrIndex(3);
    EXPECT_FALSE(e.TValue_Change("12345"));
    EXPECT_EQ(dialogs.shown.last(), "No 4-digit hexadezimal number !");
    EXPECT_EQ(e.TValue, "000C");
    // An empty box is accepted and counts as 0. The value is then put back for the steps that
    // follow.
    EXPECT_TRUE(e.TValue_Change(""));
    EXPECT_EQ(e.Value, 0);
    EXPECT_TRUE(e.TValue_Change("000C"));

    // Four digits do not fit the three-bit field, and "2" is not binary. After a refusal the box
    // shows its former text.
    EXPECT_FALSE(e.TBitValue_Change(4, "1011"));
    EXPECT_EQ(dialogs.shown.last(), "No binary number or more than 3 digits !");
    EXPECT_FALSE(e.TBitValue_Change(0, "2"));
    EXPECT_EQ(e.TBitValue[0].Text, "0");

    e.TBitValue_DblClick(2);   // 11 wraps to 00
    EXPECT_EQ(e.TBitValue[2].Text, "00");
    EXPECT_EQ(e.TValue, "0000");
    e.TBitValue_LostFocus(2);   // skipped once after the double-click
    EXPECT_FALSE(e.SkipBitMerge);
    // The single bit goes from 0 to 1. Leaving the box afterwards only uses up the skip mark, so
    // the value stays 1.
    e.TBitValue_DblClick(0);
    e.TBitValue_LostFocus(0);
    EXPECT_EQ(e.Value, 1);

    // Two digits are enough for the three-bit field. Leaving the box merges 3 shifted left by 4,
    // which is 0x30, with bit 0 already set, giving 0x31, and pads the text to "011".
    ASSERT_TRUE(e.TBitValue_Change(4, "11"));
    e.TBitValue_LostFocus(4);
    EXPECT_EQ(e.TValue, "0031");
    EXPECT_EQ(e.TBitValue[4].Text, "011");
}

TEST_F(SfrDialogs, EditorOkWritesTheTargetAndCancelLeavesIt) {
    sim::SimOptions o = Running();
    o.words = {{0xFF12, 0x1234}};
    SimLink &l = Start(o);
    // Must come before SetSfrIndex, so that the editor takes its value from the target, 1234, and
    // not from the memory image.
    MRunState::SetTargetState(MRunState::Connected);
    MSfrDialogs::SfrEditor e;
    e.SetSfrIndex(3);
    EXPECT_EQ(e.TValue, "1234");
    ASSERT_TRUE(e.TValue_Change("BEEF"));
    EXPECT_EQ(l.target().word(0xFF12), 0x1234);   // nothing before OK
    e.BOk_Click();
    EXPECT_EQ(l.target().word(0xFF12), 0xBEEF);
    // OK also updates the memory image, low byte first.
    EXPECT_EQ(MMemory::GetByte(0xFF12), 0xEF);
    EXPECT_EQ(MMemory::GetByte(0xFF13), 0xBE);
}

} // namespace
