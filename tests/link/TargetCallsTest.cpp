// The target operations that make the running monitor do more than move
// memory: the move to the second serial channel, a driver call with its
// registers, and PLLCON/RSTCON through helper programs.
#include "core/MMemUnits.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "link/FComPort.h"
#include "core/MKernel.h"
#include "link/MTargetCalls.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "core/TerminalLog.h"

#include <QDir>

#include <deque>

using namespace testing_support;
using namespace MRunState;

namespace {

// Drives the switch to the second serial channel, a driver call and the PLLCON/RSTCON setters
// against a simulated target, and compares the result code, the terminal text, the bytes sent and
// the state left behind. The fixture provides a connected state and a kernel with four features,
// but leaves starting the link to each test, since many cases need their own simulator options.
// Tests that loop over a table must clear the terminal for each case, because its text
// accumulates. Simulated routines at a fixed address take the place of target programs, and a
// special dialog class samples the link's lock while a message box is up.
FComPort &port() { return FComPort::instance(); }

class TargetCalls : public SimLinkTest {
protected:
    // The view's call list is emptied last, so a refresh recorded during the setup cannot satisfy
    // a test that looks for one later.
    void SetUp() override {
        SimLinkTest::SetUp();
        OneKernel({"CALL", "WRITEBLOCK", "READBLOCK", "ASC02ASC1"});
        SetTargetState(Connected);
        view.calls.clear();
    }
};

// Answers the message boxes in order and notes the link's lock at each.
class LockWatchingDialogs final : public platform::Dialogs {
public:
    // The lock has to be sampled here, while the box is up, because it reads 0 again once the
    // switch has ended. An empty answer list means Ok, so a case lists answers only when it wants
    // something else.
    platform::MsgResult MsgBox(const QString &text, platform::MsgButtons, platform::MsgIcon, const QString &) override {
        shown << text;
        locks << port().LockFlags;
        if (answers.empty())
            return platform::MsgResult::Ok;
        const platform::MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    QString InputBox(const QString &, const QString &, const QString &, bool) override { return {}; }
    std::deque<platform::MsgResult> answers;
    QStringList shown;
    QList<int> locks;
};

TEST_F(TargetCalls, TheChannelSwitchEndsWithItsLinesAndTheLinkFree) {
    using platform::MsgResult;
    const QString first = QStringLiteral("Communication from ASC0 to ASC1 !");
    const QString second = QStringLiteral("Please change RS232 from ASC0 to ASC1 NOW!");
    struct Case {
        const char *name;
        std::deque<MsgResult> answers;
        bool silent, cableFollows;
        // The flag byte the target offers on the second channel: 0xD5 is accepted, while 0xD4, one
        // bit off, makes the switch fail with -2.
        quint8 flag;
        int16_t result;
        QStringList asked;
        QList<int> locks;   // LockFlags while each box was shown
        QString terminal;
        int channel;        // where the target's monitor listens afterwards
    };
    // A failure before the second box gives -1, one after it gives -2. The target listens on
    // channel 1 in each case but the cancelled one, so a failed switch can still have moved the
    // monitor.
    const Case cases[] = {
        {"switched", {}, false, true, 0xD5, 0, {first, second}, {2, 2},
         "*ASC1 initialisation OK \r\n*ASC1 Ack: AA\r\n*ASC1 Communication Flag OK \r\n"
         "*TamrikZADIz communicated with ASC1 \r\n",
         1},
        {"cancelled", {MsgResult::Cancel}, false, true, 0xD5, -1, {first}, {2}, "", 0},
        {"first channel silent", {}, true, true, 0xD5, -1, {first}, {2}, "*ERROR: ASC1 can not be initialized\r\n", 1},
        {"cable left on the first channel", {}, false, false, 0xD5, -2, {first, second}, {2, 2},
         "*ASC1 initialisation OK \r\n*ERROR: not ACK with ASC1_TBUF received\r\n"
         "*TamrikZADIz communicated with ASC1 failed\r\n",
         1},
        {"wrong flag", {}, false, true, 0xD4, -2, {first, second}, {2, 2},
         "*ASC1 initialisation OK \r\n*ASC1 Ack: AA\r\n*ERROR: NO ASC1 Communication Flag \r\n"
         "*TamrikZADIz communicated with ASC1 failed\r\n",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimOptions o = Running();
        o.cableFollowsSwitch = c.cableFollows;
        o.asc1Flag = c.flag;
        Start(o);
        link_->target().setSilent(c.silent);
        LockWatchingDialogs boxes;
        boxes.answers = c.answers;
        // These boxes live for one pass of the loop only, so the fixture's own dialogs are
        // installed again directly after the call, before the object goes out of scope.
        platform::install(&boxes);
        // A loaded driver and a selection are planted so that finding both gone afterwards means
        // something. They are expected to be gone in each case, the cancelled one included.
        MPreferences::MemUnitCount = 1;
        MPreferences::MemUnits[0].DriverLoaded = true;
        MSelections::AddSelection(0x1000, 0x10FF);
        TerminalLog::instance().ClearTerminal();

        EXPECT_EQ(MCommands::SwitchToAsc1(), c.result);
        platform::install(&dialogs);
        EXPECT_EQ(boxes.shown, c.asked);
        EXPECT_EQ(boxes.locks, c.locks);
        EXPECT_EQ(Terminal(), c.terminal);
        EXPECT_EQ(link_->target().monitorChannel(), c.channel);
        // Whatever the outcome, the lock is back from 2 to 0, the receive event is on again with a
        // threshold of 1, and no exchange is left open.
        EXPECT_EQ(port().LockFlags, 0);
        EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
        EXPECT_FALSE(port().ExchangeRunning());
        EXPECT_EQ(TargetState(), Connected);
        EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
        EXPECT_FALSE(MPreferences::MemUnits[0].DriverLoaded);
        // Only the case with the silent first channel meets this condition. A single byte went
        // out, and nothing followed it once the answer failed to come.
        if (c.answers.empty() && c.result == -1 && c.silent) {
            EXPECT_EQ(link_->sent(), QByteArray(1, char(MPreferences::MessageBytes.C_ASC1_CON)));
        }
        // Only the cancelled case supplies answers. The first box comes before the first byte, so
        // cancelling leaves the target untouched.
        if (!c.answers.empty()) {
            EXPECT_TRUE(link_->sent().isEmpty());
        }
    }
}

TEST_F(TargetCalls, AfterTheSwitchTheMonitorAnswersOnTheSecondChannel) {
    Start();
    ASSERT_EQ(MCommands::SwitchToAsc1(), 0);
    EXPECT_TRUE(view.calls.contains("RefreshMemory"));
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    // The word is read back from the simulator's memory directly, not over the link, so the check
    // does not depend on a second command working.
    EXPECT_EQ(port().Cmd_WriteWord(0x8000, 0x1234), 0);
    EXPECT_EQ(link_->target().word(0x8000), 0x1234);
}

// The connection is checked before the kernel. Here the missing feature returns -101 without a
// terminal line, unlike the driver call, which reports it; neither refusal gets as far as a
// message box.
TEST_F(TargetCalls, TheSwitchNeedsTheConnectionAndTheKernelFeature) {
    Start();
    SetTargetState(NotConnected);
    EXPECT_EQ(MCommands::SwitchToAsc1(), -100);
    EXPECT_EQ(Terminal(), "*ERROR: Not Connected to Target\r\n");
    SetTargetState(Connected);
    MKernel::RemoveFeature("ASC02ASC1", -1);
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::SwitchToAsc1(), -101);
    EXPECT_EQ(Terminal(), "");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(TargetCalls, ADriverCallShowsTheReturnedRegistersAndLeavesTheStateToTheCaller) {
    Start();
    // Starts at a value that differs from DriverRunning, so the check below also fails if the
    // routine was not run.
    int16_t stateDuringCall = -1;
    link_->target().setRoutine(0x00E000, [&](sim::SimTarget &, quint32, const sim::Registers &) {
        stateDuringCall = TargetState();
        return sim::RoutineResult{{0x0001, 0x0022, 0x0333, 0x4444, 0xFFFF, 0x0000, 0x0007, 0x8000}, 20, true};
    });
    FComPort::Registers r{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(MCommands::CallDriver(0x00E000, r), 0);
    EXPECT_EQ(stateDuringCall, DriverRunning);
    // The state is still DriverRunning although the driver has returned. CallDriver does not set
    // it back on success, so its caller has to.
    EXPECT_EQ(TargetState(), DriverRunning);
    EXPECT_EQ(link_->target().lastCallRegisters(), (sim::Registers{1, 2, 3, 4, 5, 6, 7, 8}));
    // The array is both input and output: the eight values passed in are replaced by the returned
    // ones. The values differ from each other, so a swapped pair would show.
    EXPECT_EQ(r, (FComPort::Registers{0x0001, 0x0022, 0x0333, 0x4444, 0xFFFF, 0x0000, 0x0007, 0x8000}));
    EXPECT_EQ(Terminal(), "*Driver successfully executed\r\n*Return Parameters:\r\n"
                          "  R8=0001\r\n  R9=0022\r\n  R10=0333\r\n  R11=4444\r\n"
                          "  R12=FFFF\r\n  R13=0000\r\n  R14=0007\r\n  R15=8000\r\n");
    // No trailing zero byte after the registers.
    EXPECT_EQ(link_->sent().size(), 1 + 3 + 16);
}

TEST_F(TargetCalls, AFailedDriverCallLosesTheTargetWithTheLinkFree) {
    struct Case {
        const char *name;
        int wrongAck;    // the call's acknowledges: 1 first, 2 the closing one
        bool returns;
    };
    const Case cases[] = {{"wrong closing acknowledge", 2, true}, {"no return within ten time limits", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimOptions o = Running();
        o.wrongAck = c.wrongAck;
        Start(o);
        // The previous case ended with NotConnected, which would have this call refused before it
        // reached the target.
        SetTargetState(Connected);
        TerminalLog::instance().ClearTerminal();
        link_->target().setRoutine(0x00E000, [&](sim::SimTarget &, quint32, const sim::Registers &) {
            return sim::RoutineResult{{9, 9, 9, 9, 9, 9, 9, 9}, 0, c.returns};
        });
        FComPort::Registers r{1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(MCommands::CallDriver(0x00E000, r), -1);
        EXPECT_EQ(Terminal(), "*ERROR: Wrong acknowledge received\r\n");
        EXPECT_EQ(TargetState(), NotConnected);
        // The caller's registers are replaced only on success: they still hold 1 to 8 although the
        // routine supplied nines.
        EXPECT_EQ(r, (FComPort::Registers{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(port().LockFlags, 0);
        EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
        EXPECT_FALSE(port().ExchangeRunning());
    }
}

TEST_F(TargetCalls, ADriverCallIsRefusedBeforeTheStateChanges) {
    Start();
    struct Case {
        const char *name;
        bool connected, call;
        // Both fields are wider than what the target takes, so the table can hold values just past
        // the limit: 0x10000 is one more than a 16-bit register holds, 0x1000000 one more than a
        // 24-bit address.
        int32_t address, r8;
        int16_t result;
        QString terminal;
    };
    const Case cases[] = {
        {"not connected", false, true, 0xE000, 0, -100, "*ERROR: Not Connected to Target\r\n"},
        {"kernel without CALL", true, false, 0xE000, 0, -101, "*ERROR: Kernel feature not supported \r\n"},
        {"register beyond 16 bits", true, true, 0xE000, 0x10000, -1, "*ERROR: R8 value 10000 does not fit 16 bits\r\n"},
        {"address beyond 24 bits", true, true, 0x1000000, 0, -1,
         "*ERROR: Call address 1000000 is outside the target's address space\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetTargetState(c.connected ? Connected : NotConnected);
        // CALL is missing for one case only and is put back for the next, otherwise the register
        // and address cases would end with -101 and not reach their own checks.
        if (!c.call)
            MKernel::RemoveFeature("CALL", -1);
        else if (!MKernel::HasFeature("CALL"))
            MKernel::AddFeature("CALL", -1);
        TerminalLog::instance().ClearTerminal();
        FComPort::Registers r{c.r8, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(MCommands::CallDriver(c.address, r), c.result);
        EXPECT_EQ(Terminal(), c.terminal);
        EXPECT_EQ(TargetState(), c.connected ? Connected : NotConnected);
    }
    // The link is started once, before the loop, so this covers the four refusals together.
    EXPECT_TRUE(link_->sent().isEmpty());
}

// A helper program of four bytes at E000 that the simulated chip runs as
// "write R8 to the register, hand back what it holds then".
class HelperPrograms : public TargetCalls {
protected:
    // The first line is an Intel HEX record: 4 bytes at E000, type 00, data DEADBEEF. Its checksum
    // makes the byte sum zero: 04+E0+00+00 and the data add up to 41C, and 1C+E4 ends in 00.
    // Changing the data or the address means recomputing E4.
    void WriteHelper(const char *path) {
        WriteFile(QString::fromLatin1(path), ":04E00000DEADBEEFE4\r\n:00000001FF\r\n");
    }
    // The argument is the value handed back in R8; the address is fixed at E000 and has to match
    // the record in WriteHelper.
    void RunHelpersAt(quint16 readBack) {
        link_->target().setRoutine(0x00E000, [this, readBack](sim::SimTarget &, quint32, const sim::Registers &in) {
            written = in[0];
            return sim::RoutineResult{{readBack, 0, 0, 0, 0, 0, 0, 0}, 5, true};
        });
    }
    // Holds the R8 the helper received; -1 is no 16-bit value, so it marks that no helper has run
    // yet.
    int written = -1;
};

TEST_F(HelperPrograms, TheValueGoesInR8AndTheReturnedR8IsShownAndKept) {
    struct Case {
        const char *name, *file;
        int16_t (*set)(int32_t &);
        const char *line;
    };
    const Case cases[] = {
        {"PLLCON", "qzprog/pllcon.hex", MCommands::SetPllcon, "PLLCON set to 9234\r\n"},
        {"RSTCON", "viziro/rstcon.hex", MCommands::SetRstcon, "RSTCON set to 9234\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        SetTargetState(Connected);
        WriteHelper(c.file);
        // 0x9234 differs from the requested 0x1234, so the value and the terminal line checked
        // below can only come from the returned R8, not from an echo of the request.
        RunHelpersAt(0x9234);
        // The list outlives a pass of the loop, so it is emptied first; the count of 1 expected
        // below depends on that.
        MSelections::ClearSelections();
        MSelections::AddSelection(0x2000, 0x20FF);
        TerminalLog::instance().ClearTerminal();
        int32_t value = 0x1234;
        EXPECT_EQ(c.set(value), 0);
        EXPECT_EQ(written, 0x1234);
        EXPECT_EQ(value, 0x9234);
        EXPECT_TRUE(Terminal().endsWith(QString::fromLatin1(c.line))) << Terminal().toStdString();
        EXPECT_EQ(link_->target().read(0xE000, 4), QByteArray::fromHex("DEADBEEF"));
        EXPECT_EQ(link_->target().lastRunAddress(), 0xE000u);
        // The selection list is as before; the program stays in the image.
        ASSERT_EQ(MSelections::SelectionList.SelectionCount, 1);
        EXPECT_EQ(MSelections::SelectionList.SelectionStart[0], 0x2000);
        EXPECT_EQ(link_->target().protocolErrors(), QStringList());
        EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);
    }
}

TEST_F(HelperPrograms, FailuresEndWithTheirOwnLine) {
    struct Case {
        const char *name;
        int16_t (*set)(int32_t &);
        const char *file;   // written when given
        bool connected;
        int16_t result;
        QString last;
    };
    // The two cases without a program stay first: nothing in the loop deletes a file that
    // WriteHelper has written, and a leftover one would let them get past the missing file. The
    // RSTCON line ends with the result code, the PLLCON line does not.
    const Case cases[] = {
        {"PLLCON without its program", MCommands::SetPllcon, nullptr, true, -1, "Error setting PLLCON \r\n"},
        {"RSTCON without its program", MCommands::SetRstcon, nullptr, true, -1, "Error setting RSTCON -1\r\n"},
        {"PLLCON not connected", MCommands::SetPllcon, "qzprog/pllcon.hex", false, -100, "Error setting PLLCON \r\n"},
        {"RSTCON not connected", MCommands::SetRstcon, "viziro/rstcon.hex", false, -100, "Error setting RSTCON -100\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (c.file)
            WriteHelper(c.file);
        SetTargetState(c.connected ? Connected : NotConnected);
        TerminalLog::instance().ClearTerminal();
        int32_t value = 0x1234;
        EXPECT_EQ(c.set(value), c.result);
        // On failure the caller's value stays as it was, so it cannot be mistaken for one read
        // back from the chip.
        EXPECT_EQ(value, 0x1234);
        EXPECT_TRUE(Terminal().endsWith(c.last)) << Terminal().toStdString();
        if (!c.file)
            EXPECT_TRUE(Terminal().startsWith("*ERROR: file ")) << Terminal().toStdString();
        else
            EXPECT_TRUE(Terminal().contains("*ERROR: Not Connected to Target\r\n"));
        EXPECT_TRUE(link_->sent().isEmpty());
    }
}

} // namespace
