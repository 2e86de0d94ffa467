// Target initialisation after a launch, against the simulated target: the
// initialisation registers, the SYSCON restart, EINIT and the guards.
#include "core/MInitRegs.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "link/MConnect.h"
#include "link/MInitTarget.h"
#include "link/MKernel.h"
#include "tests/support/SimLink.h"
#include "ui/TerminalLog.h"

using namespace MCommands;
using namespace MInitRegs;

class InitTargetTest : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        MKernel::KernelCount = 0;
        MKernel::CurrentKernel = MKernel::AddKernel();
        for (const char *f : {"WRITEWORD", "EINIT", "READBLOCK", "READWORD"})
            MKernel::AddFeature(f, -1);
        MPreferences::TargetState = MPreferences::Connected;
        ClearInitRegs();
        Start();
    }
    sim::SimTarget &target() { return link_->target(); }
};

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
    EXPECT_EQ(MMemory::GetFlags(0xFE20), MMemory::Defined);

    // With the EINIT switch off no EINIT is sent.
    TerminalLog::instance().ClearTerminal();
    MPreferences::EInit = 0;
    EXPECT_EQ(InitTarget(), 0);
    EXPECT_FALSE(Terminal().contains("EINIT"));
    EXPECT_EQ(target().einitCount(), 1);
}

TEST_F(InitTargetTest, SysconRestartsTheMonitorAndOnVelaLeavesBit2ForLast) {
    struct Case {
        int16_t family;
        const char *name;
        uint16_t written;
        int16_t result;
        bool restart;
    };
    for (const Case &c : {Case{0, "SYSCON", 0x0600, 1, true}, Case{1, "SYSCON", 0x0604, 0, true},
                          Case{2, "SYSCON", 0x0604, 0, true}, Case{0, "syscon", 0x0604, 0, false}}) {
        SCOPED_TRACE(c.family);
        Start();
        TerminalLog::instance().ClearTerminal();
        MPreferences::ControllerFamily = c.family;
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
    MPreferences::KernelAreaStart = 0x30000;
    AddInitReg("SYSCON", 0xFF12, 0x0000);
    MPreferences::ControllerFamily = 1;
    EXPECT_EQ(WriteInitRegs(), 0);
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Tamrik Acknowledge not Received\r\n"));
}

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
    for (int i = 0; i < MaxInitRegisters; ++i)
        AddInitReg("GENERIC1", 0xFE00 + 2 * i, i);
    EXPECT_EQ(InitRegisterCount, MaxInitRegisters);
    EXPECT_EQ(InitRegisters[3].Address, QString::number(0xFE06));
    AddInitReg("GENERIC2", 0xFD00, 1);
    EXPECT_EQ(InitRegisterCount, MaxInitRegisters);
    EXPECT_EQ(Terminal(), "*WARNING: Initialisation register list full - GENERIC2 not added\r\n");
    // An empty list writes nothing.
    ClearInitRegs();
    EXPECT_EQ(WriteInitRegs(), 0);
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(InitTargetTest, Guards) {
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    MPreferences::TargetState = MPreferences::NotConnected;
    EXPECT_EQ(InitTarget(), -100);
    EXPECT_EQ(Terminal(), "*ERROR: Not Connected to Target\r\n");
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    MPreferences::TargetState = MPreferences::Connected;

    struct Case {
        const char *missing;
        int16_t result;
    };
    for (const Case &c : {Case{"WRITEWORD", -101}, Case{"EINIT", -101}, Case{"READWORD", 0}, Case{"READBLOCK", 0}}) {
        TerminalLog::instance().ClearTerminal();
        MKernel::RemoveFeature(c.missing, -1);
        EXPECT_EQ(InitTarget(), c.result) << c.missing;
        EXPECT_EQ(Terminal().startsWith("*ERROR: Kernel feature not supported \r\n"), c.result == -101) << c.missing;
        MKernel::AddFeature(c.missing, -1);
    }
    // Neither of the two reads: refused.
    MKernel::RemoveFeature("READWORD", -1);
    MKernel::RemoveFeature("READBLOCK", -1);
    EXPECT_EQ(InitTarget(), -101);
}

TEST_F(InitTargetTest, EveryConnectInitialisesTheTarget) {
    auto &k = MKernel::Kernels[MKernel::CurrentKernel];
    k.LoaderPath = "KERNEL\\LOADER.HEX";
    k.MonitorPath = "KERNEL\\MONITOR.HEX";
    WriteFile("KERNEL/LOADER.HEX", ":00000001FF\r\n");
    WriteFile("KERNEL/MONITOR.HEX", ":00000001FF\r\n");
    MPreferences::ControllerFamily = 2;   // no reset configuration to read
    MPreferences::TargetState = MPreferences::NotConnected;
    MPreferences::EInit = 1;
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    int16_t noPrompt = 0;
    EXPECT_EQ(MCommands::Connect(noPrompt), 0);
    EXPECT_TRUE(Terminal().endsWith("*Tamrik successfully launched\r\n"
                                    "*Initialisation: Write to GENERIC1\r\n"
                                    "*Initialisation: Call EINIT Command\r\n"))
        << Terminal().toStdString();
    EXPECT_EQ(target().word(0xFE10), 0x1234);
    EXPECT_EQ(MPreferences::TargetState, MPreferences::Connected);
}

TEST_F(InitTargetTest, VelaSetsSysconBit2LastBeforeEinit) {
    MPreferences::SfrTable[0].Name = "SYSCON";
    MPreferences::SfrTable[0].Address = 0xFF12;
    MPreferences::SfrCount = 1;
    MPreferences::ControllerFamily = 0;
    MPreferences::EInit = 1;
    AddInitReg("SYSCON", 0, 0x0604);   // the address comes from the SFR table
    AddInitReg("GENERIC1", 0xFE10, 0x1234);
    EXPECT_EQ(InitTarget(), 0);
    EXPECT_EQ(Terminal(), "*Initialisation: Write to SYSCON\r\n"
                          "*Initialisation: Write to GENERIC1\r\n"
                          "*Initialisation: Enable X-Peripherals via SYSCON\r\n"
                          "*Initialisation: Call EINIT Command\r\n");
    EXPECT_EQ(target().word(0xFF12), 0x0604);
    MPreferences::SfrCount = 0;

    // Without SYSCON in the table the step cannot be made: reported.
    ClearInitRegs();
    AddInitReg("SYSCON", 0xFF12, 0x0604);
    TerminalLog::instance().ClearTerminal();
    MPreferences::EInit = 0;
    EXPECT_EQ(InitTarget(), -1);
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Initialisation: Enable X-Peripherals via SYSCON failed\r\n"));
    EXPECT_EQ(target().word(0xFF12), 0x0600);
}
