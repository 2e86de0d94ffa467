// Target initialisation after a launch, against the simulated target: the
// initialisation registers, the SYSCON restart, EINIT and the guards.
#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/MConnect.h"
#include "link/MInitTarget.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

using namespace MCommands;
using namespace MInitRegs;

// The kernel gets the features InitTarget asks for, and the state is connected, so that a test
// meets a guard only if it takes one of these away.
class InitTargetTest : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        testing_support::OneKernel({"WRITEWORD", "EINIT", "READBLOCK", "READWORD"});
        MRunState::SetTargetState(MRunState::Connected);
        ClearInitRegs();
        Start();
    }
    sim::SimTarget &target() { return link_->target(); }
};

// Registers are written in the order they were added, and EINIT comes after them.
TEST_F(InitTargetTest, WritesTheRegistersInOrderThenEinit) {
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    AddInitReg("generic2", 0xFE20, 0xABCD);
    MPreferences::EInit = 1;
    EXPECT_EQ(InitTarget(), 0);
    EXPECT_EQ(Terminal(), "*Initialisation: Write to GENERIC1\r\n"
                          "*Initialisation: Write to generic2\r\n"
                          "*Initialisation: Call EINIT Command\r\n");
    EXPECT_EQ(target().word(0xFE10), 0x1234);
    EXPECT_EQ(target().word(0xFE20), 0xABCD);
    EXPECT_EQ(target().einitCount(), 1);
    // The image holds the written words, defined but not claimed in sync.
    EXPECT_EQ(MMemory::GetByte(0xFE20), 0xCD);
    EXPECT_EQ(MMemory::GetByte(0xFE21), 0xAB);
    // Comparing the whole flag value, not just one bit, also rules out the in-sync mark.
    EXPECT_EQ(MMemory::GetFlags(0xFE20), MMemory::Defined);

    // With the EINIT switch off no EINIT is sent.
    TerminalLog::instance().ClearTerminal();
    MPreferences::EInit = 0;
    // The list is kept between runs, so both registers are written again; only the EINIT count
    // stays where it was.
    EXPECT_EQ(InitTarget(), 0);
    EXPECT_FALSE(Terminal().contains("EINIT"));
    EXPECT_EQ(target().einitCount(), 1);
}

// Writing SYSCON makes WriteInitRegs restart the monitor. On family 0 it also holds back bit 2 and
// returns 1 to tell the caller that this bit is still to be set.
TEST_F(InitTargetTest, SysconRestartsTheMonitorAndOnVelaLeavesBit2ForLast) {
    struct Case {
        int16_t family;
        const char *name;
        uint16_t written;
        int16_t result;
        bool restart;
    };
    // 0x0604 without bit 2 is 0x0600. The name is compared with its case here: lower-case syscon
    // is an ordinary register, written whole and without a restart, even on family 0.
    for (const Case &c : {Case{0, "SYSCON", 0x0600, 1, true}, Case{1, "SYSCON", 0x0604, 0, true},
                          Case{2, "SYSCON", 0x0604, 0, true}, Case{0, "syscon", 0x0604, 0, false}}) {
        SCOPED_TRACE(c.family);
        // A new start for each case keeps the last run address of one case from satisfying the
        // next.
        Start();
        TerminalLog::instance().ClearTerminal();
        MRunState::ControllerFamily = c.family;
        ClearInitRegs();
        AddInitReg(c.name, 0xFF12, 0x0604);
        EXPECT_EQ(WriteInitRegs(), c.result);
        EXPECT_EQ(target().word(0xFF12), c.written);
        EXPECT_EQ(MMemory::GetByte(0xFF12), 0x04);   // the image keeps the configured value
        EXPECT_EQ(MMemory::GetByte(0xFF13), 0x06);
        // The restart is a jump to the monitor's start (nothing ran before it).
        EXPECT_EQ(target().lastRunAddress(), c.restart ? target().monitorStart() : 0u);
        EXPECT_EQ(Terminal(), QStringLiteral("*Initialisation: Write to %1\r\n").arg(c.name));
    }
}

TEST_F(InitTargetTest, AMonitorThatDoesNotComeBackIsReported) {
    // The jump lands on something that is not the monitor's code.
    MRunState::KernelAreaStart = 0x30000;
    AddInitReg("SYSCON", 0xFF12, 0x0000);
    MRunState::ControllerFamily = 1;
    // The lost monitor shows only on the terminal: the return value stays 0, as family 1 has no
    // bit left to set.
    EXPECT_EQ(WriteInitRegs(), 0);
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Tamrik Acknowledge not Received\r\n"));
}

// A failed register write does not end the sequence. EINIT is still tried, fails as well, and the
// overall result is -1.
TEST_F(InitTargetTest, AFailedWriteIsReportedNotShownAsDone) {
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    MPreferences::EInit = 1;
    target().setSilent(true);
    EXPECT_EQ(InitTarget(), -1);
    EXPECT_EQ(Terminal(), "*ERROR: Initialisation: Write to GENERIC1 failed\r\n"
                          "*ERROR: Initialisation: EINIT Command failed\r\n");
}

TEST_F(InitTargetTest, TheListKeepsItsBound) {
    AddInitReg("NO_SUCH_SFR", 0, 1);   // an SFR the table does not hold is dropped
    EXPECT_EQ(InitRegisterCount, 0);
    // The same name may be entered repeatedly, as entries are not merged. Addresses advance by 2,
    // one word each, so entry 3 lies at 0xFE00 + 6 = 0xFE06.
    for (int i = 0; i < MaxInitRegisters; ++i)
        AddInitReg("GENERIC1", 0xFE00 + 2 * i, i);
    EXPECT_EQ(InitRegisterCount, MaxInitRegisters);
    EXPECT_EQ(InitRegisters[3].Address, QString::number(0xFE06));
    AddInitReg("GENERIC2", 0xFD00, 1);
    EXPECT_EQ(InitRegisterCount, MaxInitRegisters);
    // This is the only line on the terminal, so the unknown SFR above was dropped without a
    // message.
    EXPECT_EQ(Terminal(), "*WARNING: Initialisation register list full - GENERIC2 not added\r\n");
    // An empty list writes nothing.
    ClearInitRegs();
    EXPECT_EQ(WriteInitRegs(), 0);
    EXPECT_TRUE(link_->sent().isEmpty());
}

// WRITEWORD and EINIT are both required, but for reading either READWORD or READBLOCK is enough.
TEST_F(InitTargetTest, Guards) {
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(InitTarget(), -100);
    EXPECT_EQ(Terminal(), "*ERROR: Not Connected to Target\r\n");
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    MRunState::SetTargetState(MRunState::Connected);

    struct Case {
        const char *missing;
        int16_t result;
    };
    for (const Case &c : {Case{"WRITEWORD", -101}, Case{"EINIT", -101}, Case{"READWORD", 0}, Case{"READBLOCK", 0}}) {
        TerminalLog::instance().ClearTerminal();
        MKernel::RemoveFeature(c.missing, -1);
        EXPECT_EQ(InitTarget(), c.result) << c.missing;
        // The message must appear exactly when the code is -101, so a case that passes also fails
        // the test if it prints the error.
        EXPECT_EQ(Terminal().startsWith("*ERROR: Kernel feature not supported \r\n"), c.result == -101) << c.missing;
        // Put back so that each case lacks a single feature.
        MKernel::AddFeature(c.missing, -1);
    }
    // Neither of the two reads: refused.
    MKernel::RemoveFeature("READWORD", -1);
    MKernel::RemoveFeature("READBLOCK", -1);
    EXPECT_EQ(InitTarget(), -101);
}

// Connect runs the same initialisation as its last stage, so the register and EINIT lines follow
// the launch message.
TEST_F(InitTargetTest, EveryConnectInitialisesTheTarget) {
    auto &k = MKernel::Kernels[MKernel::CurrentKernel];
    k.LoaderPath = "KERNEL\\LOADER.HEX";
    k.MonitorPath = "KERNEL\\MONITOR.HEX";
    // This line is the Intel HEX end record, so both files are well formed but hold no data.
    WriteFile("KERNEL/LOADER.HEX", ":00000001FF\r\n");
    WriteFile("KERNEL/MONITOR.HEX", ":00000001FF\r\n");
    MRunState::ControllerFamily = 2;   // no reset configuration to read
    MRunState::SetTargetState(MRunState::NotConnected);
    MPreferences::EInit = 1;
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    int16_t noPrompt = 0;
    EXPECT_EQ(MCommands::Connect(noPrompt), 0);
    EXPECT_TRUE(Terminal().endsWith("*Tamrik successfully launched\r\n"
                                    "*Initialisation: Write to GENERIC1\r\n"
                                    "*Initialisation: Call EINIT Command\r\n"))
        << Terminal().toStdString();
    EXPECT_EQ(target().word(0xFE10), 0x1234);
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
}

// SYSCON is first written as 0x0600. Bit 2 is added only after the other registers, yet before
// EINIT, which brings the word to 0x0604.
TEST_F(InitTargetTest, VelaSetsSysconBit2LastBeforeEinit) {
    MPreferences::SfrTable[0].Name = "SYSCON";
    MPreferences::SfrTable[0].Address = 0xFF12;
    MPreferences::SfrCount = 1;
    MRunState::ControllerFamily = 0;
    MPreferences::EInit = 1;
    AddInitReg("SYSCON", 0, 0x0604);   // the address comes from the SFR table
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    EXPECT_EQ(InitTarget(), 0);
    EXPECT_EQ(Terminal(), "*Initialisation: Write to SYSCON\r\n"
                          "*Initialisation: Write to GENERIC1\r\n"
                          "*Initialisation: Enable X-Peripherals via SYSCON\r\n"
                          "*Initialisation: Call EINIT Command\r\n");
    EXPECT_EQ(target().word(0xFF12), 0x0604);
    // Lookups stop at SfrCount, so a count of 0 empties the table without touching its entries.
    MPreferences::SfrCount = 0;

    // Without SYSCON in the table the step cannot be made: reported.
    ClearInitRegs();
    // The entry carries its own address, so its first write still works. The last step looks
    // SYSCON up in the table, fails, and leaves 0x0600 in the target.
    AddInitReg("SYSCON", 0xFF12, 0x0604);
    TerminalLog::instance().ClearTerminal();
    MPreferences::EInit = 0;
    EXPECT_EQ(InitTarget(), -1);
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Initialisation: Enable X-Peripherals via SYSCON failed\r\n"));
    EXPECT_EQ(target().word(0xFF12), 0x0600);
}

// Memory units: activation and mapping registers are read, ORed with their
// mask and written back.
class InitUnits : public InitTargetTest {
protected:
    void SetUp() override {
        InitTargetTest::SetUp();
        // Units and SFR table are global arrays bounded by their counts. Both counts are cleared
        // before and after each test so that nothing carries over.
        MPreferences::MemUnitCount = 0;
        MPreferences::SfrCount = 0;
    }
    void TearDown() override {
        MPreferences::MemUnitCount = 0;
        MPreferences::SfrCount = 0;
        InitTargetTest::TearDown();
    }
    // Takes the next slot of the global array and resets it first, because an earlier test may
    // have used it. The reference stays usable after further units are added.
    static MPreferences::MemUnit &AddUnit(const char *name, bool activated) {
        auto &u = MPreferences::MemUnits[MPreferences::MemUnitCount++];
        u = {};
        u.Name = name;
        u.Activated = activated;
        return u;
    }
    // Register and mask are parallel arrays sharing one index, so both are filled in before the
    // count moves on.
    static void Activation(MPreferences::MemUnit &u, const char *reg, int32_t mask) {
        u.ActivateRegister[u.ActivateCount] = reg;
        u.ActivateMask[u.ActivateCount] = mask;
        ++u.ActivateCount;
    }
    // Every region goes into the first section, which the first call opens. With mapped false the
    // region still has a defined mapping, but one that is not in effect.
    static void Mapping(MPreferences::MemUnit &u, const char *reg, int32_t mask, bool mapped = true) {
        if (u.SectionCount == 0)
            u.SectionCount = 1;
        auto &s = u.Sections[0];
        auto &r = s.Regions[s.RegionCount++];
        r.MapDefined = true;
        r.Mapped = mapped;
        r.MapRegister = reg;
        r.MapMask = mask;
    }
};

// Covers the whole sequence: init registers, unit activation, region mapping, the held-back SYSCON
// bit, then EINIT. Names resolve through the table or as hexadecimal addresses, with or without
// 0x.
TEST_F(InitUnits, InTheirOrderFromInitRegistersToEinit) {
    MPreferences::SfrTable[0].Name = "SYSCON";
    MPreferences::SfrTable[0].Address = 0xFF12;
    MPreferences::SfrTable[1].Name = "XADRS1";
    MPreferences::SfrTable[1].Address = 0xF014;
    MPreferences::SfrCount = 2;
    MRunState::ControllerFamily = 0;
    MPreferences::EInit = 1;
    // Starting values other than zero show that existing bits survive the OR.
    target().setWord(0xF014, 0x0100);
    target().setWord(0xFE30, 0x0001);
    AddInitReg("SYSCON", 0, 0x0604);
    auto &xram = AddUnit("XRAM", true);
    Activation(xram, "XADRS1", 0x0011);
    Activation(xram, "SYSCON", 0x0400);   // on VELA only the last step's cause
    Mapping(xram, "0xFE30", 0x8000);
    auto &off = AddUnit("OFF", false);     // not activated: mapped all the same
    Activation(off, "ff40", 0x0001);
    Mapping(off, "FE32", 0x0002);
    Mapping(off, "FE34", 0x0004, false);   // mapping not in effect

    EXPECT_EQ(InitTarget(), 0);
    EXPECT_EQ(Terminal(), "*Initialisation: Write to SYSCON\r\n"
                          "*Initialisation: Memory Unit XRAM activated\r\n"
                          "*Initialisation: Memory Region in XRAM mapped\r\n"
                          "*Initialisation: Memory Region in OFF mapped\r\n"
                          "*Initialisation: Enable X-Peripherals via SYSCON\r\n"
                          "*Initialisation: Call EINIT Command\r\n");
    // 0x0100 | 0x0011 = 0x0111, and 0x0001 | 0x8000 = 0x8001 in the next line.
    EXPECT_EQ(target().word(0xF014), 0x0111);
    EXPECT_EQ(target().word(0xFE30), 0x8001);
    EXPECT_EQ(target().word(0xFE32), 0xCCCE);   // untouched target memory reads 0xCC
    EXPECT_EQ(target().word(0xFF40), 0xCCCC);
    EXPECT_EQ(target().word(0xFE34), 0xCCCC);
    EXPECT_EQ(target().word(0xFF12), 0x0604);
}

// A unit naming SYSCON is enough to call for the last step, even with an empty register list. Its
// case does not matter here, unlike in that list. The unit counts as activated although no byte
// was sent.
TEST_F(InitUnits, SysconActivationOnVelaAloneWritesNothingForTheUnit) {
    MRunState::ControllerFamily = 0;
    auto &u = AddUnit("XPER", true);
    Activation(u, "syscon", 0x0004);
    EXPECT_EQ(InitTarget(), -1);   // the table has no SYSCON for the last step
    EXPECT_EQ(Terminal(), "*Initialisation: Memory Unit XPER activated\r\n"
                          "*ERROR: Initialisation: Enable X-Peripherals via SYSCON failed\r\n");
    EXPECT_TRUE(link_->sent().isEmpty());
}

// On families 1 and 2 SYSCON is read, ORed and written like other registers, 0x0010 | 0x0004 =
// 0x0014, with no separate last step.
TEST_F(InitUnits, ElsewhereSysconIsAnyRegister) {
    MPreferences::SfrTable[0].Name = "SYSCON";
    MPreferences::SfrTable[0].Address = 0xFF12;
    MPreferences::SfrCount = 1;
    for (int16_t family : {1, 2}) {
        SCOPED_TRACE(family);
        Start();
        TerminalLog::instance().ClearTerminal();
        MRunState::ControllerFamily = family;
        // Without this the second round would find the unit of the first one still in the array
        // and report two activations.
        MPreferences::MemUnitCount = 0;
        target().setWord(0xFF12, 0x0010);
        Activation(AddUnit("XPER", true), "SYSCON", 0x0004);
        EXPECT_EQ(InitTarget(), 0);
        EXPECT_EQ(Terminal(), "*Initialisation: Memory Unit XPER activated\r\n");
        EXPECT_EQ(target().word(0xFF12), 0x0014);
    }
}

// The three spellings of an address all lead to a write, 0x1000 | 0x0001 = 0x1001. A name that is
// neither in the table nor hexadecimal is passed over without failing the unit.
TEST_F(InitUnits, HexadecimalRegistersAndOnesThatDoNotResolve) {
    auto &u = AddUnit("FLASH", true);
    for (const char *reg : {"0xFF12", "FF14", "ff16", "NOSUCHREG", ""})
        Activation(u, reg, 0x0001);
    for (uint32_t a : {0xFF12u, 0xFF14u, 0xFF16u})
        target().setWord(a, 0x1000);
    EXPECT_EQ(InitTarget(), 0);
    EXPECT_EQ(Terminal(), "*Initialisation: Memory Unit FLASH activated\r\n");
    for (uint32_t a : {0xFF12u, 0xFF14u, 0xFF16u})
        EXPECT_EQ(target().word(a), 0x1001) << a;
}

// The mask can be ORed only into a known value, so a failed read must suppress the write. The
// mapping is still attempted after the activation has failed, and each failure gets its own line.
TEST_F(InitUnits, ARegisterThatCannotBeReadIsNotWritten) {
    target().setSilent(true);
    Activation(AddUnit("XRAM", true), "FF12", 0x0001);
    Mapping(MPreferences::MemUnits[0], "FE30", 0x8000);
    EXPECT_EQ(InitTarget(), -1);
    EXPECT_EQ(Terminal(), "*ERROR: Initialisation: Memory Unit XRAM not activated\r\n"
                          "*ERROR: Initialisation: Memory Region in XRAM not mapped\r\n");
    // Only the reads went out: no word write followed them.
    EXPECT_FALSE(link_->sent().contains(char(MPreferences::MessageBytes.C_WRITE_WORD)));
}
