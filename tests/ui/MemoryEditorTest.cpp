// The memory-unit editor and its section, activation and feature dialogs
// without a window: the working copy that only OK writes back, the blank,
// burst-size and driver-path checks, the section lines and removal, the
// limits of a unit's lists and the dialogs' own checks.
#include "core/MMemUnits.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TestSupport.h"
#include "ui/FConfigure.h"
#include "ui/FMemory.h"

using namespace MPreferences;

namespace {

// Every test starts from one unit read from a small definition file that SetUp writes. GetMemUnit
// copies it from MemUnits into editor.EditUnit, the _LostFocus calls take the box texts into that
// copy, and BOk_Click stores the copy in MemUnits. The section, activation and feature dialogs add
// to the same EditUnit, which is the state they share with the editor. The tests play the user's
// part, so a box is set first and its _LostFocus called after it. The forms are singletons, and
// what is typed into one can outlast a test.
class MemoryEditor : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // Leaves SYSCON as the only known register, so that a name such as NOSUCH is sure to be
        // refused.
        SfrCount = 0;
        testing_support::AddSfr("SYSCON", 0xFF12);
        // Section 0 has two regions of 0x4000 bytes, the second of them mapped, and section 1 has
        // one. That makes three section lines for two sections, which the removal test depends on.
        WriteFile("MEMDEF/T.MEM", "[FLASHA]\nTYPE=IFLASH\nBLANK=0xFF\nBURSTSIZE=0x0080\n"
                                  "SECTION(0).STARTADDRESS(0)=0x000000\nSECTION(0).LENGTH(0)=0x004000\n"
                                  "SECTION(0).STARTADDRESS(1)=0x010000\nSECTION(0).LENGTH(1)=0x004000\n"
                                  "SECTION(0).MAPADDRESS(1)=0xC10000\n"
                                  "SECTION(1).STARTADDRESS(0)=0x004000\nSECTION(1).LENGTH(0)=0x004000\n"
                                  "DRIVER.PATH=DRV\\FLASH.HEX\nDRIVER.FEATURES=ERASE,STATUS\n"
                                  "ACTIVATEREGISTER(0)=SYSCON\nACTIVATEMASK(0)=0x0400\n");
        // Just an end record of the Intel HEX format. The path checks need the files to exist, not
        // to hold a driver.
        WriteFile("DRV/FLASH.HEX", ":00000001FF\n");
        WriteFile("DRV/OTHER.HEX", ":00000001FF\n");
        ReadMemDefinitions("MEMDEF\\T.MEM");
        // A fatal failure in SetUp keeps the test body from running; without a unit at index 0
        // there would be nothing to edit.
        ASSERT_EQ(MemUnitCount, 1);
        // Sets the feature list and its choice up anew, since the dialog object is shared by all
        // tests.
        FMemoryFeature::instance().initialize();
        editor.initialize();
        editor.GetMemUnit(0);
    }
    FMemory &editor = FMemory::instance();
};

TEST_F(MemoryEditor, ShowsTheUnitsFieldsAndLines) {
    EXPECT_EQ(editor.TName, "FLASHA");
    EXPECT_EQ(editor.DType[editor.DTypeIndex], "IFLASH");
    EXPECT_EQ(editor.TBlank, "FF");
    EXPECT_EQ(editor.TBurstsize, "0080");
    EXPECT_EQ(editor.TDriverPath, "DRV\\FLASH.HEX");
    EXPECT_EQ(editor.DDriverMode[editor.DDriverModeIndex], "Tamrik");
    // The mapping of a region does not show here.
    EXPECT_EQ(editor.ISections, (QStringList{"Section 0:000000 - 003FFF", "             010000 - 013FFF",
                                             "Section 1:004000 - 007FFF"}));
    EXPECT_EQ(editor.IActivate, QStringList{"SYSCON=0x0400"});
    EXPECT_EQ(editor.IFeatures, (QStringList{"ERASE", "STATUS"}));
}

TEST_F(MemoryEditor, CancelDropsEveryChangeAlsoThoseOfTheSmallDialogs) {
    // A full copy, taken before any edit, so the comparison after Cancel covers every field that
    // MemUnit's == compares.
    const MemUnit before = MemUnits[0];
    editor.TName = "RENAMED";
    editor.TName_LostFocus();
    FMemoryRegions &regions = FMemoryRegions::instance();
    regions.Text[FMemoryRegions::StartAddress] = "4000";
    regions.Text[FMemoryRegions::Length] = "1000";
    // Emptied explicitly because this dialog keeps its texts, and an address left by another test
    // would turn the region into a mapped one.
    regions.Text[FMemoryRegions::MapStartAddress] = "";
    ASSERT_TRUE(regions.BOk_Click());
    FMemoryActivate::instance().TActivateRegister = "FF0C";
    FMemoryActivate::instance().TActivateMask = "1";
    FMemoryActivate::instance().BOk_Click();
    FMemoryFeature::instance().DFeatureIndex = 3;   // LOCK
    FMemoryFeature::instance().BOk_Click();
    // The unit has sections 0 and 1, so the new one is number 2. It may cover the same addresses
    // as section 1; overlap is not refused.
    EXPECT_EQ(editor.ISections.last(), "Section 2:004000 - 004FFF");
    EXPECT_EQ(editor.IActivate.last(), "FF0C=0x0001");
    EXPECT_EQ(editor.IFeatures.last(), "LOCK");
    editor.BCancel_Click();
    EXPECT_EQ(MemUnits[0], before);

    // A unit added and cancelled does not join the list.
    ASSERT_TRUE(FConfigure::instance().BMemoryAdd_Click());
    editor.BCancel_Click();
    EXPECT_EQ(MemUnitCount, 1);
}

TEST_F(MemoryEditor, OkWritesTheCopyBackAndANewUnitJoinsTheList) {
    editor.TName = "BOOT";
    editor.TName_LostFocus();
    editor.DTypeIndex = int(editor.DType.indexOf("OTP"));
    editor.DType_LostFocus();
    editor.DDriverModeIndex = 1;
    editor.DDriverMode_LostFocus();
    editor.BOk_Click();
    EXPECT_EQ(MemUnits[0].Name, "BOOT");
    EXPECT_EQ(MemUnits[0].Type, "OTP");
    EXPECT_EQ(MemUnits[0].DriverMode, DriverModePravok);
    // OK also renews the configuration window's list. Its line shows the name padded to 14
    // characters and the first region only, although the unit has three.
    EXPECT_EQ(FConfigure::instance().IMemoryList.first(), "BOOT          :000000-003FFF");

    ASSERT_TRUE(FConfigure::instance().BMemoryAdd_Click());
    // The index one past the last unit, where OK will store the new one.
    EXPECT_EQ(editor.EditIndex, 1);
    EXPECT_EQ(editor.DType[editor.DTypeIndex], "RAM");
    EXPECT_EQ(editor.TBurstsize, "0001");
    EXPECT_TRUE(editor.ISections.isEmpty());
    editor.DDriverModeIndex = 0;
    editor.DDriverMode_LostFocus();
    editor.BOk_Click();
    EXPECT_EQ(MemUnitCount, 2);
    // No box was filled in for the buffer address; a new unit in this mode gets it without the
    // user's doing.
    EXPECT_EQ(MemUnits[1].DriverBufferAddress, 0xFC80);
    EXPECT_EQ(MemUnits[1].DriverMode, DriverModeTamrik);
}

TEST_F(MemoryEditor, BlankAndBurstSizeBoxesRefuseWhatDoesNotFit) {
    struct Case {
        bool blank;
        const char *typed;
        bool taken;
        const char *box;
    };
    // A refused text brings back the unit's value, not the last text taken: after the empty box
    // was accepted, "100" restores FF, and after FFFF, "10000" restores 0080. The change calls
    // therefore leave EditUnit alone; only leaving the box stores a value.
    for (const Case c : {Case{true, "FF", true, "FF"}, Case{true, "", true, ""}, Case{true, "100", false, "FF"},
                         Case{true, "G", false, "FF"}, Case{false, "FFFF", true, "FFFF"},
                         Case{false, "10000", false, "0080"}, Case{false, "x1", false, "0080"}}) {
        dialogs.shown.clear();
        const bool taken = c.blank ? editor.TBlank_Change(c.typed) : editor.TBurstsize_Change(c.typed);
        EXPECT_EQ(taken, c.taken) << c.typed;
        EXPECT_EQ(c.blank ? editor.TBlank : editor.TBurstsize, c.box) << c.typed;
        const char *message = c.blank ? "No 2 digit hexadezimal value !" : "No hexadezimal value !";
        EXPECT_EQ(dialogs.shown, c.taken ? QStringList{} : QStringList{message}) << c.typed;
    }
    editor.TBlank = "A5";
    editor.TBlank_LostFocus();
    // An empty burst-size box is stored as 0.
    editor.TBurstsize = "";
    editor.TBurstsize_LostFocus();
    EXPECT_EQ(editor.EditUnit.Blank, 0xA5);
    EXPECT_EQ(editor.EditUnit.BurstSize, 0);
}

TEST_F(MemoryEditor, DriverPathIsTakenOnlyWhenTheFileExists) {
    // An empty path is refused like a missing file. The text is selected for retyping and the unit
    // keeps its former path.
    for (const char *missing : {"", "DRV\\NONE.HEX"}) {
        dialogs.shown.clear();
        editor.TDriverPath = missing;
        EXPECT_FALSE(editor.TDriverPath_LostFocus());
        EXPECT_EQ(dialogs.shown, QStringList{"File does not exist !"});
        EXPECT_TRUE(editor.DriverPathSelected);
        EXPECT_EQ(editor.EditUnit.DriverPath, "DRV\\FLASH.HEX");
    }
    // The file on disk is DRV/OTHER.HEX: the lookup ignores case and accepts a backslash, and the
    // path is stored exactly as typed.
    editor.TDriverPath = "drv\\other.hex";
    EXPECT_TRUE(editor.TDriverPath_LostFocus());
    EXPECT_EQ(editor.EditUnit.DriverPath, "drv\\other.hex");
}

TEST_F(MemoryEditor, TheBrowsedDriverIsStoredAtOnceAndCancelKeepsThePath) {
    // The answers are used up in order: the first file dialog is cancelled, the second returns a
    // full path.
    files.answers = {std::nullopt, ProgramDir() + "/DRV/OTHER.HEX"};
    editor.BBrowseDriver_Click();
    EXPECT_EQ(editor.EditUnit.DriverPath, "DRV\\FLASH.HEX");
    editor.BBrowseDriver_Click();
    ASSERT_EQ(files.asked.size(), 2);
    EXPECT_EQ(files.asked[1].caption, "Search Driver");
    EXPECT_EQ(editor.TDriverPath, ProgramDir() + "/DRV/OTHER.HEX");
    EXPECT_EQ(editor.EditUnit.DriverPath, ProgramDir() + "/DRV/OTHER.HEX");
    // OK follows without TDriverPath_LostFocus, so the browse button must have stored the path
    // itself.
    editor.BOk_Click();
    EXPECT_EQ(MemUnits[0].DriverPath, ProgramDir() + "/DRV/OTHER.HEX");
}

TEST_F(MemoryEditor, ALoadedDriverCountsOnlyWhileTheUnitNamesItInTheSameMode) {
    struct Case {
        const char *path;
        int mode;
        bool stillLoaded;
    };
    for (const Case c : {Case{"DRV\\FLASH.HEX", 0, true}, Case{"DRV\\OTHER.HEX", 0, false},
                         Case{"DRV\\FLASH.HEX", 1, false}}) {
        // Each case ends with OK, which overwrites the unit, so path, mode and loaded mark are set
        // again. This has to come before GetMemUnit, which takes its copy from here.
        MemUnits[0].DriverPath = "DRV\\FLASH.HEX";
        MemUnits[0].DriverMode = DriverModeTamrik;
        MemUnits[0].DriverLoaded = true;
        MemUnits[0].DriverEntryAddress = 0x8000;
        editor.GetMemUnit(0);
        editor.TDriverPath = c.path;
        editor.TDriverPath_LostFocus();
        editor.DDriverModeIndex = c.mode;
        editor.DDriverMode_LostFocus();
        editor.BOk_Click();
        // A change of path or of mode is enough to drop the mark. The entry address stays either
        // way, so it says nothing about whether a driver is loaded.
        EXPECT_EQ(MemUnits[0].DriverLoaded, c.stillLoaded) << c.path << c.mode;
        EXPECT_EQ(MemUnits[0].DriverEntryAddress, 0x8000);
    }
}

TEST_F(MemoryEditor, RemoveTakesTheSelectedLinesSectionActivationOrFeature) {
    editor.ISectionsIndex = 1;   // the continuation line of section 0
    editor.BRemoveSection_Click();
    // The whole section goes with both its regions, whichever of its lines was selected, and the
    // former section 1 moves up to number 0.
    EXPECT_EQ(editor.ISections, QStringList{"Section 0:004000 - 007FFF"});
    editor.ISectionsIndex = 0;
    editor.BRemoveSection_Click();
    EXPECT_TRUE(editor.ISections.isEmpty());
    EXPECT_EQ(editor.EditUnit.SectionCount, 0);
    editor.BRemoveSection_Click();   // nothing selected: nothing

    editor.IFeaturesIndex = 0;
    editor.BRemoveFeature_Click();
    EXPECT_EQ(editor.IFeatures, QStringList{"STATUS"});
    editor.IActivateIndex = 0;
    editor.BRemove_Click();
    EXPECT_EQ(editor.EditUnit.ActivateCount, 0);
    EXPECT_TRUE(editor.IActivate.isEmpty());
}

TEST_F(MemoryEditor, ListsAtTheirLimitRefuseAnotherEntryWithAMessage) {
    // Pointers to members let one loop run the same check on three different counters and buttons.
    struct Case {
        int16_t MemUnit::*count;
        int limit;
        bool (FMemory::*click)() const;
        const char *message;
    };
    for (const Case c : {Case{&MemUnit::SectionCount, MaxSections, &FMemory::BAddSection_Click,
                              "A memory unit holds at most 129 sections !"},
                         Case{&MemUnit::ActivateCount, MaxActivations, &FMemory::BAddActivate_Click,
                              "A memory unit holds at most 6 activation registers !"},
                         Case{&MemUnit::FeatureCount, MaxDriverFeatures, &FMemory::BAddFeature_Click,
                              "A memory unit holds at most 21 driver features !"}}) {
        editor.GetMemUnit(0);
        // Only the counter is changed, no entries are filled in. At limit - 1 the button still
        // agrees, at the limit it refuses; with 129 sections allowed, those are 128 and 129.
        // GetMemUnit undoes the false count for the next case.
        editor.EditUnit.*c.count = int16_t(c.limit - 1);
        dialogs.shown.clear();
        EXPECT_TRUE((editor.*c.click)());
        editor.EditUnit.*c.count = int16_t(c.limit);
        EXPECT_FALSE((editor.*c.click)());
        EXPECT_EQ(dialogs.shown, QStringList{c.message});
    }
    // The add methods check the limit themselves too, so a dialog's OK cannot write past the end
    // even when the button's check was not asked.
    editor.EditUnit.SectionCount = MaxSections;
    EXPECT_FALSE(editor.AddRegion(0, 1, false, 0, QString(), 0));
    editor.EditUnit.ActivateCount = MaxActivations;
    EXPECT_FALSE(editor.AddActivate("SYSCON", 1));
    EXPECT_EQ(editor.EditUnit.ActivateCount, MaxActivations);
}

TEST_F(MemoryEditor, AFeatureIsInTheListOnceAndOkWithoutAChoiceAddsNothing) {
    FMemoryFeature &feature = FMemoryFeature::instance();
    EXPECT_EQ(feature.DFeature,
              (QStringList{"ERASE", "PROGRAM", "STATUS", "LOCK", "UNLOCK", "PROTECT", "UNPROTECT", "ERASEWL"}));
    // ERASE is already in the unit and -1 means no choice, so neither click changes the list.
    feature.DFeatureIndex = 0;
    feature.BOk_Click();
    feature.DFeatureIndex = -1;
    feature.BOk_Click();
    EXPECT_EQ(editor.IFeatures, (QStringList{"ERASE", "STATUS"}));
}

TEST_F(MemoryEditor, SectionDialogChecksItsBoxesAndAddsWithOrWithoutMapping) {
    FMemoryRegions &d = FMemoryRegions::instance();
    struct Case {
        FMemoryRegions::Box box;
        const char *text;
        bool taken;
    };
    // A refused box is emptied, an accepted one stays as typed. The register box takes a hex
    // number or a known name in any case, while the mask's seven digits are too many.
    for (const Case c : {Case{FMemoryRegions::StartAddress, "4000", true}, Case{FMemoryRegions::Length, "12G", false},
                         Case{FMemoryRegions::MapMask, "1234567", false}, Case{FMemoryRegions::MapRegister, "syscon", true},
                         Case{FMemoryRegions::MapRegister, "FF0C", true}, Case{FMemoryRegions::MapRegister, "NOSUCH", false}}) {
        dialogs.shown.clear();
        d.Text[c.box] = c.text;
        EXPECT_EQ(d.Box_LostFocus(c.box), c.taken) << c.text;
        EXPECT_EQ(d.Text[c.box], c.taken ? QString(c.text) : QString()) << c.text;
        EXPECT_EQ(dialogs.shown, c.taken ? QStringList{} : QStringList{"No hexadezimal Number"}) << c.text;
    }
    dialogs.shown.clear();
    // The start address still holds 4000 from the first case, so the length is the only thing
    // missing here.
    d.Text[FMemoryRegions::Length] = "";
    EXPECT_FALSE(d.BOk_Click());
    EXPECT_EQ(dialogs.shown, QStringList{"Please insert at least start address and length"});

    d.Text[FMemoryRegions::Length] = "100";
    // The map start address alone makes the region a mapped one; an empty register and mask are
    // stored as an empty name and 0.
    d.Text[FMemoryRegions::MapStartAddress] = "C04000";
    d.Text[FMemoryRegions::MapRegister] = "";
    d.Text[FMemoryRegions::MapMask] = "";
    ASSERT_TRUE(d.BOk_Click());
    const MemRegion &g = editor.EditUnit.Sections[2].Regions[0];
    EXPECT_EQ(g, (MemRegion{0x4000, 0x100, true, 0xC04000, QString(), 0, false}));
    EXPECT_EQ(editor.EditUnit.Sections[2].RegionCount, 1);
    // The dialog keeps what was typed for its next opening.
    EXPECT_EQ(d.Text[FMemoryRegions::StartAddress], "4000");
}

TEST_F(MemoryEditor, ActivationDialogChecksMaskAsTypedAndRegisterOnLeaving) {
    FMemoryActivate &d = FMemoryActivate::instance();
    // The mask is checked at every change, so the wrong text never stays in the box. A register
    // name can only be judged when complete, hence the check on leaving.
    EXPECT_FALSE(d.TActivateMask_Change("1G"));
    EXPECT_EQ(d.TActivateMask, "");
    EXPECT_TRUE(d.TActivateMask_Change("0400"));
    d.TActivateRegister = "Syscon";
    EXPECT_TRUE(d.TActivateRegister_LostFocus());
    d.TActivateRegister = "NOT A REGISTER";
    EXPECT_FALSE(d.TActivateRegister_LostFocus());
    EXPECT_EQ(d.TActivateRegister, "");
    EXPECT_EQ(dialogs.shown, (QStringList{"No hexadezimal Number", "No hexadezimal Number or valid SFR name"}));
    // The refused name emptied the box, so it is typed again. The mask 0400 is still there from
    // above, and the name is stored in the user's spelling, not the table's.
    d.TActivateRegister = "Syscon";
    d.BOk_Click();
    EXPECT_EQ(editor.IActivate.last(), "Syscon=0x0400");
}

} // namespace
