// The target configuration dialog without a window: the type change with its
// three questions, the default registers per family, the register rows and
// their value checks, the memory list with its columns and clicks, the
// clock check and OK.
#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"
#include "ui/FConfigure.h"

using platform::MsgResult;
using namespace MPreferences;

namespace {

// Three types of the three families. VTYPE has no SYSCON2, so its default
// registers close up; QTYPE's own kernel is not in the catalogue.
class Configure : public testing_support::TamrikTest {
protected:
    // The order matters: the types must be read before one is selected, the SFR sets are set up
    // once the type is selected, and the form takes over all of this last.
    void SetUp() override {
        TamrikTest::SetUp();
        // TTYPE names a unit file that is not written, which the case of the missing file needs.
        WriteFile("mctypes.dat", "[VTYPE]\nFAMILY=VELA\nREGDEF=SFRDEF\\V.SFR\nMEMDEF=MEMDEF\\V.MEM\n"
                                 "DEFAULT_KERNEL=VKERNEL\nDEFAULT_KERNEL_KLINE=VKLINE\n"
                                 "[QTYPE]\nFAMILY=QZ\nREGDEF=SFRDEF\\Q.SFR\nMEMDEF=MEMDEF\\Q.MEM\n"
                                 "DEFAULT_KERNEL=NOSUCHKERNEL\n"
                                 "[TTYPE]\nFAMILY=TESK\nREGDEF=SFRDEF\\T.SFR\nMEMDEF=MEMDEF\\NONE.MEM\n");
        WriteFile("SFRDEF/V.SFR", "SFR 0xFF12 SYSCON\nSFR 0xF1DC SYSCON1\nSFR 0xFF0C BUSCON0\n"
                                  "SFR 0xFF14 BUSCON1\nSFR 0xFF18 ADDRSEL1\nSFR 0xFFA0 ADCON\n");
        WriteFile("SFRDEF/Q.SFR", "SFR 0xFF4A SYSCON0\nSFR 0xFF4C SYSCON1\nSFR 0xFF4E RSTCON\nSFR 0xFFA0 ADCON\n");
        WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SYSCON\n");
        WriteFile("MEMDEF/Q.MEM", "[QFLASH]\nTYPE=IFLASH\nSECTION(0).STARTADDRESS(0)=0xC00000\n"
                                  "SECTION(0).LENGTH(0)=0x008000\n");
        ReadMcTypes("mctypes.dat");
        // The active kernel is the third one, while the two kernels that a Yes can select stand
        // before it, so a switch is told apart from no change.
        MKernel::KernelCount = 3;
        MKernel::Kernels[0].Name = "VKERNEL";
        MKernel::Kernels[1].Name = "ZADIZ_DEFAULT";
        MKernel::Kernels[2].Name = "VELA_DEFAULT";
        MKernel::CurrentKernel = 2;
        McType = "VTYPE";
        SelectControllerType(McType);
        MSfr::InitSfrSets();
        // One unit with one region gives the memory list a single line, and its name shows whether
        // a type change replaced it.
        MemUnitCount = 1;
        MemUnits[0] = MemUnit{};
        MemUnits[0].Name = "KEPT";
        MemUnits[0].SectionCount = 1;
        MemUnits[0].Sections[0].RegionCount = 1;
        MemUnits[0].Sections[0].Regions[0] = {0x1000, 0x100};
        form.get_preferences();
    }
    // The answers are used up in the order of the questions: memory units, kernel, registers.
    void Answer(std::initializer_list<MsgResult> answers) { dialogs.msgAnswers.assign(answers); }
    // Gives the row of the type in the form's list, or -1 when the list lacks it.
    int Type(const char *name) const { return int(form.DMCType.indexOf(QLatin1String(name))); }
    // The form is one shared instance that outlives a test, so SetUp loads it again.
    FConfigure &form = FConfigure::instance();
};

TEST_F(Configure, ATypeChosenWithThreeNoesTakesItsSfrsAndFamilyAtOnceAndCancelKeepsThem) {
    // ADCON is the sixth register in V.SFR and the fourth in Q.SFR. The set holds table indexes,
    // so an index carried over unchanged would name another register after the type change.
    MSfr::AddSfrToSet(0, GetSfrIndex("ADCON"));
    MSfr::AddSfrToSet(0, GetSfrIndex("BUSCON0"));
    Answer({MsgResult::No, MsgResult::No, MsgResult::No});
    form.DMCType_Click(Type("QTYPE"));
    EXPECT_EQ(dialogs.shown, (QStringList{"Do you want to load default memory units of this Type ?",
                                          "Do you want to activate the default kernel for this type ?",
                                          "Do you want to load default initialization registers of this Type ?"}));
    EXPECT_EQ(MRunState::ControllerFamily, 1);
    EXPECT_TRUE(form.SfrNames.contains("RSTCON"));
    EXPECT_FALSE(form.SfrNames.contains("BUSCON0"));
    // The SFR sets follow the new table at once: ADCON is found again by
    // name, BUSCON0 is gone.
    ASSERT_EQ(MSfr::SfrSets[0].Count, 1);
    EXPECT_EQ(SfrTable[MSfr::SfrSets[0].SfrIndex[0]].Name, "ADCON");
    // Two Noes leave the memory units and the active kernel as SetUp made them.
    EXPECT_EQ(MemUnitCount, 1);
    EXPECT_EQ(MKernel::CurrentKernel, 2);

    // Cancel leaves McType at the old type, but does not turn back the family and the register
    // table that the click has already switched.
    form.BCancel_Click();
    EXPECT_EQ(McType, "VTYPE");
    EXPECT_EQ(MRunState::ControllerFamily, 1);
    EXPECT_GE(GetSfrIndex("RSTCON"), 0);
    EXPECT_TRUE(view.calls.contains("RefreshFeatureButtons"));
}

// The three results are the answers in the order the questions are asked; the fields after them
// are the state expected afterwards.
struct TypeChangeCase {
    const char *name;
    const char *type;
    MsgResult units, kernel, registers;
    int16_t unitCount;
    const char *firstUnit;
    const char *activeKernel;
    QStringList rows;       // register rows ticked, by name
};

class TypeChange : public Configure, public testing::WithParamInterface<TypeChangeCase> {};

TEST_P(TypeChange, EachYesDoesItsOwnPart) {
    const TypeChangeCase &c = GetParam();
    // One register is in the list beforehand, so a No must leave exactly this row and this entry.
    // It stays ticked even for QTYPE, whose table has no BUSCON1.
    MInitRegs::AddInitReg("BUSCON1", 0, 0x1234);
    form.RefreshInitRegs();
    Answer({c.units, c.kernel, c.registers});
    form.DMCType_Click(Type(c.type));
    EXPECT_EQ(MemUnitCount, c.unitCount);
    EXPECT_EQ(MemUnits[0].Name, QLatin1String(c.firstUnit));
    // Both units that can be loaded here have a single region, so one unit means one line.
    EXPECT_EQ(form.IMemoryList.size(), MemUnitCount == 0 ? 0 : 1);
    EXPECT_EQ(MKernel::Kernels[MKernel::CurrentKernel].Name, QLatin1String(c.activeKernel));
    // Unticked rows are passed over, so the comparison covers the order of the ticked ones but not
    // the row numbers.
    QStringList rows;
    for (int n = 0; n < FConfigure::RegisterRows; ++n)
        if (form.OReg[n])
            rows << form.TReg[n];
    EXPECT_EQ(rows, c.rows);
    if (c.registers == MsgResult::Yes) {
        // The list is replaced at once, before OK, by the rows' registers.
        ASSERT_EQ(MInitRegs::InitRegisterCount, c.rows.size());
        for (int i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(MInitRegs::InitRegisters[i].Name, c.rows[i]);
    } else {
        // After a No the list still holds the BUSCON1 entry alone.
        EXPECT_EQ(MInitRegs::InitRegisterCount, 1);
    }
}

// Each case says Yes to one question, so the other two parts must come out unchanged. For TESK a
// Yes to the registers empties the list, including the BUSCON1 put there before.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeChange,
    testing::Values(
        TypeChangeCase{"units from the type's file", "QTYPE", MsgResult::Yes, MsgResult::No, MsgResult::No, 1,
                       "QFLASH", "VELA_DEFAULT", {"BUSCON1"}},
        TypeChangeCase{"a missing unit file keeps the units", "TTYPE", MsgResult::Yes, MsgResult::No, MsgResult::No,
                       1, "KEPT", "VELA_DEFAULT", {"BUSCON1"}},
        TypeChangeCase{"the type's own kernel", "VTYPE", MsgResult::No, MsgResult::Yes, MsgResult::No, 1, "KEPT",
                       "VKERNEL", {"BUSCON1"}},
        TypeChangeCase{"the family's kernel when the type's is missing", "QTYPE", MsgResult::No, MsgResult::Yes,
                       MsgResult::No, 1, "KEPT", "ZADIZ_DEFAULT", {"BUSCON1"}},
        // SYSCON2 is missing: BUSCON0 takes its row.
        TypeChangeCase{"VELA registers that the table holds, without gaps", "VTYPE", MsgResult::No, MsgResult::No,
                       MsgResult::Yes, 1, "KEPT", "VELA_DEFAULT",
                       {"SYSCON", "SYSCON1", "BUSCON0", "BUSCON1", "ADDRSEL1"}},
        TypeChangeCase{"QZ registers", "QTYPE", MsgResult::No, MsgResult::No, MsgResult::Yes, 1, "KEPT",
                       "VELA_DEFAULT", {"SYSCON0", "SYSCON1", "RSTCON"}},
        TypeChangeCase{"TESK has no default registers", "TTYPE", MsgResult::No, MsgResult::No, MsgResult::Yes, 1,
                       "KEPT", "VELA_DEFAULT", {}}),
    testing_support::CaseName{});

// Fifteen registers go in: two generics and thirteen ADCON entries whose values are their numbers.
// The twelve rows take the values 0 to 11, so the last row shows 000B, and OK writes back twelve
// rows and one generic.
TEST_F(Configure, RowsShowTwelveRegistersAndTheFirstTwoGenericsAndOkStoresWhatTheyShow) {
    MInitRegs::AddInitReg("GENERIC1", 0x123456, 0xBEEF);
    MInitRegs::AddInitReg("GENERIC3", 0x2000, 1);   // shown nowhere
    for (int i = 0; i < 13; ++i)
        MInitRegs::AddInitReg("ADCON", 0, i);
    // The rows do not follow the list by themselves; they have to be filled from it before OK
    // reads them back.
    form.RefreshInitRegs();
    EXPECT_TRUE(form.CGEN[0]);
    EXPECT_EQ(form.TGENADDR[0], "123456");
    EXPECT_EQ(form.TGENDATA[0], "BEEF");
    EXPECT_FALSE(form.CGEN[1]);
    EXPECT_EQ(form.TRegValue[11], "000B");
    EXPECT_TRUE(form.BOk_Click());
    // Twelve rows, then the generic row; GENERIC3 and the 13th are dropped.
    ASSERT_EQ(MInitRegs::InitRegisterCount, 13);
    EXPECT_EQ(MInitRegs::InitRegisters[11].Value, 11);
    EXPECT_EQ(MInitRegs::InitRegisters[12].Name, "GENERIC1");
    // The box shows the address in hex, but the list keeps it as decimal text, here 1193046.
    EXPECT_EQ(MInitRegs::InitRegisters[12].Address, QString::number(0x123456));
}

// Four inputs are tried and two survive OK: BUSCON0 with its value, and the second generic.
TEST_F(Configure, RowsDropNamesTheTableLacksAndUntickingEmptiesARow) {
    form.TReg_Change(0, "BUSCON0");
    EXPECT_TRUE(form.OReg[0]);
    EXPECT_TRUE(form.TRegValue_Change(0, "8A"));
    // V.SFR has no such register, so OK stores nothing for this row.
    form.TReg_Change(1, "NOSUCH");
    form.TReg_Change(2, "ADCON");
    form.OReg_Click(2, false);
    EXPECT_EQ(form.TReg[2], "");
    // The box is unticked first, so the tick found below can come only from leaving the data box.
    form.CGEN_Click(1, false);
    form.TGENADDR[1] = "FF00";
    form.TGENDATA[1] = "1";
    // Leaving the box with text in it ticks the generic row, and OK then stores it as GENERIC2.
    form.TGENDATA_LostFocus(1);
    EXPECT_TRUE(form.CGEN[1]);
    EXPECT_TRUE(form.BOk_Click());
    ASSERT_EQ(MInitRegs::InitRegisterCount, 2);
    EXPECT_EQ(MInitRegs::InitRegisters[0].Name, "BUSCON0");
    EXPECT_EQ(MInitRegs::InitRegisters[0].Value, 0x8A);
    EXPECT_EQ(MInitRegs::InitRegisters[1].Name, "GENERIC2");
}

// Register rows and generic rows follow the same rule: up to FFFF in either letter case, or
// nothing at all. 10000 needs a 17th bit, and a sign is no hex digit.
TEST_F(Configure, ValueBoxesTakeSixteenBitsOnly) {
    struct Case {
        const char *text;
        bool taken;
    };
    for (const Case c : {Case{"FFFF", true}, Case{"", true}, Case{"1a", true}, Case{"10000", false},
                         Case{"G", false}, Case{"-1", false}}) {
        // Both boxes start with a known text, because a refused entry must leave the earlier text
        // in place.
        form.TRegValue[3] = "12";
        form.TGENDATA[0] = "34";
        dialogs.shown.clear();
        EXPECT_EQ(form.TRegValue_Change(3, c.text), c.taken) << c.text;
        EXPECT_EQ(form.TGENDATA_Change(0, c.text), c.taken) << c.text;
        EXPECT_EQ(form.TRegValue[3], c.taken ? QString(c.text) : "12");
        EXPECT_EQ(form.TGENDATA[0], c.taken ? QString(c.text) : "34");
        // Each of the two boxes reports its own refusal, hence two messages.
        EXPECT_EQ(dialogs.shown.size(), c.taken ? 0 : 2);
    }
    EXPECT_EQ(dialogs.shown.first(), "No 4 digit hexadezimal value !");
}

// Two checks follow each other. The box empties itself for text without a usable number at its
// start, and OK then judges what is left in it.
TEST_F(Configure, ClockBoxRefusesNoLeadingNumberAndOkRefusesWhatTheSettingCannotTake) {
    struct Case {
        const char *typed;
        const char *box;   // after the check
        bool okTaken;
    };
    // "5x" starts with a number and passes the box, but OK refuses it. 3000000000 passes the box
    // too, yet is above 2147483647, the largest signed 32-bit value. An empty box draws no message
    // until OK.
    for (const Case c : {Case{"20000000", "20000000", true}, Case{"abc", "", false}, Case{"0", "", false},
                         Case{"5x", "5x", false}, Case{"3000000000", "3000000000", false}, Case{"", "", false}}) {
        dialogs.shown.clear();
        // A refused OK must leave this value untouched.
        Clk = 1;
        form.TClk_Change(c.typed);
        EXPECT_EQ(form.TClk, c.box) << c.typed;
        EXPECT_EQ(form.BOk_Click(), c.okTaken) << c.typed;
        EXPECT_EQ(Clk, c.okTaken ? 20000000 : 1) << c.typed;
        // A box that differs from what was typed has refused it. "abc" therefore brings two
        // messages, one from the box and one from OK, while "5x" brings one.
        const bool boxRefused = QString(c.box) != QString(c.typed);
        EXPECT_EQ(dialogs.shown.size(), (boxRefused ? 1 : 0) + (c.okTaken ? 0 : 1)) << c.typed;
    }
}

TEST_F(Configure, OkReadsTheSfrFileOnlyWhenTheTypeChanged) {
    // The changed name is a marker: reading the file again would put SYSCON back in its place.
    SfrTable[0].Name = "CHANGEDHERE";
    EXPECT_TRUE(form.BOk_Click());
    EXPECT_EQ(SfrTable[0].Name, "CHANGEDHERE");
    // The view is told the type even when it did not change.
    EXPECT_TRUE(view.calls.contains("SetControllerType VTYPE"));

    Answer({MsgResult::No, MsgResult::No, MsgResult::No});
    form.DMCType_Click(Type("TTYPE"));
    // The click has already loaded the new table, so the marker is set after it. That it is gone
    // after OK shows that OK reads the file a second time.
    SfrTable[0].Name = "CHANGEDHERE";
    EXPECT_TRUE(form.BOk_Click());
    EXPECT_EQ(McType, "TTYPE");
    EXPECT_LT(GetSfrIndex("CHANGEDHERE"), 0);
    EXPECT_EQ(MRunState::ControllerFamily, 2);
    EXPECT_TRUE(view.calls.contains("SetControllerType TTYPE"));
    EXPECT_TRUE(view.calls.contains("RefreshFeatureButtons"));
}

// Row 0 is ticked by choosing a register and row 1 is not, which separates the two outcomes for
// their values.
TEST_F(Configure, ClearEmptiesTheRowsAndTheSwitchOnly) {
    form.CEINIT = true;
    form.TReg_Change(0, "ADCON");
    form.TRegValue[0] = "12";
    form.TRegValue[1] = "34";   // typed into an unticked row: kept
    form.TGENDATA[0] = "56";
    form.clear_config();
    EXPECT_FALSE(form.CEINIT);
    EXPECT_FALSE(form.OReg[0]);
    EXPECT_EQ(form.TReg[0], "");
    EXPECT_EQ(form.TRegValue[0], "");
    EXPECT_EQ(form.TRegValue[1], "34");
    // The generic boxes and the memory list are left alone.
    EXPECT_EQ(form.TGENDATA[0], "56");
    EXPECT_EQ(form.IMemoryList.size(), 1);
}

// Replaces the single unit with three that give three lines, one line and none.
class MemoryList : public Configure {
protected:
    void SetUp() override {
        Configure::SetUp();
        MemUnitCount = 3;
        MemUnit &a = MemUnits[0];
        a = MemUnit{};
        a.Name = "EXTERNALFLASH01X";   // 16 characters
        a.SectionCount = 2;
        a.Sections[0].RegionCount = 2;
        a.Sections[0].Regions[0] = {0x000000, 0x8000};
        // The last value is the Mapped flag. This region can move to C00000 but is not mapped,
        // while the one in the next section starts mapped, so one click must turn them in opposite
        // directions.
        a.Sections[0].Regions[1] = {0x010000, 0x8000, true, 0xC00000, "SYSCON", 0x10, false};
        a.Sections[1].RegionCount = 1;
        a.Sections[1].Regions[0] = {0x020000, 0x1000, true, 0xC10000, "SYSCON", 0x10, true};
        MemUnit &b = MemUnits[1];
        b = MemUnit{};
        b.Name = "RAM";
        // With an activation register the unit can be switched, and it starts inactive. The first
        // unit has none.
        b.ActivateCount = 1;
        b.ActivateRegister[0] = "SYSCON";
        b.SectionCount = 1;
        b.Sections[0].RegionCount = 1;
        b.Sections[0].Regions[0] = {0x040000, 0x40000};
        MemUnit &c = MemUnits[2];
        c = MemUnit{};
        c.Name = "NOSECTIONS";
        // The base SetUp listed the unit it had made, so the lines must be built again from the
        // new ones.
        form.RefreshMemoryList();
    }
};

// The name column is 14 wide: the 16 characters are cut and RAM is padded. The name and the
// activation mark stand on a unit's first line alone. The last address is start + length - 1, so
// 040000 with length 40000 ends at 07FFFF, and a mapped region shows its mapped address.
TEST_F(MemoryList, OneLinePerRegionWithItsColumns) {
    EXPECT_EQ(form.IMemoryList, (QStringList{"EXTERNALFLASH0:000000-007FFF", "              :010000-017FFF",
                                             "              :C10000-C10FFF", "RAM           :040000-07FFFF"}));
    EXPECT_EQ(form.IMemoryActivated, (QStringList{"X", " ", " ", " "}));
    EXPECT_EQ(form.IMemoryMapped, (QStringList{" ", " ", "X", " "}));
    ASSERT_EQ(form.MemoryLines.size(), 4u);
    EXPECT_EQ(form.MemoryLines[2].unit, 0);
    EXPECT_EQ(form.MemoryLines[2].section, 1);
    EXPECT_EQ(form.MemoryLines[3].unit, 1);
}

TEST_F(MemoryList, ColumnClicksSwitchActivationAndEveryMappableRegionOfTheUnit) {
    form.IMemoryActivated_Click(0);   // no activation register: always active
    EXPECT_EQ(form.IMemoryActivated[0], "X");
    form.IMemoryActivated_Click(3);
    EXPECT_TRUE(MemUnits[1].Activated);
    EXPECT_EQ(form.IMemoryActivated[3], "X");

    form.IMemoryMapped_Click(0);   // no mapping there: nothing
    EXPECT_EQ(form.IMemoryMapped, (QStringList{" ", " ", "X", " "}));
    form.IMemoryMapped_Click(1);   // each mappable region inverts its own flag
    EXPECT_TRUE(MemUnits[0].Sections[0].Regions[1].Mapped);
    EXPECT_FALSE(MemUnits[0].Sections[1].Regions[0].Mapped);
    EXPECT_EQ(form.IMemoryList[1], "              :C00000-C07FFF");
    EXPECT_EQ(form.IMemoryList[2], "              :020000-020FFF");
}

TEST_F(MemoryList, RemoveTakesTheSelectedLinesUnitAndEditPreparesTheEditor) {
    // An index of -1 means no line is selected: removing changes nothing and editing reports
    // false.
    form.IMemoryListIndex = -1;
    form.BMemoryRemove_Click();
    EXPECT_FALSE(form.BMemoryEdit_Click());
    EXPECT_EQ(MemUnitCount, 3);
    form.IMemoryListIndex = 3;
    EXPECT_TRUE(form.BMemoryEdit_Click());
    form.IMemoryListIndex = 1;
    form.BMemoryRemove_Click();
    EXPECT_EQ(MemUnitCount, 2);
    EXPECT_EQ(MemUnits[0].Name, "RAM");
    EXPECT_EQ(MemUnits[1].Name, "NOSECTIONS");
    EXPECT_EQ(form.IMemoryList, QStringList{"RAM           :040000-07FFFF"});
}

TEST_F(MemoryList, AddRefusesAThirtyFourthUnit) {
    // The table is declared full just by its count; the refusal must come before a new unit is
    // counted.
    MemUnitCount = MaxMemUnits;
    EXPECT_FALSE(form.BMemoryAdd_Click());
    EXPECT_EQ(dialogs.shown, QStringList{"No more than 33 memory units can be defined !"});
    EXPECT_EQ(MemUnitCount, MaxMemUnits);
}

} // namespace
