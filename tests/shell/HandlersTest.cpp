// The handlers that run today: settings, memory image and selection edits,
// and the monitor commands against the simulated target.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

using namespace MCommands;
using MVariables::ScriptVariables;

namespace {

// The result is a signed 16-bit number, so codes from 0x8000 up come out negative. Expected values
// such as int16_t(0x8004) are cast for that reason.
int16_t Exec(const QString &line) { return ExecuteShellCommand(line, false); }

class Handlers : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
    }
    // Clears first, so the given ranges are the whole selection and their order gives the indexes
    // that selection commands use.
    static void Select(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
        MSelections::ClearSelections();
        for (const auto &r : ranges)
            MSelections::AddSelection(r.first, r.second);
    }
};

TEST_F(Handlers, SetPathStoresTheFolderOfTheNamedKind) {
    struct Case { const char *kind; QString *path; };
    const Case cases[] = {{"load", &MPreferences::PathLoad}, {"SAVE", &MPreferences::PathSave},
                          {"Script", &MPreferences::PathScript}, {"log", &MPreferences::PathLog}};
    for (const Case &c : cases) {
        // The %1 here is filled in by arg() before the line is run. In lines without arg(), %1
        // reaches the shell and means script variable 1. The kinds are written in mixed case
        // because the command accepts any.
        EXPECT_EQ(Exec(QStringLiteral("_setpath %1,C:\\data").arg(QLatin1String(c.kind))), 0);
        EXPECT_EQ(*c.path, QStringLiteral("C:\\data"));
    }
    EXPECT_EQ(Exec(QStringLiteral("_setpath temp,C:\\other")), -2);
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("usage: _setpath <type>,<path>\r\n")));
}

TEST_F(Handlers, FillMemoryChoosesBytesOrWordsByValue) {
    struct Case { const char *value; uint8_t even, odd; };
    // The value decides, not the number of digits: 00FF fits into a byte and fills every address
    // with FF, while 100 needs a word and is stored low byte first as 00 01.
    const Case cases[] = {{"FF", 0xFF, 0xFF}, {"00FF", 0xFF, 0xFF}, {"100", 0x00, 0x01}, {"%1", 0x34, 0x12}};
    ScriptVariables[1] = 0x1234;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Select({{0x100, 0x103}});
        EXPECT_EQ(Exec(QStringLiteral("_fillmemory ") + QLatin1String(c.value)), 0);
        EXPECT_EQ(MMemory::GetByte(0x102), c.even);
        EXPECT_EQ(MMemory::GetByte(0x103), c.odd);
        EXPECT_TRUE(MMemory::IsDefined(0x100));
    }
    // A negative variable is neither a byte nor a word, so both commands refuse it.
    ScriptVariables[1] = -1;
    EXPECT_EQ(Exec(QStringLiteral("_fillmemory %1")), -2);
    EXPECT_EQ(Exec(QStringLiteral("_paste %1")), -2);
}

TEST_F(Handlers, SelectionEditsRefuseIndexesAndAddressesTheyCannotUse) {
    Select({{0x100, 0x1FF}, {0x300, 0x3FF}, {0x500, 0x5FF}});
    // Three ranges have the indexes 0 to 2, so 5 is out of range. None of the refused lines may
    // change the list, which the count and the first start address confirm.
    EXPECT_EQ(Exec(QStringLiteral("_moveselection 5,10")), -2);
    EXPECT_EQ(Exec(QStringLiteral("_removeselection 2000")), -2);
    EXPECT_EQ(Exec(QStringLiteral("_removeselection %7x")), -2);   // a variable only by the loose analysis
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 3);
    EXPECT_EQ(MSelections::SelectionList.SelectionStart[0], 0x100);

    ScriptVariables[1] = 1;
    // Index 1 is the second range, and the distance is hexadecimal: 0x300 plus 0x10 is 0x310.
    EXPECT_EQ(Exec(QStringLiteral("_moveselection %1,10")), 0);
    EXPECT_EQ(MSelections::SelectionList.SelectionStart[1], 0x310);
    EXPECT_EQ(Exec(QStringLiteral("_removeselection %1")), 0);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 2);
    // The range behind the removed one moves down, so 0x500 is now found at index 1. Indexes kept
    // from before a removal are no longer valid.
    EXPECT_EQ(MSelections::SelectionList.SelectionStart[1], 0x500);

    // One past the last address of the image, the smallest value that must be refused.
    ScriptVariables[2] = MMemory::MemoryEnd + 1;
    EXPECT_EQ(Exec(QStringLiteral("_addselection 800,%2")), -2);
    EXPECT_EQ(Exec(QStringLiteral("_addselection 800,8FF")), 0);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 3);
    EXPECT_EQ(Exec(QStringLiteral("_clearselections")), 0);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
}

TEST_F(Handlers, RefreshSfrSwitchesOrRedraws) {
    EXPECT_EQ(Exec(QStringLiteral("_refreshsfr off")), 0);
    EXPECT_EQ(MPreferences::RefreshSfr, 0);
    EXPECT_EQ(Exec(QStringLiteral("_refreshsfr 1")), 0);
    EXPECT_EQ(MPreferences::RefreshSfr, 1);
    // A refused value must leave the setting as it was, so the 1 from the line before has to
    // survive.
    EXPECT_EQ(Exec(QStringLiteral("_refreshsfr 0.4")), -2);
    EXPECT_EQ(MPreferences::RefreshSfr, 1);
    // Drops the view calls made so far, so that the list below holds only what the command without
    // a parameter causes.
    view.calls.clear();
    EXPECT_EQ(Exec(QStringLiteral("_refreshsfr")), 0);
    EXPECT_EQ(view.calls, QStringList{"RefreshSfrWindow"});
}

TEST_F(Handlers, AddSfrAndRemoveSfrWorkOnTheNamedOrTheCurrentSet) {
    MPreferences::SfrCount = 0;
    testing_support::AddSfr("PSW", 0xFF10);
    testing_support::AddSfr("SYSCON", 0xFF12);
    struct Case { const char *line; int16_t result; int set; int count; };
    // The cases build on each other and must stay in this order: _removesfr PSW,3 takes out what
    // the second case added, and the last line checks that set 7 still holds its register. Sets
    // run from 0 to 7, so 8 is refused, and a line without a number works on the current set, here
    // 0.
    const Case cases[] = {
        {"_addsfr syscon", 0, 0, 1},
        {"_addsfr PSW,3", 0, 3, 1},
        {"_addsfr SYSCON,7", 0, 7, 1},
        {"_addsfr SYSCON,8", -2, 0, 1},
        {"_addsfr NOSUCH", -2, 0, 1},
        {"_addsfr PSW,x", -2, 0, 1},
        {"_removesfr PSW,3", 0, 3, 0},
        {"_removesfr SYSCON", 0, 0, 0},
        {"_removesfr SYSCON,8", -2, 7, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Exec(QString::fromLatin1(c.line)), c.result) << c.line;
        EXPECT_EQ(MSfr::SfrSets[size_t(c.set)].Count, c.count) << c.line;
    }
    // The pane shows the current set, which the case _removesfr SYSCON has emptied. The register
    // left in set 7 must not appear.
    EXPECT_TRUE(MSfr::PaneLines().isEmpty());
}

TEST_F(Handlers, ClearTerminalWindowEmptiesThePane) {
    Text2Buffer(QStringLiteral("something\r\n"));
    EXPECT_EQ(Exec(QStringLiteral("_clearterminalwindow")), 0);
    // The echo of the command line itself is gone as well, not only the text written before.
    EXPECT_EQ(Terminal(), QString());
}

// Adds a connected target behind the simulated link. Tests check a command from both ends: what
// the target received or holds, and what the image, the variables and the run state show
// afterwards.
class TargetHandlers : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        MShellcommands::InitShellCommands();
        // The kernel starts with a single feature, so tests can first show a command being refused
        // and then add the feature it needs.
        testing_support::OneKernel({"WRITEBLOCK"});
        MRunState::SetTargetState(MRunState::Connected);
        Start();
    }
    void TearDown() override {
        // The run state is shared by the whole program, so it is set back here, or the next test
        // would start out connected.
        MRunState::SetTargetState(MRunState::NotConnected);
        SimLinkTest::TearDown();
    }
    sim::SimTarget &target() { return link_->target(); }
};

TEST_F(TargetHandlers, WordsGoBetweenTargetImageAndVariables) {
    EXPECT_EQ(Exec(QStringLiteral("_w16 F000,1234")), 0);
    EXPECT_EQ(target().word(0xF000), 0x1234);
    EXPECT_FALSE(MMemory::IsDefined(0xF000));   // _w16 leaves the image alone

    // With a variable as second parameter the word goes into the variable. Without one it goes
    // into the image at the same address, low byte first and marked in sync.
    EXPECT_EQ(Exec(QStringLiteral("_r16 F000,%1")), 0);
    EXPECT_EQ(ScriptVariables[1], 0x1234);
    EXPECT_EQ(Exec(QStringLiteral("_r16 F000")), 0);
    EXPECT_EQ(MMemory::GetByte(0xF000), 0x34);
    EXPECT_TRUE(MMemory::IsInSync(0xF001));

    // Unlike _w16, _mov writes the target and the image together, so the bytes are both defined
    // and in sync.
    EXPECT_EQ(Exec(QStringLiteral("_mov 100,BEEF")), 0);
    EXPECT_EQ(target().word(0x100), 0xBEEF);
    EXPECT_EQ(MMemory::GetByte(0x101), 0xBE);
    EXPECT_EQ(MMemory::GetFlags(0x100), MMemory::Defined | MMemory::InSync);

    MMemory::PutByte(0x200, 0x34);
    MMemory::PutByte(0x201, 0x92);
    // _d16 takes the image address first and the target address second. _u16 below goes the other
    // way, from target address to image address, here with the image address taken from variable
    // 4.
    EXPECT_EQ(Exec(QStringLiteral("_d16 200,F002")), 0);
    EXPECT_EQ(target().word(0xF002), 0x9234);
    ScriptVariables[4] = 0x300;
    EXPECT_EQ(Exec(QStringLiteral("_u16 F000,%4")), 0);
    EXPECT_EQ(MMemory::GetByte(0x300), 0x34);
    EXPECT_EQ(MMemory::GetByte(0x301), 0x12);

    ScriptVariables[5] = -1;
    // Variable 5 is negative and therefore no address. The refused lines must not disturb the
    // exchange, which the check for protocol errors confirms.
    EXPECT_EQ(Exec(QStringLiteral("_w16 %5,1")), -2);
    EXPECT_EQ(Exec(QStringLiteral("_r16 F000,%7x")), -2);
    EXPECT_TRUE(target().protocolErrors().isEmpty()) << target().protocolErrors().join('\n').toStdString();
}

TEST_F(TargetHandlers, WriteSequenceNeedsItsKernelFeature) {
    const int32_t buffer = MPreferences::TransferBufferStartAddress;
    // Without the feature the command stops before it fills the transfer buffer or sends anything.
    EXPECT_EQ(Exec(QStringLiteral("_movseq 100,1,102,2,104")), -5);
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("*ERROR: Feature not supported by this kernel\r\n")));
    EXPECT_FALSE(MMemory::IsDefined(buffer));
    EXPECT_TRUE(link_->sent().isEmpty());

    MKernel::AddFeature("WRITESEQ", -1);
    // The parameters are pairs of address and value: 1 goes to 0x100 and 2 to 0x102. The last
    // address has no value.
    EXPECT_EQ(Exec(QStringLiteral("_movseq 100,1,102,2,104")), 0);
    EXPECT_EQ(target().word(0x100), 0x0001);
    EXPECT_EQ(target().word(0x102), 0x0002);
    EXPECT_EQ(target().word(0x104), 0xCCCC);   // the odd fifth parameter is ignored
    // An entry in the buffer is six bytes long, a four-byte address followed by the word, all low
    // byte first. The second entry therefore starts at 6 with 02 01 for address 0x102, and its
    // value 2 stands at 10.
    EXPECT_EQ(MMemory::GetByte(buffer + 6), 0x02);
    EXPECT_EQ(MMemory::GetByte(buffer + 7), 0x01);
    EXPECT_EQ(MMemory::GetByte(buffer + 10), 0x02);
    EXPECT_TRUE(MMemory::IsInSync(0x103));
}

TEST_F(TargetHandlers, JumpMarksTheUserProgramAndAFailureKeepsTheState) {
    view.calls.clear();
    EXPECT_EQ(Exec(QStringLiteral("_jmp 2000")), 0);
    EXPECT_EQ(MRunState::TargetState(), MRunState::UserProgramRunning);
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    EXPECT_EQ(target().lastRunAddress(), 0x2000u);

    Start();
    MRunState::SetTargetState(MRunState::Connected);
    // The monitor does not answer, so the jump fails with 0x7002 and the state stays Connected. A
    // _call that gets no answer ends in NotConnected instead.
    target().setSilent(true);
    EXPECT_EQ(Exec(QStringLiteral("_jmp 2000")), 28674);
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
}

TEST_F(TargetHandlers, MonitorCommandsOfTheMiscGroup) {
    EXPECT_EQ(Exec(QStringLiteral("_einit")), 0);
    EXPECT_EQ(target().einitCount(), 1);

    EXPECT_EQ(Exec(QStringLiteral("_setprotection 3,A5")), -5);
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("*ERROR: Feature not supported by this kernel\r\n")));
    MKernel::AddFeature("SETPROTECTION", -1);
    EXPECT_EQ(Exec(QStringLiteral("_setprotection 3,00,5A")), 0);
    EXPECT_EQ(target().protectionLevel(), 3);

    // Stands last because the reset takes the target out of the Connected state.
    EXPECT_EQ(Exec(QStringLiteral("_srst")), 0);
    EXPECT_EQ(target().resetCount(), 1);
    EXPECT_EQ(MRunState::TargetState(), MRunState::UserProgramRunning);
}

TEST_F(TargetHandlers, CallPassesItsRegistersAndEndsConnectedOrLost) {
    MKernel::AddFeature("CALL", -1);
    EXPECT_EQ(Exec(QStringLiteral("_call F600,1,2")), 0);
    EXPECT_EQ(target().lastRunAddress(), 0xF600u);
    // Registers not given on the line are passed as 0, so the driver gets a full set of eight.
    EXPECT_EQ(target().lastCallRegisters(), (sim::Registers{1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    EXPECT_TRUE(Terminal().contains("*Driver successfully executed\r\n*Return Parameters:\r\n  R8=0001\r\n"));

    ScriptVariables[1] = -1;
    ScriptVariables[2] = 0x10;
    // The address in variable 2 is valid, but the register value -1 is not, and one bad parameter
    // refuses the whole line.
    EXPECT_EQ(Exec(QStringLiteral("_call %2,%1")), -2);
    EXPECT_EQ(Exec(QStringLiteral("_call %2,5")), 0);
    EXPECT_EQ(target().lastRunAddress(), 0x10u);

    target().setSilent(true);
    // A call without an answer leaves it unknown what the target is doing, so the state drops to
    // NotConnected.
    EXPECT_EQ(Exec(QStringLiteral("_call F600")), int16_t(0x7003));
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

TEST_F(TargetHandlers, PllconAndRstconBelongToTheirFamilies) {
    struct Case {
        const char *line;
        int16_t family;
        bool rstconSfr;
        int16_t result;
    };
    // _pllcon needs family 1. _rstcon needs family 0 and also a register named RSTCON in the list,
    // which is why the same line fails with -6 when that register is missing.
    const Case cases[] = {
        {"_pllcon 1234", 0, true, -6},
        {"_pllcon 1234", 2, true, -6},
        {"_rstcon 1234", 1, true, -6},
        {"_rstcon 1234", 0, false, -6},
        // The family's own command runs and fails only for want of its program.
        {"_pllcon 1234", 1, false, int16_t(0x8004)},
        {"_rstcon 1234", 0, true, int16_t(0x8005)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        MRunState::ControllerFamily = c.family;
        // Empties the register list, so that RSTCON is known only in the cases that add it.
        MPreferences::SfrCount = 0;
        if (c.rstconSfr)
            testing_support::AddSfr("RSTCON", 0xF1E0);
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(Exec(QString::fromLatin1(c.line)), c.result);
        if (c.result == -6)
            EXPECT_TRUE(Terminal().contains("*ERROR: Feature not supported by this controller\r\n"));
        else
            EXPECT_TRUE(Terminal().contains("*ERROR: file ")) << Terminal().toStdString();
    }
    // Even the two accepted commands send nothing, since the missing program file is noticed
    // first.
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(TargetHandlers, SetBaudrateTakesOnlyTheListedRates) {
    // Without a connection the command only changes the setting and the port, so no byte may go
    // out.
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(Exec(QStringLiteral("_setbaudrate 14400")), -2);
    EXPECT_EQ(MPreferences::Baudrate, 9600);
    EXPECT_EQ(Exec(QStringLiteral("_setbaudrate 38400")), 0);
    EXPECT_EQ(MPreferences::Baudrate, 38400);
    EXPECT_TRUE(FComPort::instance().XSerialInterface.Settings().startsWith(" 38400,"));
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(TargetHandlers, ConnectTakesOnlyNoPromptAndDisconnectEndsTheState) {
    // A wrong word must be refused before the port is used or a dialog opens.
    EXPECT_EQ(Exec(QStringLiteral("_connect now")), -2);
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(Exec(QStringLiteral("_disconnect")), 0);
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    // The running monitor answers again on the reopened port.
    EXPECT_EQ(Exec(QStringLiteral("_reconnect")), 0);
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    target().setSilent(true);
    // The target was connected a moment ago, but a reconnect that gets no answer must not keep
    // that state.
    EXPECT_EQ(Exec(QStringLiteral("_reconnect")), int16_t(0x5002));
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

TEST_F(TargetHandlers, SetPSwitchesTheNamedLine) {
    // Each line has two names: RESET is RTS and bsl is DTR. So bsl,0 takes back the level that
    // dtr,1 has set.
    EXPECT_EQ(Exec(QStringLiteral("_setp dtr,1")), 0);
    EXPECT_TRUE(link_->pipe().dtr());
    EXPECT_EQ(Exec(QStringLiteral("_setp RESET,1")), 0);
    EXPECT_TRUE(link_->pipe().rts());
    EXPECT_EQ(Exec(QStringLiteral("_setp bsl,0")), 0);
    EXPECT_FALSE(link_->pipe().dtr());
    EXPECT_EQ(Exec(QStringLiteral("_setp RTS,ON")), -2);   // only 0 and 1 are levels here
    EXPECT_EQ(Exec(QStringLiteral("_setp CTS,0")), -2);
    // RTS is still high from RESET,1, so the refused RTS,ON did not touch it.
    EXPECT_TRUE(link_->pipe().rts());
}

TEST_F(TargetHandlers, SendFileSendsTheBytesOfAnExistingFile) {
    // The length is given because the data start with a zero byte, at which a plain string would
    // end. The bytes 00 and FF show that the file is sent unchanged.
    WriteFile(QStringLiteral("bytes.bin"), QByteArray("\x00\xff\x41", 3));
    EXPECT_EQ(Exec(QStringLiteral("_sendfile bytes.bin")), 0);
    EXPECT_EQ(link_->sent(), QByteArray("\x00\xff\x41", 3));
    EXPECT_EQ(Exec(QStringLiteral("_sendfile none.bin")), -2);
}

TEST_F(TargetHandlers, SendTakesTextOrHexadecimalPairs) {
    struct Case { const char *text; QByteArray bytes; };
    // A leading colon means hexadecimal pairs. In :41424 the single last digit is dropped, and in
    // :4G41 the pair 4G is skipped while 41 is still sent. A colon alone sends nothing and still
    // succeeds.
    const Case cases[] = {{":41424", "AB"}, {":4G41", "A"}, {"AB", "AB"}, {":", ""}};
    for (const Case &c : cases) {
        // A new link for each case, so sent() holds only the bytes of this one.
        Start();
        EXPECT_EQ(Exec(QStringLiteral("_send ") + QLatin1String(c.text)), 0);
        EXPECT_EQ(link_->sent(), c.bytes) << c.text;
    }
}

TEST_F(TargetHandlers, SendOnAClosedPortStopsAtTheFirstByteWithOneMessage) {
    // With 1000 bytes, a loop that went on after the first failure would show a message for each
    // byte.
    WriteFile(QStringLiteral("bytes.bin"), QByteArray(1000, 'x'));
    const char *lines[] = {"_send abcdefgh", "_send :414243", "_sendfile bytes.bin"};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        Start();
        // The port is closed after Start, which opens it, and the dialogs are cleared so that only
        // those of the command are counted.
        FComPort::instance().XSerialInterface.setPortOpen(false);
        dialogs.shown.clear();
        EXPECT_NE(Exec(QLatin1String(line)), 0);
        EXPECT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(link_->sent().isEmpty());
    }
}

} // namespace
