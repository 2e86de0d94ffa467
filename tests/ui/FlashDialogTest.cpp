// The Flash/OTP dialog without a window: the units that offer an operation
// and the controls each operation shows, the section lines, the operation
// over the selected lines and the status words with their tool tip against
// the simulated flash, and a dialog with no unit for the operation.
#include "core/MMemUnits.h"
#include "core/TerminalLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/FlashFixture.h"
#include "ui/FFlash.h"

using namespace testing_support;
using MPreferences::MemUnits;

namespace {

// Registers simulated flash units, picks an operation with setfeature and then checks the dialog's
// fields and the lines it writes to the terminal. Units have to be added and adjusted before
// setfeature, because that call fills the unit list and the section lines from them. The tests
// then act as the user by calling the click handlers, where BOk_Click takes the selection as one
// flag per section line. The dialog is a single instance shared by all these tests, so each one
// calls setfeature before it relies on any field.
class FlashDialog : public FlashTest {
protected:
    FFlash &form = FFlash::instance();
};

struct PresentationCase {
    const char *name;
    const char *feature;
    const char *caption;
    bool sections, password;
    QStringList units;
};

class FlashPresentation : public FlashDialog, public testing::WithParamInterface<PresentationCase> {};

// FIRST offers all six operations and SECOND only ERASE in the exact spelling, so the ERASE row is
// the one that lists both units. The caption, the section list and the password box depend on the
// operation alone.
TEST_P(FlashPresentation, ListsTheUnitsThatOfferTheOperationExactly) {
    const PresentationCase &c = GetParam();
    FlashUnitShape a;
    a.name = "FIRST";
    a.features = {"ERASE", "LOCK", "UNLOCK", "PROTECT", "UNPROTECT", "STATUS"};
    AddFlash(a);
    FlashUnitShape b;
    b.name = "SECOND";
    b.features = {"ERASE", "protect"};
    b.entry = 0x00D000;
    b.base = 0x020000;
    AddFlash(b);
    form.setfeature(c.feature);
    EXPECT_EQ(form.Caption, c.caption);
    EXPECT_EQ(form.DMemUnit, c.units);
    EXPECT_EQ(form.DMemUnitIndex, 0);
    EXPECT_EQ(form.ISectionsVisible, c.sections);
    EXPECT_EQ(form.TPasswordVisible, c.password);
    // Unit is the index into MemUnits, DMemUnitIndex the place in the filtered list; both are 0
    // here because FIRST heads both.
    EXPECT_EQ(form.Unit, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashPresentation,
    testing::Values(PresentationCase{"erase", "ERASE", "Erase Sector", true, false, {"FIRST", "SECOND"}},
                    PresentationCase{"lock", "LOCK", "Lock Flash - Enable Write Protection", true, true, {"FIRST"}},
                    PresentationCase{"unlock", "UNLOCK", "Unlock - Disable Write Protection", true, true, {"FIRST"}},
                    // "protect" in lower case is no PROTECT.
                    PresentationCase{"protect", "PROTECT", "Protect Flash", false, true, {"FIRST"}},
                    PresentationCase{"unprotect", "UNPROTECT", "Unprotect Flash", false, true, {"FIRST"}},
                    PresentationCase{"status", "STATUS", "Read Status", true, false, {"FIRST"}}),
    CaseName{});

TEST_F(FlashDialog, SectionLinesShowEachRegionWhereItSitsAndPickingAUnitListsItsOwn) {
    FlashUnitShape a;
    a.name = "TWIN";
    AddFlash(a);
    FlashUnitShape b = a;   // the same name: the entry's own unit counts
    b.base = 0x040000;
    b.sectors = 2;
    b.entry = 0x00D000;
    AddFlash(b);
    // Regions are changed after AddFlash has filled the unit and before setfeature builds the
    // lines from it.
    MPreferences::MemSection &s = MemUnits[0].Sections[0];
    // With a count of 2 the second region joins the line of section 0. It is shown at its mapped
    // address: C00000 plus size 8000 ends at C07FFF, while 030000 does not appear. The first
    // region keeps its plain address, 010000 to 010FFF.
    s.RegionCount = 2;
    s.Regions[1] = {0x030000, 0x8000, true, 0xC00000, "SYSCON", 1, true};
    form.setfeature("ERASE");
    ASSERT_EQ(form.ISections.size(), 4);
    EXPECT_EQ(form.ISections[0], "Section 0: 010000 - 010FFF,C00000 - C07FFF");
    EXPECT_EQ(form.ISections[2], "Section 2: 012000 - 012FFF");
    // Both units are named TWIN, so a lookup by name would find the first one again. The sections
    // at 040000 show that the list position led to unit 1.
    form.DMemUnit_Click(1);
    EXPECT_EQ(form.Unit, 1);
    EXPECT_EQ(form.ISections, (QStringList{"Section 0: 040000 - 040FFF", "Section 1: 041000 - 041FFF"}));
}

TEST_F(FlashDialog, OkErasesTheSelectedSectorsInOrderAndNothingWithoutASelection) {
    AddFlash();
    form.setfeature("ERASE");
    // With no flag set nothing is erased, yet the dialog still closes.
    form.BOk_Click({false, false, false, false});
    EXPECT_TRUE(LinesStartingWith("*Erase: Sector").isEmpty());
    EXPECT_FALSE(form.Visible);
    form.setfeature("ERASE");
    // Flags 1 and 3 are set, so exactly those sectors are reported, lower number first.
    form.BOk_Click({false, true, false, true});
    EXPECT_EQ(LinesStartingWith("*Erase: Sector"), (QStringList{"*Erase: Sector 1 in IFLASH successfully erased",
                                                        "*Erase: Sector 3 in IFLASH successfully erased"}));
}

TEST_F(FlashDialog, PasswordOperationsTakeThePasswordAsTypedAndCloseWithoutIt) {
    FlashUnitShape shape;
    shape.features = {"PROTECT", "LOCK"};
    AddFlash(shape);
    form.setfeature("PROTECT");
    // An empty password does not stop the operation. PROTECT also has no section list, hence the
    // empty selection passed to OK.
    form.TPassword = "";
    form.BOk_Click({});
    EXPECT_EQ(LinesStartingWith("*Protect: IFLASH"), QStringList{"*Protect: IFLASH successfully protected"});
    form.setfeature("LOCK");
    form.TPassword = "Secret";
    form.BOk_Click({true, false, false, false});
    EXPECT_EQ(LinesStartingWith("*Lock: IFLASH").size(), 1);
    // The password is emptied after OK as well as after Cancel, so it cannot carry over into the
    // next operation.
    EXPECT_EQ(form.TPassword, "");
    form.TPassword = "typed";
    form.BCancel_Click();
    EXPECT_EQ(form.TPassword, "");
}

TEST_F(FlashDialog, StatusReadsEveryWordAtOpeningAndTheToolTipShowsItsFields) {
    FlashUnitShape shape;
    shape.features = {"STATUS"};
    shape.statusWords = {{"FSR0", 0x8200}, {"FSR1", 0x0001}, {"FSR2", 0xFFFF}};
    AddFlash(shape);
    MPreferences::MemStatusEntry &w = MemUnits[0].StatusWords[0];
    // The index is the field's lowest bit and the number its width. For 8200, bit 15 gives BUSY=1,
    // and 8200 shifted right by 8 is 82, whose low two bits give ERR=2.
    w.Bits[15] = {"BUSY", 1};
    w.Bits[8] = {"ERR", 2};
    w.Bits[4] = {"UNUSED", 0};   // width 0: no field
    form.setfeature("STATUS");
    // The words are read by setfeature itself, before any click.
    EXPECT_EQ(LinesStartingWith("*Status: Statusword").size(), 3);
    EXPECT_EQ(form.ISections, (QStringList{"Statusword 0: FSR0=8200", "Statusword 1: FSR1=0001",
                                           "Statusword 2: FSR2=FFFF"}));
    form.ISections_Click(0);
    EXPECT_EQ(form.ISectionsToolTip, "BUSY=1 ERR=2 ");
    form.BOk_Click({true, false, false});   // reads nothing more
    EXPECT_EQ(LinesStartingWith("*Status: Statusword").size(), 3);
}

TEST_F(FlashDialog, WithNoUnitForTheOperationTheListIsEmptyAndNothingRuns) {
    AddFlash();   // ERASE and PROGRAM only
    // ERASE fills the section list first, so the later checks prove that switching to LOCK empties
    // it instead of leaving old lines behind.
    form.setfeature("ERASE");
    ASSERT_FALSE(form.ISections.isEmpty());
    form.setfeature("LOCK");
    EXPECT_TRUE(form.DMemUnit.isEmpty());
    EXPECT_TRUE(form.ISections.isEmpty());
    EXPECT_FALSE(form.CanRun());
    // A set flag without any section behind it must neither start the operation nor report an
    // error.
    form.BOk_Click({true});
    EXPECT_TRUE(LinesStartingWith("*Lock").isEmpty());
    EXPECT_TRUE(LinesStartingWith("*ERROR").isEmpty());
}

} // namespace
