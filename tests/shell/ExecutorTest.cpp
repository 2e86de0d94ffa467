// The executor's frame: echo, rejection messages, result, redraws, masking;
// and the help and log-file commands that run inside it.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "tests/support/TestSupport.h"

#include <QFile>

using namespace MCommands;

namespace {

// Runs command lines through the executor and reads back what the terminal holds. The base fixture
// is set up before the command table is built and torn down last.
class Executor : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
    }
    void TearDown() override {
        // The fixed time is global, so it is cleared here to keep it from reaching the next test.
        platform::SetFixedNow(QDateTime());
        TamrikTest::TearDown();
    }
    // Text ending in a line break splits into one empty piece too many, and only that piece is
    // removed: "a\r\n" gives one line, and an empty terminal gives none. A blank line that was
    // really written stays in the list.
    QStringList Lines() const {
        QStringList l = Terminal().split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

// The results tell the stages apart: -1 for an unknown command, -3 for a wrong number of
// parameters, -2 for a parameter of the wrong kind.
struct RejectCase {
    const char *line;
    int16_t result;
    QStringList lines;   // what the terminal holds afterwards, echo included
};

TEST_F(Executor, RejectedLinesWriteTheirMessagesAndUsage) {
    // Small differences decide here. A comma does not end the command name, a blank in front
    // spoils it, and the blank in "100 ,5" makes the first parameter invalid. The long _print line
    // has 17 parameters, one more than allowed. With _w16 both parameters are reported, so
    // checking does not stop at the first bad one.
    const RejectCase cases[] = {
        {"_nosuch 1", -1, {">_nosuch 1", "*ERROR: Illegal command"}},
        {"_load,file.hex", -1, {">_load,file.hex", "*ERROR: Illegal command"}},
        {" _help", -1, {"> _help", "*ERROR: Illegal command"}},
        {"_help x", -3, {">_help x", "*ERROR: Illegal number of parameters", "usage: _help"}},
        {"_jmp", -3, {">_jmp", "*ERROR: Illegal number of parameters", "usage: _jmp  <start address>"}},
        {"_print 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", -3,
         {">_print 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "*ERROR: Illegal number of parameters",
          "usage: _print <string>|<SFR>|<variable>[,....]"}},
        {"_mov 100 ,5", -2,
         {">_mov 100 ,5", "*ERROR: Parameter 1 must be valid hexadecimal value (24 bit) or SFR",
          "*ERROR: Illegal parameters", "usage: _mov <address>,<value>"}},
        {"_mov 100,10000", -2,
         {">_mov 100,10000", "*ERROR: Parameter 2 must be valid hexadecimal value (16 bit)",
          "*ERROR: Illegal parameters", "usage: _mov <address>,<value>"}},
        {"_w16 zz,%100", -2,
         {">_w16 zz,%100", "*ERROR: Parameter 1 must be valid hexadecimal value (24 bit) or variable",
          "*ERROR: Parameter 2 must be valid hexadecimal value (16 bit) or variable", "*ERROR: Illegal parameters",
          "usage: _w16 <Address>|<variable>,<Data>|<variable>"}},
        {"_load C:\\none.hex", -2,
         {">_load C:\\none.hex", "*ERROR: Parameter 1 must be valid filename", "*ERROR: Illegal parameters",
          "usage: _load <filename>"}},
    };
    for (const RejectCase &c : cases) {
        TerminalLog::instance().ClearTerminal();
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExecuteShellCommand(QString::fromLatin1(c.line), false), c.result);
        EXPECT_EQ(Lines(), c.lines);
        // Check-only mode writes the same, without the echo.
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(ExecuteShellCommand(QString::fromLatin1(c.line), true), c.result);
        // The first expected line is the echo, so mid(1) leaves just the messages.
        EXPECT_EQ(Lines(), c.lines.mid(1));
    }
}

// While not connected, a real _download fails with its code, so the 0 here shows that its handler
// was not run. In the same way the valid _setpath line must leave the stored path alone.
TEST_F(Executor, CheckOnlyRunsNoHandler) {
    const QString before = MPreferences::PathLoad;
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_download"), true), 0);
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_setpath load,C:\\data"), true), 0);
    EXPECT_TRUE(Terminal().isEmpty());
    EXPECT_EQ(MPreferences::PathLoad, before);
}

TEST_F(Executor, AFailedOperationGivesTheCommandsCode) {
    // 24577 is 0x6001, the code of _download in the command table. Codes from 0x8000 up come back
    // negative: -12277 is 0xD00B and -8191 is 0xE001.
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_download"), false), 24577);
    EXPECT_EQ(Lines(), (QStringList{">_download", "*ERROR: Not Connected to Target"}));
    // The code is the command's own, whatever case the line was typed in.
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_DOWNLOADTOASB"), false), -12277);
    EXPECT_EQ(Lines(), (QStringList{">_DOWNLOADTOASB", "*ERROR: Not Connected to Target"}));
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_idreg"), false), -8191);
    // A command that needs no target succeeds with 0 in the same unconnected state.
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_clearselections"), false), 0);
}

// One call with the target state and SFR setting in force, and the redraws expected after it, in
// order.
struct RedrawCase {
    int16_t state;
    int16_t refreshSfr;
    const char *line;
    bool checkOnly;
    QStringList calls;
};

// In state 1 the memory is redrawn even after a rejected or check-only line, and the SFR window
// too unless RefreshSfr is 0; both 1 and -1 count as on. The other states listed redraw nothing.
TEST_F(Executor, RedrawsAfterEveryCallWhileConnected) {
    const QStringList both{"RefreshMemory", "RefreshSfrWindow"};
    const RedrawCase cases[] = {
        {1, -1, "_nosuch", false, both},
        {1, 1, "_help x", true, both},
        {1, -1, "_setpath log,x", false, both},
        {1, 0, "_setpath log,x", false, {"RefreshMemory"}},
        {0, -1, "_setpath log,x", false, {}},
        {2, -1, "_nosuch", false, {}},
        {7, -1, "_nosuch", true, {}},
    };
    for (const RedrawCase &c : cases) {
        SCOPED_TRACE(c.line);
        MRunState::SetTargetState(c.state);
        MPreferences::RefreshSfr = c.refreshSfr;
        // Forgets the calls recorded for the case before, which would otherwise be counted again.
        view.calls.clear();
        ExecuteShellCommand(QString::fromLatin1(c.line), c.checkOnly);
        EXPECT_EQ(view.calls, c.calls);
    }
    // The last case leaves the state at 7, so it is put back by hand.
    MRunState::SetTargetState(MRunState::NotConnected);
}

TEST_F(Executor, PasswordsAreMaskedInTheEchoAndTheLogFile) {
    // With logging on, the echo also goes to LOG.TXT, so the file can be checked for passwords as
    // well as the terminal.
    MPreferences::LogFile = 1;
    struct Case { const char *line, *echo; };
    const Case cases[] = {
        {"_setprotection 1,A5,5A", ">_setprotection 1,****,****"},
        {"_SetProtection 1, A5", ">_SetProtection 1, ****"},
        {"_lock FLASH,secret,3", ">_lock FLASH,****,3"},
        {"_unprotect FLASH,  secret", ">_unprotect FLASH,  ****"},
        {"_protect FLASH,", ">_protect FLASH,"},
        // A parameter left out: the password may stand first.
        {"_protect Secr3tPW", ">_protect ****"},
        {"_setprotection A5", ">_setprotection ****"},
        {"_lock\tSecr3tPW", ">_lock\t****"},
        // One too many: the password may hold a comma.
        {"_protect FLASH,Sec,r3tPW", ">_protect FLASH,****,****"},
        {"_unlock FLASH,Sec,r3t,2", ">_unlock FLASH,****,****,****"},
        {"_unlock FLASH,secret,2", ">_unlock FLASH,****,2"},
        {"_setpath log,A5", ">_setpath log,A5"},
    };
    for (const Case &c : cases) {
        TerminalLog::instance().ClearTerminal();
        ExecuteShellCommand(QString::fromLatin1(c.line), false);
        // Only the echo matters here. Many of these lines are rejected or fail, and the messages
        // that follow are ignored.
        EXPECT_EQ(Lines().value(0), QString::fromLatin1(c.echo));
    }
    const QByteArray log = ReadFile(QStringLiteral("LOG.TXT"));
    EXPECT_TRUE(log.contains(">_lock FLASH,****,3"));
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_FALSE(log.contains("Secr3t"));
    EXPECT_FALSE(log.contains("r3t"));
    // A5 alone cannot be searched for, because the _setpath line rightly leaves it readable in the
    // log. The pair "A5,5A" occurs only in the _setprotection line.
    EXPECT_FALSE(log.contains("A5,5A"));
}

// Each command line reads description, colon, usage. The asterisks under a heading number 35 here,
// against 58 in the command browser.
TEST_F(Executor, HelpListsTheDocumentedCommandsByGroup) {
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_help"), false), 0);
    const QStringList l = Lines();
    ASSERT_GE(l.size(), 7);
    EXPECT_EQ(l.mid(0, 6), (QStringList{">_help", "List all shell commands: _help", "Test: _test", "",
                                        "FILE FUNCTIONS", QString(35, QLatin1Char('*'))}));
    EXPECT_EQ(l[6], QStringLiteral("Load an intel hex file: _load <filename>"));
    // The closing line holds one blank character, so Lines does not take it for the empty piece
    // after the last line break.
    EXPECT_EQ(l.last(), QStringLiteral(" "));
    EXPECT_TRUE(l.contains(QStringLiteral("TERMINAL / COMM FUNCTIONS")));
    EXPECT_TRUE(l.contains(QStringLiteral("Opens the COM port for terminal functions: _openport")));
    EXPECT_TRUE(l.contains(QStringLiteral("VIEW FUNCTIONS")));
    EXPECT_FALSE(l.contains(QStringLiteral("NOT DOCUMENTED FUNCTIONS")));
    EXPECT_FALSE(Terminal().contains(QStringLiteral("_idreg")));
    // 15 groups less the first and the undocumented one leave 13 headings, so the total is 1 + 83
    // + 39 + 1 = 124. A new documented command raises the 83.
    EXPECT_FALSE(Terminal().contains(QStringLiteral("_initialize")));
    // Echo, 83 documented commands, 13 headings (none for the first group)
    // with their empty and star lines, the closing blank line.
    EXPECT_EQ(l.size(), 1 + 83 + 13 * 3 + 1);
}

TEST_F(Executor, SelfTestWritesTheRotatedValue) {
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_test"), false), 0);
    // The value equals A38F00 rotated left by four places within 24 bits: the leading A comes
    // round to the end.
    EXPECT_EQ(Lines(), (QStringList{">_test", "38F00A"}));
}

// A positive variable switches logging on and is stored as 1, not as its own value: 5 gives 1.
// Negative values, fractions and other words are rejected; 0.4 is not rounded to 0.
TEST_F(Executor, LogFileSwitchTakesWordsAndVariables) {
    MVariables::ScriptVariables[1] = 5;
    MVariables::ScriptVariables[2] = 0;
    MVariables::ScriptVariables[3] = -4;
    struct Case { const char *param; int16_t result; int32_t logFile; };
    const Case cases[] = {
        {"ON", 0, 1}, {"off", 0, 0}, {"1", 0, 1}, {"0", 0, 0}, {"%1", 0, 1}, {"%2", 0, 0},
        {"%3", -2, 7}, {"0.4", -2, 7}, {"maybe", -2, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.param);
        MPreferences::LogFile = 7;   // untouched on a rejection
        EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_logfile ") + QLatin1String(c.param), false), c.result);
        EXPECT_EQ(MPreferences::LogFile, c.logFile);
    }
    // Switches logging off again after the last rejected case left the marker value 7 in place.
    MPreferences::LogFile = 0;
}

// APPEND keeps what the file holds, while the name alone empties it. Either way the command
// switches logging on, which is why the text sent next reaches the file.
TEST_F(Executor, SetLogFileTruncatesOrAppends) {
    WriteFile(QStringLiteral("run.log"), "old line\r\n");
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_setlogfile run.log,append"), false), 0);
    EXPECT_EQ(MRunState::LogFileName, QStringLiteral("run.log"));
    EXPECT_EQ(MPreferences::LogFile, 1);
    Text2Buffer(QStringLiteral("next\r\n"));
    EXPECT_EQ(ReadFile(QStringLiteral("run.log")), QByteArray("old line\r\nnext\r\n"));

    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_setlogfile run.log"), false), 0);
    // The file is empty right after the command, so not even the command's own echo is left in it.
    EXPECT_EQ(ReadFile(QStringLiteral("run.log")), QByteArray());

    // Set to 0 so that the 1 below can only come from this command. The file name and logging take
    // effect although the second parameter is refused with -2.
    MPreferences::LogFile = 0;
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_setlogfile other.log,XYZ"), false), -2);
    EXPECT_EQ(MRunState::LogFileName, QStringLiteral("other.log"));
    EXPECT_EQ(MPreferences::LogFile, 1);
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("usage: _setlogfile <filename>[,APPEND]\r\n")));
}

TEST_F(Executor, ALogFileThatCannotBeWrittenIsReported) {
    // The result is the code of _setlogfile, 0xB002, as a signed 16-bit value: 45058 - 65536 =
    // -20478.
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_setlogfile nofolder\\x.log"), false), int16_t(0xB002));
    EXPECT_TRUE(Lines().last().startsWith(QStringLiteral("*ERROR: Log file ")));
    // With logging off, the failure below comes from _writelogfile's own write.
    MPreferences::LogFile = 0;
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_writelogfile x"), false), int16_t(0xB003));
}

TEST_F(Executor, PrintAndWriteLogFileBuildTheSameText) {
    platform::SetFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 15, 7)));
    MVariables::ScriptVariables[2] = 7;
    MVariables::ScriptVariables[3] = 0x123456;
    const QString params = QStringLiteral("Count=,%2,TIMESTAMP, \"quoted\",%3,%7x");
    // The parts are joined without separators. Variable 2 holds 7 and prints as 0007, variable 3
    // prints all six digits, and the quotes and the blank before them vanish. %7x names no
    // variable and stays as typed.
    const QString text = QStringLiteral("Count=000720240305_141507quoted123456%7x");

    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_print ") + params, false), 0);
    EXPECT_EQ(Lines().value(1), text);
    EXPECT_EQ(Lines().size(), 2);

    // Written to the log file even while logging is off, and not to the pane.
    MPreferences::LogFile = 0;
    WriteFile(QStringLiteral("LOG.TXT"), "first\r\n");
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(ExecuteShellCommand(QStringLiteral("_writelogfile ") + params, false), 0);
    // The new text follows the old content and ends in a line break. The echo is missing from the
    // file because logging is off.
    EXPECT_EQ(ReadFile(QStringLiteral("LOG.TXT")), QByteArray("first\r\n") + text.toLatin1() + "\r\n");
    // The one line in the terminal is the echo.
    EXPECT_EQ(Lines().size(), 1);
}

// Eight digits of date, an underscore and six of time make 15. Single digits are padded with
// zeros, so 3:04:05 becomes 030405.
TEST_F(Executor, TimeStampHasFifteenCharacters) {
    platform::SetFixedNow(QDateTime(QDate(2026, 12, 9), QTime(3, 4, 5)));
    EXPECT_EQ(GetTimeStamp(), QStringLiteral("20261209_030405"));
}

} // namespace
