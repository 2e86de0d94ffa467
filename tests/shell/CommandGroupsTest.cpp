// Every command of the shell groups as its table has it: per group one table
// of lines with their result and effect, run through the executor against
// the simulated board (connected where the row says so).
#include "core/MExit.h"
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "tests/support/CaseName.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

#include <QFile>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

namespace {

using MVariables::ScriptVariables;

// Needed ahead of the table type because the two refer to each other: the callbacks of a row take
// a CommandGroups reference, and CommandGroups derives from an interface templated on the row.
class CommandGroups;

// One row of a table. The fixture's SetUp has already run when `given` adjusts the state; then
// `line` is executed, its return value compared with `result`, and `then` looks at what changed.
// Rows are brace-initialised by position, so the order of the fields matters to every table below.
struct GroupCase {
    // Holds blanks, which GoogleTest does not accept in the name of a parameterised test; the
    // suites therefore pass CaseName() as their name generator.
    const char *name;
    std::function<void(CommandGroups &)> given;   // may be empty
    // The full command with its parameters, as typed in the shell. Address and value parameters
    // are hexadecimal, so `_binload a.bin,200` puts 'X' at 0x200 and 'Y' at 0x201; `%n` stands for
    // ScriptVariables[n].
    const char *line;
    // Zero is not proof that the work succeeded: a read into a variable that gets no answer and a
    // sub-script that fails both return 0. Such rows need `then`, where there is something to look
    // at.
    int16_t result;
    // Runs even when the result did not match, since the comparison in the test is a non-fatal
    // EXPECT.
    std::function<void(CommandGroups &)> then;    // the effect; may be empty
};

// A failing row names its line, not the bytes of the case.
void PrintTo(const GroupCase &c, std::ostream *os) { *os << c.line; }

// Fixture and access point for the rows. Their callbacks are lambdas outside the class, so they
// reach the simulated link, the terminal text, the files and the dialogs through the public
// methods here. Most of the state under test is global (MMemory, MSelections, MRunState,
// MPreferences), which is why SetUp builds a known start for each row and TearDown puts back what
// a command may have switched.
class CommandGroups : public testing_support::SimLinkTest, public testing::WithParamInterface<GroupCase> {
public:
    // Every row starts from the same picture: sixteen defined bytes 00 to 0F at 0x100 to 0x10F,
    // one selection over the first four, and SYSCON as a known register. The expected numbers in
    // the tables are derived from it, so a change here moves many of them.
    void SetUp() override {
        SimLinkTest::SetUp();
        MShellcommands::InitShellCommands();
        // The rows for _movseq, _setprotection and _movemonitor expect to be refused for want of a
        // kernel feature. Adding names to this list can change their results.
        testing_support::OneKernel({"WRITEBLOCK", "READBLOCK", "READWORD", "WRITEWORD", "CALL", "JMP", "EINIT"});
        // Rows refer to this register in three ways: by name (`_addsfr syscon,3`, in either case),
        // by its address 0xFF12 on the board, and by index 0 in the calls of AddSfrToSet.
        testing_support::AddSfr("SYSCON", 0xFF12);
        // The SFR rows count from empty sets: after one `_addsfr` set 3 must hold exactly 1 entry,
        // and after removing the only entry the current set must hold 0.
        MSfr::InitSfrSets();
        Start();
        MMemory::InitMemory();
        // Leaves index 0 free for the selection added at the end of SetUp, which the move and
        // remove rows address by that index.
        MSelections::ClearSelections();
        // The end is exclusive, so 0x10F is the last byte filled. Only the low byte of the address
        // is stored: 0x100 gets 00, 0x103 gets 03, 0x10F gets 0F. A byte that turns up elsewhere
        // thus tells where it came from.
        for (int32_t a = 0x100; a < 0x110; ++a) {
            MMemory::PutByte(a, uint8_t(a));
            // Value and defined flag are separate: the row for _clearmemory finds the flag gone at
            // 0x100 while 0x101 still reads 01.
            MMemory::SetDefined(a, true);
        }
        // Both bounds are inclusive, so this covers four bytes. With a further selection 0x106 to
        // 0x106, `_binsave out.bin,EE` writes 00 01 02 03 EE EE 06, seven bytes with the gap at
        // 0x104 and 0x105 filled; without the fill value the file has five.
        MSelections::AddSelection(0x100, 0x103);
    }
    // The values reset here are global and would otherwise carry over into the next row run in the
    // same process. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        // Rows end in different states: Connected after a transfer, UserProgramRunning after _jmp
        // or _srst. The rows that expect "Not Connected to Target" depend on this reset.
        MRunState::SetTargetState(MRunState::NotConnected);
        MRunState::UserAbort = 0;
        // The _quit row leaves an exit request standing, which must not reach the rows after it.
        MExit::Reset();
        // Drops the register added in SetUp, so that SYSCON is entry 0 again for the next row
        // instead of being added behind an old one.
        MPreferences::SfrCount = 0;
        SimLinkTest::TearDown();
    }

    // Sets the state directly and exchanges nothing with the board. Sent() therefore stays empty
    // until the command itself transmits, which the rows for _movseq and _setprotection rely on.
    void Connected() { MRunState::SetTargetState(MRunState::Connected); }
    // The far side of the link. Writing here in `given` changes the target without touching the
    // image in MMemory, so a row can tell the two apart.
    sim::SimTarget &Board() { return link_->target(); }
    // Raw bytes that went out on the link. An empty result shows that a command was refused before
    // it transmitted anything. For `_send :4G41` it is just "A": 4G is no hexadecimal pair and is
    // left out, 41 is sent.
    const QByteArray &Sent() const { return link_->sent(); }
    // Terminal text since the test cleared it, beginning with the echo of the line, as in
    // `>_help`.
    QString Shown() const { return Terminal(); }
    // Latin-1 maps each byte to one character, so binary files can be compared as well. An
    // expected text that contains a 00 byte needs its length given explicitly, or it would end
    // there.
    QString File(const QString &name) const { return QString::fromLatin1(ReadFile(name)); }
    QString Write(const QString &name, const QByteArray &text) const { return WriteFile(name, text); }
    QString Folder() const { return ProgramDir(); }
    ::testing_support::ScriptedDialogs &Boxes() { return dialogs; }
    static int Selections() { return MSelections::SelectionList.SelectionCount; }
    // Reads the slot without checking it against the count, so the caller must name a used index.
    // `_moveselection 0,10` shifts the start from 0x100 to 0x110, as the distance is hexadecimal.
    static int32_t First(int i) { return MSelections::SelectionList.SelectionStart[size_t(i)]; }
    // Address of the last byte inside the selection, not the one after it.
    static int32_t Last(int i) { return MSelections::SelectionList.SelectionEnd[size_t(i)]; }
};

// The one test body for all tables. The order is fixed: preparation, clearing the terminal,
// execution, then the check of the effect.
TEST_P(CommandGroups, EachLineDoesWhatItsTableSays) {
    const GroupCase &c = GetParam();
    // Calling an empty std::function throws std::bad_function_call, so rows that pass Nothing have
    // to be skipped here.
    if (c.given)
        c.given(*this);
    // Comes after `given`, because a preparation may itself run a command: the paste row executes
    // `_copy` first, and its output must not mix with that of the line under test.
    TerminalLog::instance().ClearTerminal();
    // Not fatal on purpose of the flow: the effect is still checked after a wrong result, and the
    // message carries the line and the terminal text, where the command prints its error.
    EXPECT_EQ(MCommands::ExecuteShellCommand(QString::fromLatin1(c.line), false), c.result)
        << c.line << "\n" << Terminal().toStdString();
    if (c.then)
        c.then(*this);
}

// An empty function with the exact type of the two callback fields; it tests as false, which makes
// the test skip that step.
const auto Nothing = std::function<void(CommandGroups &)>();
// Result for a parameter the command cannot use, such as a missing file, an unused selection
// index, an unknown word or a negative variable given as an address. It differs from the -3 that
// `_help x` returns for a parameter too many.
constexpr int16_t Rejected = -2;

// ---- 1 help -----------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    Help, CommandGroups,
    testing::Values(
        GroupCase{"help lists group 1 first", Nothing, "_help", 0,
                  [](CommandGroups &t) {
                      // Pins the start of the listing: echo, the two commands of the first group,
                      // then the heading of the next group with its rule of 35 asterisks. A
                      // command added to the first group changes this text.
                      EXPECT_TRUE(t.Shown().startsWith(">_help\r\nList all shell commands: _help\r\nTest: _test\r\n"
                                                       "\r\nFILE FUNCTIONS\r\n" + QString(35, '*') + "\r\n"));
                      // _idreg can be executed, as the NotDocumented table shows, but the help
                      // must not list it.
                      EXPECT_FALSE(t.Shown().contains("_idreg"));
                  }},
        GroupCase{"test", Nothing, "_test", 0, [](CommandGroups &t) { EXPECT_TRUE(t.Shown().endsWith("\r\n38F00A\r\n")); }},
        GroupCase{"help takes no parameter", Nothing, "_help x", -3,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().endsWith("usage: _help\r\n")); }}),
    testing_support::CaseName());

// ---- 2 files ----------------------------------------------------------------
const QByteArray Hex = ":0400000001020304F2\r\n:00000001FF\r\n";

// The files are written and read under the bare name used in the command line. In Hex the first
// record holds four bytes for address 0; its bytes before the checksum add up to 0E, and F2 brings
// the sum to 00 modulo 256. The index of _savex is padded to six digits, so %3 = 5 gives
// dump000005.hex.
INSTANTIATE_TEST_SUITE_P(
    File, CommandGroups,
    testing::Values(
        GroupCase{"load", [](CommandGroups &t) { t.Write("a.hex", Hex); }, "_load a.hex", 0,
                  [](CommandGroups &t) {
                      // SetUp already left one selection, so a load that put its range on top of
                      // it would show 2.
                      EXPECT_EQ(t.Selections(), 1);
                      EXPECT_EQ(MMemory::GetByte(0), 1);
                  }},
        GroupCase{"load of a missing file", Nothing, "_load none.hex", Rejected,
                  [](CommandGroups &t) { EXPECT_EQ(t.Selections(), 1); }},
        GroupCase{"load srec", [](CommandGroups &t) { t.Write("a.sre", "S1070000A1A2A3A4D1\r\nS9030000FC\r\n"); },
                  "_loadsre a.sre", 0, [](CommandGroups &) { EXPECT_EQ(MMemory::GetByte(3), 0xA4); }},
        GroupCase{"binload at an offset", [](CommandGroups &t) { t.Write("a.bin", "XY"); }, "_binload a.bin,200", 0,
                  [](CommandGroups &) { EXPECT_EQ(MMemory::GetByte(0x201), 'Y'); }},
        GroupCase{"save with record size and format", Nothing, "_save out.hex,2,32", 0,
                  [](CommandGroups &t) {
                      // Format 32 opens with an extended linear address record (type 04) for the
                      // upper half 0000. Record size 2 then gives 02 bytes at 0100 with data 00
                      // 01; 02 + 01 + 00 + 01 is 04, hence the checksum FC.
                      EXPECT_TRUE(t.File("out.hex").startsWith(":020000040000FA\r\n:020100000001FC\r\n"))
                          << t.File("out.hex").toStdString();
                  }},
        GroupCase{"savesre S2", Nothing, "_savesre out.sre,4,28", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.File("out.sre").contains("S2080001000001020")); }},
        GroupCase{"binsave filled", [](CommandGroups &) { MSelections::AddSelection(0x106, 0x106); },
                  "_binsave out.bin,EE", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.File("out.bin"), QString::fromLatin1("\x00\x01\x02\x03\xEE\xEE\x06", 7)); }},
        GroupCase{"binsave leaves gaps out", [](CommandGroups &) { MSelections::AddSelection(0x106, 0x106); },
                  "_binsave out.bin", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.File("out.bin"), QString::fromLatin1("\x00\x01\x02\x03\x06", 5)); }},
        GroupCase{"savex indexed name", [](CommandGroups &) { ScriptVariables[3] = 5; }, "_savex dump,%3", 0,
                  [](CommandGroups &t) { EXPECT_FALSE(t.File("dump000005.hex").isEmpty()); }},
        GroupCase{"savex without a variable", Nothing, "_savex dump,%x", Rejected, Nothing},
        GroupCase{"setpath", Nothing, "_setpath script,C:\\data", 0,
                  [](CommandGroups &) { EXPECT_EQ(MPreferences::PathScript, "C:\\data"); }},
        GroupCase{"setpath of an unknown kind", Nothing, "_setpath temp,C:\\data", Rejected, Nothing}),
    testing_support::CaseName());

// ---- 3 hex editor -----------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    HexEditor, CommandGroups,
    testing::Values(
        GroupCase{"copy", Nothing, "_copy", 0,
                  [](CommandGroups &) { EXPECT_EQ(MSelections::SavedSelections.SelectionCount, 1); }},
        GroupCase{"cut", Nothing, "_cut", 0, [](CommandGroups &) { EXPECT_FALSE(MMemory::IsDefined(0x102)); }},
        GroupCase{"paste", [](CommandGroups &) { MCommands::ExecuteShellCommand("_copy", false); }, "_paste 400", 0,
                  [](CommandGroups &) {
                      // The target 400 takes the place of the selection's start, so the byte from
                      // 0x103 lands at 0x403.
                      EXPECT_EQ(MMemory::GetByte(0x403), 0x03);
                      // 0x403 was undefined before, so the paste has to carry the defined flag
                      // along with the value.
                      EXPECT_TRUE(MMemory::IsDefined(0x403));
                  }},
        GroupCase{"paste at a negative variable", [](CommandGroups &) { ScriptVariables[4] = -1; }, "_paste %4", Rejected,
                  Nothing},
        GroupCase{"fill bytes", Nothing, "_fillmemory 00FF", 0,
                  [](CommandGroups &) { EXPECT_EQ(MMemory::GetByte(0x101), 0xFF); }},
        GroupCase{"fill words", Nothing, "_fillmemory 100", 0,
                  [](CommandGroups &) {
                      // 100 exceeds one byte and is filled as the word 0x0100, low byte first: 00
                      // at even addresses, 01 at odd ones. The row before shows that the size of
                      // the value decides, not the number of digits, as 00FF fills bytes.
                      EXPECT_EQ(MMemory::GetByte(0x102), 0x00);
                      EXPECT_EQ(MMemory::GetByte(0x103), 0x01);
                  }},
        GroupCase{"clearmemory unreads", Nothing, "_clearmemory", 0,
                  [](CommandGroups &) {
                      // Only the flag is taken away; the value underneath stays, as the next check
                      // shows.
                      EXPECT_FALSE(MMemory::IsDefined(0x100));
                      EXPECT_EQ(MMemory::GetByte(0x101), 0x01);
                  }},
        GroupCase{"randomfill", [](CommandGroups &) { MMemory::SetInSync(0x100, true); }, "_randomfill", 0,
                  [](CommandGroups &) {
                      // The values are random and cannot be predicted, so the row checks the flags
                      // alone.
                      EXPECT_TRUE(MMemory::IsDefined(0x100));
                      // `given` marked the byte as equal to the target. After the image has been
                      // overwritten this no longer holds, so the fill must drop the mark.
                      EXPECT_FALSE(MMemory::IsInSync(0x100));
                  }}),
    testing_support::CaseName());

// ---- 4 selections -----------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    Selection, CommandGroups,
    testing::Values(
        GroupCase{"add", Nothing, "_addselection 200,2FF", 0,
                  [](CommandGroups &t) {
                      // The new range joins the one from SetUp and takes index 1.
                      EXPECT_EQ(t.Selections(), 2);
                      EXPECT_EQ(t.Last(1), 0x2FF);
                  }},
        GroupCase{"add from a negative variable", [](CommandGroups &) { ScriptVariables[1] = -1; },
                  "_addselection %1,200", Rejected, [](CommandGroups &t) { EXPECT_EQ(t.Selections(), 1); }},
        GroupCase{"clear", Nothing, "_clearselections", 0, [](CommandGroups &t) { EXPECT_EQ(t.Selections(), 0); }},
        GroupCase{"show", Nothing, "_showselections", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().endsWith("Selection 0: 000100 to 000103\r\n")); }},
        GroupCase{"move", Nothing, "_moveselection 0,10", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.First(0), 0x110); }},
        GroupCase{"move by a variable", [](CommandGroups &) { ScriptVariables[2] = 0x20; }, "_moveselection 0,%2", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.First(0), 0x120); }},
        GroupCase{"move an unused index", Nothing, "_moveselection 5,10", Rejected,
                  [](CommandGroups &t) { EXPECT_EQ(t.First(0), 0x100); }},
        GroupCase{"remove", Nothing, "_removeselection 0", 0, [](CommandGroups &t) { EXPECT_EQ(t.Selections(), 0); }},
        GroupCase{"remove an unused index", Nothing, "_removeselection 2000", Rejected,
                  [](CommandGroups &t) { EXPECT_EQ(t.Selections(), 1); }}),
    testing_support::CaseName());

// ---- 5 connection, 6 transfer, 7 execution ------------------------------------
const auto ConnectedBoard = [](CommandGroups &t) { t.Connected(); };

// The _reconnect row starts without ConnectedBoard, so the Connected state it finds at the end was
// set by the command. `_connect now` must be refused before a byte goes out.
INSTANTIATE_TEST_SUITE_P(
    TargetConnection, CommandGroups,
    testing::Values(
        GroupCase{"connect with another word", Nothing, "_connect now", Rejected,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Sent().isEmpty()); }},
        GroupCase{"disconnect", ConnectedBoard, "_disconnect", 0,
                  [](CommandGroups &) { EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected); }},
        GroupCase{"reconnect to the running monitor", Nothing, "_reconnect", 0,
                  [](CommandGroups &) { EXPECT_EQ(MRunState::TargetState(), MRunState::Connected); }}),
    testing_support::CaseName());

// Data moves between the image in MMemory and the board, and each row checks the side that should
// have changed. Words are stored low byte first: `_d16 102,F004` takes 02 and 03 from the image
// and writes 0x0302.
INSTANTIATE_TEST_SUITE_P(
    TargetTransfer, CommandGroups,
    testing::Values(
        GroupCase{"download", ConnectedBoard, "_download", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Board().read(0x100, 4), QByteArray("\x00\x01\x02\x03", 4)); }},
        GroupCase{"download while not connected", Nothing, "_download", 24577,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("*ERROR: Not Connected to Target")); }},
        GroupCase{"upload", [](CommandGroups &t) {
                      t.Connected();
                      // Written to the board only. The image holds 02 at 0x102 until the upload
                      // replaces it with 'Y', the third byte of the selection.
                      t.Board().write(0x100, "WXYZ");
                  },
                  "_upload", 0, [](CommandGroups &) { EXPECT_EQ(MMemory::GetByte(0x102), 'Y'); }},
        GroupCase{"compare into a file", ConnectedBoard, "_compare diff.txt", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("*Compare")) << t.Shown().toStdString(); }},
        GroupCase{"mov to an SFR", ConnectedBoard, "_mov SYSCON,1234", 0,
                  [](CommandGroups &t) {
                      // The name is resolved to 0xFF12 through the SFR table filled in SetUp.
                      EXPECT_EQ(t.Board().word(0xFF12), 0x1234);
                      // Looks at the high byte of the word, which shows that the command marks
                      // both bytes in the image and not just the one at the given address.
                      EXPECT_EQ(MMemory::GetFlags(0xFF13), MMemory::Defined | MMemory::InSync);
                  }},
        GroupCase{"movseq needs its feature", ConnectedBoard, "_movseq 200,1", -5,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Sent().isEmpty()); }},
        GroupCase{"r16 into a variable", [](CommandGroups &t) {
                      t.Connected();
                      // The top bit is set on purpose of the check: the variable must receive
                      // 0xBEEF as a positive number, not sign-extended, because a negative value
                      // is how a failed read shows in the next row.
                      t.Board().setWord(0xF000, 0xBEEF);
                  },
                  "_r16 F000,%1", 0, [](CommandGroups &) { EXPECT_EQ(ScriptVariables[1], 0xBEEF); }},
        GroupCase{"r16 failed into a variable", [](CommandGroups &t) {
                      t.Connected();
                      // With no answer from the board the command still returns 0; a script has to
                      // test the variable for a negative value.
                      t.Board().setSilent(true);
                  },
                  "_r16 F000,%1", 0, [](CommandGroups &) { EXPECT_LT(ScriptVariables[1], 0); }},
        GroupCase{"r16 failed into the image", [](CommandGroups &t) {
                      t.Connected();
                      // The same failure without a variable to carry it, so here the result of the
                      // command itself reports it.
                      t.Board().setSilent(true);
                  },
                  "_r16 F000", 24582, Nothing},
        GroupCase{"w16 from variables", [](CommandGroups &t) {
                      t.Connected();
                      // Address and value both come from variables, in contrast to _d16, which
                      // takes its word from the image.
                      ScriptVariables[1] = 0xF002;
                      ScriptVariables[2] = 0x55AA;
                  },
                  "_w16 %1,%2", 0,
                  [](CommandGroups &t) {
                      EXPECT_EQ(t.Board().word(0xF002), 0x55AA);
                      // The word did not pass through the image, so its address must remain
                      // undefined there.
                      EXPECT_FALSE(MMemory::IsDefined(0xF002));
                  }},
        GroupCase{"d16 image to target", ConnectedBoard, "_d16 102,F004", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Board().word(0xF004), 0x0302); }},
        GroupCase{"u16 target to image", [](CommandGroups &t) {
                      t.Connected();
                      t.Board().setWord(0xF006, 0x1234);
                  },
                  "_u16 F006,300", 0,
                  [](CommandGroups &) {
                      // 0x1234 is stored low byte first, 34 at 0x300 and 12 at 0x301.
                      EXPECT_EQ(MMemory::GetByte(0x300), 0x34);
                      EXPECT_EQ(MMemory::GetFlags(0x301), MMemory::Defined | MMemory::InSync);
                  }},
        GroupCase{"u16 from a negative variable", [](CommandGroups &) { ScriptVariables[1] = -5; }, "_u16 %1,300",
                  Rejected, Nothing}),
    testing_support::CaseName());

// These rows turn on who has control afterwards. _srst and _jmp hand the target to the user
// program, whereas _call comes back and leaves the connection usable.
INSTANTIATE_TEST_SUITE_P(
    TargetExecution, CommandGroups,
    testing::Values(
        GroupCase{"software reset", ConnectedBoard, "_srst", 0,
                  [](CommandGroups &) { EXPECT_EQ(MRunState::TargetState(), MRunState::UserProgramRunning); }},
        GroupCase{"jump", ConnectedBoard, "_jmp 2000", 0,
                  [](CommandGroups &t) {
                      EXPECT_EQ(MRunState::TargetState(), MRunState::UserProgramRunning);
                      EXPECT_EQ(t.Board().lastRunAddress(), 0x2000u);
                  }},
        GroupCase{"jump unanswered keeps the state", [](CommandGroups &t) {
                      t.Connected();
                      // A jump that is not acknowledged must not be taken as done: the state stays
                      // Connected and the command returns an error.
                      t.Board().setSilent(true);
                  },
                  "_jmp 2000", 28674, [](CommandGroups &) { EXPECT_EQ(MRunState::TargetState(), MRunState::Connected); }},
        GroupCase{"call with registers", ConnectedBoard, "_call F600,1,2", 0,
                  [](CommandGroups &t) {
                      const auto r = t.Board().lastCallRegisters();
                      // The first parameter, F600, is the address; the ones after it fill the
                      // registers from index 0 up, and those not given are passed as 0, checked
                      // here on index 7.
                      EXPECT_EQ(r[0], 1);
                      EXPECT_EQ(r[1], 2);
                      EXPECT_EQ(r[7], 0);
                      EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
                  }},
        GroupCase{"call at a negative variable", [](CommandGroups &) { ScriptVariables[1] = -1; }, "_call %1",
                  Rejected, [](CommandGroups &t) { EXPECT_TRUE(t.Sent().isEmpty()); }}),
    testing_support::CaseName());

// ---- 8 target misc ------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    TargetMisc, CommandGroups,
    testing::Values(
        GroupCase{"einit", ConnectedBoard, "_einit", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Board().einitCount(), 1); }},
        GroupCase{"einit unanswered", [](CommandGroups &t) { t.Board().setSilent(true); }, "_einit", -32767, Nothing},
        GroupCase{"movemonitor needs its kernel", ConnectedBoard, "_movemonitor 20000", -32766,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("*ERROR: Kernel feature not supported")); }},
        GroupCase{"setprotection without its feature", ConnectedBoard, "_setprotection 1,2", -5,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Sent().isEmpty()); }},
        GroupCase{"pllcon outside its family", [](CommandGroups &) { MRunState::ControllerFamily = 0; },
                  "_pllcon 1234", -6, Nothing},
        GroupCase{"rstcon outside its family", [](CommandGroups &) { MRunState::ControllerFamily = 1; },
                  "_rstcon 1234", -6, Nothing},
        GroupCase{"rstcon without the register", [](CommandGroups &) { MRunState::ControllerFamily = 0; },
                  "_rstcon 1234", -6, Nothing}),
    testing_support::CaseName());

// ---- 9 SFR view -------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    SfrView, CommandGroups,
    testing::Values(
        GroupCase{"refresh off", Nothing, "_refreshsfr off", 0,
                  [](CommandGroups &) { EXPECT_EQ(MPreferences::RefreshSfr, 0); }},
        GroupCase{"refresh with another word", Nothing, "_refreshsfr maybe", -2, Nothing},
        GroupCase{"refresh once", ConnectedBoard, "_refreshsfr", 0, Nothing},
        GroupCase{"add to a named set", Nothing, "_addsfr syscon,3", 0,
                  [](CommandGroups &) { EXPECT_EQ(MSfr::SfrSets[3].Count, 1); }},
        GroupCase{"add to a set beyond the eight", Nothing, "_addsfr SYSCON,8", Rejected, Nothing},
        GroupCase{"remove from the current set", [](CommandGroups &) { MSfr::AddSfrToSet(MSfr::CurrentSfrSet, 0); },
                  "_removesfr SYSCON", 0,
                  [](CommandGroups &) { EXPECT_EQ(MSfr::SfrSets[size_t(MSfr::CurrentSfrSet)].Count, 0); }}),
    testing_support::CaseName());

// ---- 10 terminal / comm -------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    TerminalComm, CommandGroups,
    testing::Values(
        GroupCase{"send text", Nothing, "_send AB", 0, [](CommandGroups &t) { EXPECT_EQ(t.Sent(), "AB"); }},
        GroupCase{"send hexadecimal pairs", Nothing, "_send :4G41", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Sent(), "A"); }},
        GroupCase{"sendfile", [](CommandGroups &t) { t.Write("raw.bin", "xyz"); }, "_sendfile raw.bin", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Sent(), "xyz"); }},
        GroupCase{"sendfile of a missing file", Nothing, "_sendfile none.bin", Rejected,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Sent().isEmpty()); }},
        GroupCase{"setp with a level word", Nothing, "_setp RTS,ON", Rejected, Nothing},
        GroupCase{"setbaudrate not in the list", Nothing, "_setbaudrate 14400", Rejected,
                  [](CommandGroups &) { EXPECT_EQ(MPreferences::Baudrate, 9600); }},
        GroupCase{"openport", Nothing, "_openport", 0,
                  [](CommandGroups &) { EXPECT_TRUE(FComPort::instance().XSerialInterface.PortOpen()); }}),
    testing_support::CaseName());

// ---- 11 log file ----------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    LogFile, CommandGroups,
    testing::Values(
        GroupCase{"logfile from a variable", [](CommandGroups &) { ScriptVariables[1] = 3; }, "_logfile %1", 0,
                  [](CommandGroups &) { EXPECT_EQ(MPreferences::LogFile, 1); }},
        GroupCase{"logfile negative variable", [](CommandGroups &) { ScriptVariables[1] = -3; }, "_logfile %1",
                  Rejected, Nothing},
        GroupCase{"setlogfile empties the file", [](CommandGroups &t) { t.Write("my.log", "old\r\n"); },
                  "_setlogfile my.log", 0,
                  [](CommandGroups &t) {
                      EXPECT_EQ(MRunState::LogFileName, "my.log");
                      EXPECT_EQ(MPreferences::LogFile, 1);
                      // Checks for the old text and not for an empty file, since logging is on by
                      // now and may already have written to it.
                      EXPECT_FALSE(t.File("my.log").contains("old"));
                  }},
        GroupCase{"setlogfile with another word", Nothing, "_setlogfile my.log,XYZ", Rejected,
                  [](CommandGroups &) { EXPECT_EQ(MRunState::LogFileName, "my.log"); }},
        GroupCase{"writelogfile while logging is off", [](CommandGroups &) {
                      // Set directly, because _setlogfile would also switch logging on, as the
                      // rows above expect. The variable is written as four hexadecimal digits, so
                      // 7 becomes 0007.
                      MRunState::LogFileName = "w.log";
                      ScriptVariables[2] = 7;
                  },
                  "_writelogfile Count=,%2", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.File("w.log"), "Count=0007\r\n"); }},
        GroupCase{"print", [](CommandGroups &) { ScriptVariables[2] = 0x1F; }, "_print \"x\",%2", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().endsWith("\r\nx001F\r\n")); }}),
    testing_support::CaseName());

// ---- 12 scripting -------------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    Scripting, CommandGroups,
    testing::Values(
        GroupCase{"delay of nothing", Nothing, "_delay 0", 0, Nothing},
        GroupCase{"pause", Nothing, "_pause", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Boxes().shown.size(), 1); }},
        GroupCase{"message", Nothing, "_message a", 0,
                  [](CommandGroups &t) { EXPECT_EQ(t.Boxes().shown, QStringList{"\ra"}); }},
        GroupCase{"cmessage", Nothing, "_cmessage a", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Boxes().shown.isEmpty()); }},
        GroupCase{"assign", Nothing, "_assign %1 = 2 + 3", 0, [](CommandGroups &) { EXPECT_EQ(ScriptVariables[1], 5); }},
        GroupCase{"assign without a left side", Nothing, "_assign %1", Rejected, Nothing},
        GroupCase{"executescript", [](CommandGroups &t) { t.Write("sub.scm", "_assign %4=9\r\n"); },
                  "_executescript sub.scm,off", 0, [](CommandGroups &) { EXPECT_EQ(ScriptVariables[4], 9); }},
        GroupCase{"executescript of a sub-script that fails", [](CommandGroups &t) { t.Write("bad.scm", "_nothing\r\n"); },
                  "_executescript bad.scm", 0, Nothing},
        GroupCase{"executescript of a missing file", Nothing, "_executescript none.scm", Rejected, Nothing},
        GroupCase{"quit", Nothing, "_quit", 0, [](CommandGroups &) { EXPECT_TRUE(MExit::ExitRequested()); }},
        GroupCase{"poll", [](CommandGroups &t) {
                      t.Connected();
                      // The second parameter is a mask and the third the expected value: 0x0042 &
                      // 0x00FF is 0x42, so the condition already holds at the first read.
                      t.Board().setWord(0xF000, 0x0042);
                  },
                  "_poll F000,00FF,42", 0, Nothing},
        GroupCase{"poll at a negative address", [](CommandGroups &) { ScriptVariables[1] = -1; }, "_poll %1,1,1",
                  Rejected, Nothing},
        GroupCase{"input", [](CommandGroups &t) { t.Boxes().inputAnswers = {"2a"}; }, "_input n,%6", 0,
                  [](CommandGroups &) { EXPECT_EQ(ScriptVariables[6], 0x2A); }},
        GroupCase{"input into no variable", Nothing, "_input n,%", Rejected, Nothing},
        GroupCase{"delayms from a variable", [](CommandGroups &) { ScriptVariables[1] = 1; }, "_delayms %1", 0,
                  Nothing}),
    testing_support::CaseName());

// ---- 14 undocumented ---------------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    NotDocumented, CommandGroups,
    testing::Values(
        GroupCase{"idreg while not connected", Nothing, "_idreg", -8191,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("*ERROR: Not Connected to Target")); }},
        GroupCase{"xor over words", Nothing, "_xorchecksum 16", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("*Checksum: 0202  ")) << t.Shown().toStdString(); }},
        GroupCase{"xor of another width", Nothing, "_xorchecksum 12", Rejected,
                  [](CommandGroups &t) { EXPECT_FALSE(t.Shown().contains("*Checksum")); }},
        GroupCase{"addc with the last carry", Nothing, "_addcchecksum 8,ON", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("*Checksum: 06  ")) << t.Shown().toStdString(); }},
        GroupCase{"initialize while not connected", Nothing, "_initialize", -8188, Nothing}),
    testing_support::CaseName());

// ---- 15 view ---------------------------------------------------------------------------
INSTANTIATE_TEST_SUITE_P(
    View, CommandGroups,
    testing::Values(
        GroupCase{"words", Nothing, "_viewword", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("000100: 0100\r\n000102: 0302\r\n")); }},
        GroupCase{"longs", Nothing, "_viewlong", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("000100: 03020100\r\n")); }},
        GroupCase{"bytes", Nothing, "_viewbyte", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("000103: 03\r\n")); }},
        GroupCase{"assembler", Nothing, "_viewassembler", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("000100: ")); }},
        GroupCase{"sfr set", [](CommandGroups &) { MSfr::AddSfrToSet(2, 0); }, "_viewsfrs 2", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("SYSCON")); }},
        GroupCase{"sfr set beyond the eight", Nothing, "_viewsfrs 8", Rejected, Nothing},
        GroupCase{"clear the terminal", Nothing, "_clearterminalwindow", 0,
                  [](CommandGroups &t) { EXPECT_TRUE(t.Shown().isEmpty()); }},
        GroupCase{"text swapped", [](CommandGroups &) {
                      // Stored in reverse order; with parameter 1 the two bytes of a word are
                      // swapped for display, so 'i' at 0x100 and 'H' at 0x101 read as "Hi".
                      MMemory::PutByte(0x100, 'i');
                      MMemory::PutByte(0x101, 'H');
                  },
                  "_viewascii 1", 0, [](CommandGroups &t) { EXPECT_TRUE(t.Shown().contains("000100: Hi")); }}),
    testing_support::CaseName());

} // namespace
