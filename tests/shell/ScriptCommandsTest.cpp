// Scripts through the real executor: assignment, sub-scripts, waits and the
// end of the program.
#include "core/MExit.h"
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MExpressions.h"
#include "shell/MScript.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "shell/ScriptCommands.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using MVariables::ScriptVariables;

// Scripts and single lines go through the real command table here. The results are read back from
// the script variables, the terminal log and the return codes.
class ScriptCommandsTest : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
        MRunState::UserAbort = 0;
    }
    void TearDown() override {
        MRunState::UserAbort = 0;
        // The handlers installed by the tests hold references to their local variables. They must
        // be gone before anything else can ask for the end of the program.
        MExit::InstallCarryOut(nullptr);
        MExit::Reset();
        TamrikTest::TearDown();
    }
    // The script runs with continue-on-error off and with an empty log, so the start and the end
    // of Terminal() are the start and the end of this run.
    int16_t Run(const QByteArray &text, const QString &name = QStringLiteral("t.scm")) {
        WriteFile(name, text);
        TerminalLog::instance().ClearTerminal();
        return MScript::ExecuteScript(name, 0);
    }
    int16_t Command(const QString &line) {
        TerminalLog::instance().ClearTerminal();
        return MCommands::ExecuteShellCommand(line, false);
    }
};

TEST_F(ScriptCommandsTest, AssignStoresTheExpressionOrRejectsTheLine) {
    ScriptVariables[2] = 0x41;
    EXPECT_EQ(Command(QStringLiteral("_assign %1 = %2 + 1")), 0);
    EXPECT_EQ(ScriptVariables[1], 0x42);
    EXPECT_EQ(Command(QStringLiteral("_assign %3=1F")), 0);
    // Numbers in expressions are hexadecimal, so 1F is stored as 31.
    EXPECT_EQ(ScriptVariables[3], 0x1F);
    EXPECT_EQ(Command(QStringLiteral("_assign %3=0-1")), 0);
    // The result is cut to 24 bits: 0-1 wraps round to FFFFFF and does not become negative, which
    // would look like a failed evaluation.
    EXPECT_EQ(ScriptVariables[3], 0xFFFFFF);

    // Not assigned: no "=", an unknown left side, an expression that fails.
    for (const char *bad : {"_assign %1", "_assign X=1", "_assign %100=1", "_assign %1=5/0", "_assign %1=1+2+3"}) {
        // The 7 is set again for each line, so a rejected assignment that still wrote something
        // would be noticed. In the last row it is the second operator that makes the expression
        // fail.
        ScriptVariables[1] = 7;
        EXPECT_EQ(Command(QString::fromLatin1(bad)), MCommands::IllegalParameters) << bad;
        EXPECT_EQ(ScriptVariables[1], 7) << bad;
        EXPECT_TRUE(Terminal().contains(QStringLiteral("*ERROR: Illegal parameters\r\nusage: _assign <expression>")))
            << bad;
    }

    QString text = QStringLiteral(" %5 = a + 1 ");
    EXPECT_EQ(MCommands::AssignValue(text), 0);
    // AssignValue changes the caller's string: blanks are removed and letters are raised before it
    // is evaluated.
    EXPECT_EQ(text, QStringLiteral("%5=A+1"));
    EXPECT_EQ(ScriptVariables[5], 0xB);
}

// %1 takes the values 1, 2 and 3. The IF holds only at 2, so %2 becomes 10 hexadecimal once and
// the ELSE branch counts %3 to 2. LOOP UNTIL with a plain number is a count, so its body runs five
// times.
TEST_F(ScriptCommandsTest, LoopsAndConditionsDriveRealCommands) {
    EXPECT_EQ(Run("_assign %1=0\n"
                  "WHILE %1 < 3\n"
                  "  _assign %1 = %1 + 1\n"
                  "  IF %1 = 2\n"
                  "    _assign %2=%2+10\n"
                  "  ELSE\n"
                  "    _assign %3=%3+1\n"
                  "  ENDIF\n"
                  "ENDW\n"
                  "DO\n"
                  "  _assign %4=%4+1\n"
                  "LOOP UNTIL 5\n"),
              MScript::ScriptCompleted);
    EXPECT_EQ(ScriptVariables[1], 3);
    EXPECT_EQ(ScriptVariables[2], 0x10);
    EXPECT_EQ(ScriptVariables[3], 2);
    EXPECT_EQ(ScriptVariables[4], 5);
    // A line is logged with > each time it runs, which makes three entries for the three passes of
    // the WHILE.
    EXPECT_EQ(Terminal().count(QStringLiteral(">_assign %1 = %1 + 1\r\n")), 3);
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("*Script successfully executed\r\n")));
}

TEST_F(ScriptCommandsTest, CheckPassReportsTheExecutorsMessageFirst) {
    EXPECT_EQ(Run("_assign %1=1\n_nosuch 1\n_assign %1=2\n"), MScript::ScriptAborted);
    // The order matters: first the reason from the command layer, then the script line it belongs
    // to, then the end of the script.
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("*ERROR: Illegal command\r\n"
                                                   "*ERROR: No valid command (_nosuch 1)\r\n"
                                                   "*ERROR: Script aborted\r\n")));
    EXPECT_EQ(ScriptVariables[1], 0);   // nothing ran
    // The > marks a line that is being run, so its absence shows that the script ended in the
    // check pass.
    EXPECT_FALSE(Terminal().contains(QLatin1Char('>')));
}

TEST_F(ScriptCommandsTest, PasswordsAreMaskedInTheScriptEchoAndItsErrorLines) {
    // The result is ignored: this part is about the echo alone, whatever the command itself
    // returns.
    Run("_setprotection 1,5A\n");
    EXPECT_TRUE(Terminal().startsWith(QStringLiteral("_setprotection 1,****\r\n")));
    EXPECT_FALSE(Terminal().contains(QStringLiteral("5A")));

    // The device name left out: the check fails, and neither the echo nor
    // the error line shows the password.
    EXPECT_EQ(Run("_protect Secr3tPW\n"), MScript::ScriptAborted);
    EXPECT_TRUE(Terminal().startsWith(QStringLiteral("_protect ****\r\n")));
    EXPECT_TRUE(Terminal().contains(QStringLiteral("*ERROR: No valid command (_protect ****)")));
    EXPECT_FALSE(Terminal().contains(QStringLiteral("Secr3t")));
}

// The sub-script raises %1 before its error and would set %2 after it. So %1 counts how often it
// was entered, and %2 shows whether it got past the error.
TEST_F(ScriptCommandsTest, ExecuteScriptRunsASubScriptThatReportsItsOwnErrors) {
    WriteFile(QStringLiteral("sub.scm"), "_assign %1=%1+1\n_assign bad\n_assign %2=1\n");
    // Without continue (also OFF) the sub-script stops at its error; the
    // calling command still succeeds and the caller goes on.
    EXPECT_EQ(Run("_executescript sub.scm\n_executescript sub.scm,OFF\n_assign %3=1\n"), MScript::ScriptCompleted);
    EXPECT_EQ(ScriptVariables[1], 2);
    EXPECT_EQ(ScriptVariables[2], 0);
    EXPECT_EQ(ScriptVariables[3], 1);
    // The count comes from the two sub-scripts. The calling script completed and adds no such
    // line.
    EXPECT_EQ(Terminal().count(QStringLiteral("*ERROR: Script aborted")), 2);

    // With continue the sub-script runs past its error.
    EXPECT_EQ(Run("_executescript sub.scm,1\n"), MScript::ScriptCompleted);
    EXPECT_EQ(ScriptVariables[2], 1);

    // A missing file or a switch that is not recognised rejects the line.
    EXPECT_EQ(Command(QStringLiteral("_executescript nosuch.scm")), MCommands::IllegalParameters);
    EXPECT_EQ(Command(QStringLiteral("_executescript sub.scm,maybe")), MCommands::IllegalParameters);
    // Each nested run has to give its level back, also after errors, or later scripts would reach
    // the nesting limit too early.
    EXPECT_EQ(MScript::ScriptLevel, 0);
}

TEST_F(ScriptCommandsTest, SubScriptsAreFoundInTheScriptFolder) {
    WriteFile(QStringLiteral("scripts/sub.scm"), "_assign %1=9\n");
    // The file exists in this folder alone, so the command can succeed only by looking there.
    MPreferences::PathScript = ProgramDir() + QStringLiteral("/scripts");
    EXPECT_EQ(Command(QStringLiteral("_executescript sub.scm")), 0);
    EXPECT_EQ(ScriptVariables[1], 9);
}

TEST_F(ScriptCommandsTest, WaitsLastTheirTimeOnTheMonotonicClock) {
    qint64 start = platform::MonotonicMs();
    EXPECT_EQ(Command(QStringLiteral("_delayms 250")), 0);
    EXPECT_GE(platform::MonotonicMs() - start, 250);

    ScriptVariables[4] = 120;
    start = platform::MonotonicMs();
    EXPECT_EQ(Command(QStringLiteral("_delayms %4")), 0);
    // The waiting time may come from a variable, whose value is taken as it is: 120 means 120 ms.
    EXPECT_GE(platform::MonotonicMs() - start, 120);

    start = platform::MonotonicMs();
    EXPECT_EQ(Command(QStringLiteral("_delay 0")), 0);
    EXPECT_EQ(Command(QStringLiteral("_delayms 0")), 0);
    // A wait of zero must return at once. The bound covers both commands together and leaves room
    // for a slow machine.
    EXPECT_LT(platform::MonotonicMs() - start, 100);

    // Window events run during the wait.
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_EQ(Command(QStringLiteral("_delayms 60")), 0);
    EXPECT_TRUE(fired);
}

TEST_F(ScriptCommandsTest, EscEndsAWaitAndTheScript) {
    QTimer::singleShot(50, [] { MRunState::UserAbort = 1; });
    const qint64 start = platform::MonotonicMs();
    EXPECT_EQ(Run("_delay 30\n_assign %1=1\n"), MScript::ScriptAborted);
    // The bound lies far below the 30 seconds of the delay, so only an interrupted wait can meet
    // it.
    EXPECT_LT(platform::MonotonicMs() - start, 5000);
    EXPECT_EQ(ScriptVariables[1], 0);
    EXPECT_TRUE(Terminal().endsWith(QStringLiteral("*Script aborted\r\n")));
    // The flag is cleared when the outermost script ends. If it stayed set, the next script would
    // be aborted as well.
    EXPECT_EQ(MRunState::UserAbort, 0);
}

TEST_F(ScriptCommandsTest, QuitStopsEveryLevelAndEndsTheProgramOnce) {
    int ends = 0;
    QEventLoop loop;
    // The handler takes the place of the real program end. It counts its calls and leaves the
    // event loop that waits for it below.
    MExit::InstallCarryOut([&] {
        ++ends;
        loop.quit();
        return true;
    });
    WriteFile(QStringLiteral("sub.scm"), "_assign %2=1\n_quit\n_assign %2=2\n");
    // A script ended by _quit counts as completed, not as aborted. Both variables stay at 1
    // because neither the sub-script nor its caller runs another line, so the second _quit is not
    // reached.
    EXPECT_EQ(Run("_assign %1=1\n_executescript sub.scm\n_assign %1=2\n_quit\n"), MScript::ScriptCompleted);
    EXPECT_EQ(ScriptVariables[1], 1);
    EXPECT_EQ(ScriptVariables[2], 1);
    EXPECT_TRUE(MExit::ExitRequested());
    EXPECT_EQ(ends, 0);   // carried out once the script has returned
    // This timer is a safety net: if the handler is not called, the loop still ends and the count
    // below fails instead of the test hanging.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ends, 1);
}

TEST_F(ScriptCommandsTest, CloseDuringAWaitEndsTheWaitAndTheScript) {
    int ends = 0;
    QEventLoop loop;
    MExit::InstallCarryOut([&] {
        ++ends;
        loop.quit();
        return true;
    });
    // The request comes from an event during the wait, as it does when the window is closed while
    // a script runs.
    QTimer::singleShot(50, [] { MCommands::ExitProgram(); });
    const qint64 start = platform::MonotonicMs();
    // Unlike Esc, a request to exit ends the script with the completed result, although its second
    // line did not run.
    EXPECT_EQ(Run("_delay 30\n_assign %1=1\n"), MScript::ScriptCompleted);
    EXPECT_LT(platform::MonotonicMs() - start, 5000);
    EXPECT_EQ(ScriptVariables[1], 0);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ends, 1);
}

} // namespace

namespace {

// SFR operands are read from the simulated target at every evaluation.
class SfrOperands : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        MShellcommands::InitShellCommands();
        testing_support::OneKernel();
        // Each entry is emptied before its fields are set, so nothing from an earlier test remains
        // in the fields that are not named here.
        MPreferences::SfrTable[0] = {};
        MPreferences::SfrTable[0].Name = QStringLiteral("SYSCON");
        MPreferences::SfrTable[0].Address = 0xFF12;
        MPreferences::SfrTable[1] = {};
        MPreferences::SfrTable[1].Name = QStringLiteral("CAFE");   // also a hexadecimal number
        MPreferences::SfrTable[1].Address = 0xFE00;
        MPreferences::SfrCount = 2;
        MRunState::SetTargetState(MRunState::Connected);
        Start();
        link_->target().setWord(0xFF12, 0x0410);
        link_->target().setWord(0xFE00, 0x0000);
    }
    void TearDown() override {
        // The table and the connection state are global, and other tests expect no SFR and no
        // target.
        MPreferences::SfrCount = 0;
        MRunState::SetTargetState(MRunState::NotConnected);
        SimLinkTest::TearDown();
    }
};

// An SFR name wins over a hexadecimal number of the same spelling: CAFE holds 0, so CAFE+1 is 1,
// where the number would give CAFF. A register that reads 0 stays apart from a failure, which is
// -1.
TEST_F(SfrOperands, ExpressionsAndConditionsReadTheRegisterEachTime) {
    EXPECT_EQ(MScript::EvaluateExpression(QStringLiteral("SYSCON+1")), 0x411);
    EXPECT_EQ(MScript::EvaluateExpression(QStringLiteral("1+SYSCON")), 0x411);
    EXPECT_EQ(MScript::EvaluateExpression(QStringLiteral("CAFE+1")), 1);   // the SFR, not the number
    EXPECT_EQ(MScript::EvaluateExpression(QStringLiteral("CAFE|CAFE")), 0);  // a register reading 0 is valid

    MScript::ScriptCondition condition;
    QString text = QStringLiteral("syscon = 410");
    // The ASSERT guards the evaluations below, which need a parsed condition.
    ASSERT_EQ(MScript::ParseCondition(text, condition), 2);
    EXPECT_EQ(condition.Operand1Kind, MScript::ScriptCondition::Sfr);
    EXPECT_EQ(MVariables::EvaluateCondition(condition), 1);
    link_->target().setWord(0xFF12, 0x0411);
    // The same parsed condition now gives another result. The register is therefore read when the
    // condition is evaluated, and its value is not kept from parsing.
    EXPECT_EQ(MVariables::EvaluateCondition(condition), 0);

    // Not connected: no read is sent, the expression fails, the condition is false.
    MRunState::SetTargetState(MRunState::NotConnected);
    // The number of frames sent so far is compared again at the end, which proves that the three
    // failing calls did not use the link.
    const qsizetype sent = link_->sent().size();
    EXPECT_EQ(MCommands::ReadSfrWord(QStringLiteral("SYSCON")), -1);
    EXPECT_EQ(MScript::EvaluateExpression(QStringLiteral("SYSCON+1")), -1);
    EXPECT_EQ(MVariables::EvaluateCondition(condition), -1);
    EXPECT_EQ(link_->sent().size(), sent);
}

TEST_F(SfrOperands, AssignWritesAnSfrWithoutTouchingTheImage) {
    MVariables::ScriptVariables[2] = 1;
    EXPECT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_assign SYSCON = %2 + 5"), false), 0);
    // The value 1 + 5 went straight to the board.
    EXPECT_EQ(link_->target().word(0xFF12), 6);
    // The image has a cell for the same address, and it must stay undefined. Otherwise the
    // register value would look like loaded program data.
    EXPECT_FALSE(MMemory::IsDefined(0xFF12));
    EXPECT_EQ(MMemory::GetByte(0xFF12), 0);

    EXPECT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_assign %1=SYSCON"), false), 0);
    EXPECT_EQ(MVariables::ScriptVariables[1], 6);

    link_->target().setSilent(true);   // the write fails: not assigned
    // A board that does not answer makes the write fail, and the command reports this like any
    // other assignment it cannot carry out.
    EXPECT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_assign SYSCON=0"), false), MCommands::IllegalParameters);
}

TEST_F(SfrOperands, PrintShowsAnSfrWordOrSaysItCouldNotBeRead) {
    // "SYSCON=" with its equals sign is no SFR name and is printed as text, while "syscon" is
    // found without regard to case. The pieces are joined without a separator, and the word has
    // four digits.
    EXPECT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_print SYSCON=,syscon"), false), 0);
    EXPECT_TRUE(Terminal().contains("\r\nSYSCON=0410\r\n")) << Terminal().toStdString();
    MRunState::SetTargetState(MRunState::NotConnected);
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_print A,SYSCON,B"), false), 0);
    // The unreadable register leaves no gap or placeholder in the line. The error goes to a box,
    // and the command still succeeds.
    EXPECT_TRUE(Terminal().contains("\r\nAB\r\n")) << Terminal().toStdString();
    EXPECT_EQ(dialogs.shown, QStringList{"Error reading SFR (maybe not connected)"});
}

} // namespace
