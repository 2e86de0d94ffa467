// The interpreter against a recording executor: which lines it hands over in
// check-only and in run mode, in which order, and what it logs itself.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "shell/MScript.h"
#include "shell/MVariables.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestSupport.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace MScript;

namespace {

// The interpreter hands each command line to Record instead of the real commands. What it checked,
// what it ran and in which order can then be read from two lists.
class ScriptInterpreterTest : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MRunState::UserAbort = 0;
        // The lambda holds this fixture's pointer, so TearDown has to take the executor away
        // before the fixture is destroyed.
        SetCommandExecutor([this](const QString &line, bool checkOnly) { return Record(line, checkOnly); });
    }
    void TearDown() override {
        SetCommandExecutor(nullptr);
        MRunState::UserAbort = 0;
        TamrikTest::TearDown();
    }

    // The commands of these tests: "_bad" fails the check, "_fail" fails
    // when run; "_inc n" adds 1 to %n; "_esc" is Esc pressed during the
    // command; "_sub name" runs a sub-script; anything else succeeds.
    int16_t Record(const QString &line, bool checkOnly) {
        // This stands before the check-only branch, so a bad line fails in both passes. It also
        // stays out of both lists.
        if (line.startsWith(QLatin1String("_bad"))) {
            Text2Buffer(QStringLiteral("*ERROR: Illegal command\r\n"));
            return -1;
        }
        if (checkOnly) {
            checked << line;
            return 0;
        }
        // The line is noted before it takes effect. A failing command and a sub-script call
        // therefore appear in the list ahead of what follows from them.
        ran << line;
        // A positive error code, unlike the -1 of a bad line: the interpreter has to stop on this
        // one as well.
        if (line == QLatin1String("_fail"))
            return 24577;
        // The number starts after the five characters of the command and its blank, so "_inc 2"
        // raises %2.
        if (line.startsWith(QLatin1String("_inc ")))
            ++MVariables::ScriptVariables[size_t(line.mid(5).toInt())];
        if (line == QLatin1String("_esc"))
            MRunState::UserAbort = 1;
        // The interpreter is entered again from inside its own executor, as a real sub-script
        // command would do. The result is dropped, so a failing sub-script does not fail the
        // calling line.
        if (line.startsWith(QLatin1String("_sub ")))
            ExecuteScript(line.mid(5), line.endsWith(QLatin1String(",1")) ? 1 : 0);
        return 0;
    }

    // The lists and the log start empty on each run, but the script variables keep their values. A
    // test that runs several counting scripts must clear them itself.
    int16_t Run(const QByteArray &text, int16_t continueOnError = 0, const QString &name = QStringLiteral("t.scm")) {
        WriteFile(name, text);
        ran.clear();
        checked.clear();
        TerminalLog::instance().ClearTerminal();
        return ExecuteScript(name, continueOnError);
    }
    // Splitting leaves an empty piece after the last line end. It is removed so that last() is the
    // last real line.
    QStringList Lines() const {
        QStringList l = Terminal().split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // The log after the echo of the script's own lines.
    QStringList After(int echoed) const { return Lines().mid(echoed); }

    QStringList ran, checked;
};

const QString Done = QStringLiteral("*Script successfully executed");
const QString Aborted = QStringLiteral("*ERROR: Script aborted");

// If the three bytes of the mark were kept, the first line would not begin with its command.
// Something at the path that is no regular file is refused with a single message and without the
// usual abort line.
TEST_F(ScriptInterpreterTest, AByteOrderMarkCostsNoLineAndOnlyAFileIsRead) {
    EXPECT_EQ(Run("\xEF\xBB\xBF_first 1\r\n_second\r\n"), ScriptCompleted);
    EXPECT_EQ(ran, (QStringList{"_first 1", "_second"}));

    for (const char *kind : testing_support::SpecialKinds) {
        SCOPED_TRACE(kind);
        const QString path = ProgramDir() + QStringLiteral("/special.scm");
        // The previous kind may have left a file or a directory at this path, so both ways of
        // removing it are tried.
        QFile::remove(path);
        QDir(path).removeRecursively();
        ASSERT_TRUE(testing_support::MakeSpecialFile(QLatin1String(kind), path));
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(ExecuteScript(path, 0), ScriptAborted);
        EXPECT_EQ(Lines(), QStringList{"*ERROR: File " + path + " is " + kind + ", not a file - nothing read"});
    }
}

// A semicolon starts a comment even inside quotes, so "a;b" is cut to "a. Blanks and tabs in front
// are dropped, the gap after the command word shrinks to one blank, and the remaining blanks go:
// "_x  1 , 2" becomes "_x 1,2". Lines that end up empty are not stored. The executor and the echo
// both get the stored form.
TEST_F(ScriptInterpreterTest, ReadsStripsCommentsAndBlanksAndEchoesTheStoredLines) {
    EXPECT_EQ(Run("_delay 10 ; wait\r\n\r\n   ; only a comment\r\n\t_send  \"a;b\" \r\n  _x  1 , 2\r\n"),
              ScriptCompleted);
    const QStringList stored{"_delay 10", "_send \"a", "_x 1,2"};
    EXPECT_EQ(ran, stored);
    EXPECT_EQ(checked, stored);
    EXPECT_EQ(Lines(), QStringList(stored) << Done);
}

// A script without any stored line has nothing to check or to run, and this is a success, not an
// error.
TEST_F(ScriptInterpreterTest, EmptyScriptAndCommentsOnlyEndSuccessfully) {
    for (const QByteArray &text : {QByteArray(), QByteArray("; nothing\n\n   \n")}) {
        EXPECT_EQ(Run(text), ScriptCompleted);
        EXPECT_EQ(Lines(), QStringList{Done});
    }
}

struct KindCase {
    const char *line;
    int16_t kind;
};

TEST_F(ScriptInterpreterTest, StatementKindsAreRecognisedByTheirFirstCharactersOnly) {
    // Each block is closed so that the script links and runs to its end.
    const QByteArray text = "if 1\n"
                            "else\n"
                            "EndIf\n"
                            "WHILE 0\n"
                            "endw\n"
                            "goto done:\n"
                            "DONE:\n"              // a "label" taken as DO
                            "loop\n"
                            "do\n"
                            "LOOP UNTIL %1=0\n"
                            "Do\n"
                            "loop until 3\n"
                            "start:\n"
                            "_cmd 1\n";
    EXPECT_EQ(Run(text), ScriptCompleted);
    const KindCase cases[] = {{"if 1", KindIf},       {"else", KindElse},          {"EndIf", KindEndif},
                              {"WHILE 0", KindWhile}, {"endw", KindEndw},          {"goto done:", KindGoto},
                              {"DONE:", KindDo},      {"loop", KindLoop},          {"do", KindDo},
                              {"LOOP UNTIL %1=0", KindLoopUntil},                  {"Do", KindDo},
                              {"loop until 3", KindLoopCount}, {"start:", KindLabel}, {"_cmd 1", KindCommand}};
    // The store of a level keeps the lines and links of the last script after it has ended, so
    // they can be inspected here.
    const ScriptLevelStore &s = Level(0);
    // The loop below reads fourteen entries, so the test must stop here if the count differs.
    ASSERT_EQ(s.ScriptLineCount, 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(s.ScriptLine[size_t(i)], QString::fromLatin1(cases[i].line));
        EXPECT_EQ(s.ScriptStatements[size_t(i)].Kind, cases[i].kind) << cases[i].line;
    }
    EXPECT_EQ(s.ScriptStatements[5].FirstLink, 6);   // GOTO names the DO line by its text
    EXPECT_EQ(s.ScriptStatements[11].LoopCount, 3);
    // The conditions of both WHILE and LOOP UNTIL lines let the script pass, and only the command
    // line reaches the executor.
    EXPECT_EQ(ran, QStringList{"_cmd 1"});
}

TEST_F(ScriptInterpreterTest, ChecksAndLinksBlocks) {
    Run("IF %1=0\n_a\nELSE\n_b\nENDIF\nWHILE %2<3\n_inc 2\nENDW\nDO\n_c\nLOOP\n");
    const ScriptLevelStore &s = Level(0);
    const auto &st = s.ScriptStatements;
    EXPECT_EQ(st[0].FirstLink, 0);
    EXPECT_EQ(st[0].SecondLink, 2);    // IF -> its ELSE
    EXPECT_EQ(st[2].SecondLink, 4);    // ELSE -> its ENDIF
    EXPECT_EQ(st[5].SecondLink, 7);    // WHILE -> its ENDW
    EXPECT_EQ(st[7].FirstLink, 5);     // ENDW -> its WHILE
    EXPECT_EQ(st[10].FirstLink, 10);
    EXPECT_EQ(st[10].SecondLink, 8);   // LOOP -> its DO
    // The check pass hands over each command once, in file order. _b is checked although its
    // branch does not run, and "_inc 2" appears once although the loop runs it three times.
    EXPECT_EQ(checked, (QStringList{"_a", "_b", "_inc 2", "_c"}));
}

struct FlowCase {
    const char *name;
    const char *script;
    QStringList ran;
};

// A condition holds only at exactly 1, so IF 2 is false. LOOP UNTIL 0 and LOOP UNTIL 1 both run
// the body once, and 3 runs it three times. With a comparison the body repeats until it holds: %1
// >= 2 takes two passes. GOTO compares whole lines, so it may name a command line, and it may
// leave an IF block that is still open.
TEST_F(ScriptInterpreterTest, ControlFlowRunsTheRightLines) {
    const FlowCase cases[] = {
        {"if true", "IF 1\n_a\nELSE\n_b\nENDIF\n_c\n", {"_a", "_c"}},
        {"if false", "IF 0\n_a\nELSE\n_b\nENDIF\n_c\n", {"_b", "_c"}},
        {"if without else", "IF 2\n_a\nENDIF\n_c\n", {"_c"}},   // only 1 is true
        {"nested if", "IF 1\nIF 0\n_a\nELSE\n_b\nENDIF\nELSE\n_c\nENDIF\n", {"_b"}},
        {"while", "WHILE %1 < 3\n_inc 1\nENDW\n_end\n", {"_inc 1", "_inc 1", "_inc 1", "_end"}},
        {"while false", "WHILE %1 = 9\n_inc 1\nENDW\n", {}},
        {"do loop once", "DO\n_send 41\nLOOP\n", {"_send 41"}},
        {"loop until 0", "DO\n_a\nLOOP UNTIL 0\n", {"_a"}},
        {"loop until 1", "DO\n_a\nLOOP UNTIL 1\n", {"_a"}},
        {"loop until 3", "DO\n_send 41\nLOOP UNTIL 3\n", {"_send 41", "_send 41", "_send 41"}},
        {"loop until cond", "DO\n_inc 1\nLOOP UNTIL %1 >= 2\n", {"_inc 1", "_inc 1"}},
        {"goto skips", "_a\nGOTO skip:\n_b\nSKIP:\n_c\n", {"_a", "_c"}},
        {"goto back", "top:\n_inc 1\nIF %1 < 3\nGOTO TOP:\nENDIF\n", {"_inc 1", "_inc 1", "_inc 1"}},
        {"goto a command line", "GOTO _c\n_b\n_c\n", {"_c"}},
    };
    for (const FlowCase &c : cases) {
        // Several rows count with %1, and a value left by the row before would change the number
        // of passes.
        MVariables::ScriptVariables.fill(0);
        EXPECT_EQ(Run(c.script), ScriptCompleted) << c.name;
        EXPECT_EQ(ran, c.ran) << c.name;
        EXPECT_EQ(Lines().last(), Done) << c.name;
    }
}

// If the pass counter kept its value from the first entry, the second entry would not give two
// passes and %2 would miss its 4.
TEST_F(ScriptInterpreterTest, CountedLoopEnteredAgainCountsFromZero) {
    // The outer WHILE enters the counted loop twice: 2 x 2 passes.
    EXPECT_EQ(Run("WHILE %1 < 2\n_inc 1\nDO\n_inc 2\nLOOP UNTIL 2\nENDW\n"), ScriptCompleted);
    EXPECT_EQ(MVariables::ScriptVariables[2], 4);
}

struct StructureCase {
    const char *name;
    const char *script;
    QStringList messages;   // after the echo
    bool alsoWithContinue;  // the same with continue-on-error
};

// The structure is checked before the first command is run. A missing partner cannot be worked
// around, so continue-on-error changes nothing here. A DO that is left open is only a warning,
// while an open WHILE is an error, and the innermost block is reported first. The colon is part of
// a label, so GOTO END does not find END:.
TEST_F(ScriptInterpreterTest, StructuralErrorsStopBeforeAnythingRuns) {
    const StructureCase cases[] = {
        {"second else", "IF 1\nELSE\nELSE\nENDIF\n", {"*ERROR: Unexpected ELSE"}, true},
        {"endif first", "ENDIF\n_a\n", {"*ERROR: Unexpected ENDIF"}, true},
        {"endw closes if", "IF 1\n_a\nENDW\n", {"*ERROR: Unexpected ENDW"}, true},
        {"loop closes while", "WHILE 1\nLOOP\n", {"*ERROR: Unexpected LOOP "}, true},
        {"else alone", "ELSE\n", {"*ERROR: Unexpected ELSE"}, true},
        {"goto nowhere", "GOTO END\nEND:\n", {"*ERROR: Label in Goto Statement not found"}, true},
        {"open if", "_a\nIF 1\n_b\n", {"*ERROR: IF without ENDIF (IF 1)"}, true},
        {"open else", "IF 1\nELSE\n", {"*ERROR: ELSE without ENDIF (ELSE)"}, true},
        {"open while and do", "WHILE 1\nDO\n", {"*WARNING: DO without LOOP (DO)", "*ERROR: WHILE without ENDW (WHILE 1)"},
         true},
    };
    for (const StructureCase &c : cases) {
        for (int16_t goOn : {int16_t(0), int16_t(1)}) {
            EXPECT_EQ(Run(c.script, goOn), ScriptAborted) << c.name;
            // These scripts have no comments or empty lines, so every line end stands for one
            // echoed line.
            const int echoed = int(QString::fromLatin1(c.script).count(QLatin1Char('\n')));
            EXPECT_EQ(After(echoed), QStringList(c.messages) << Aborted) << c.name << " continue " << goOn;
            EXPECT_TRUE(ran.isEmpty()) << c.name;
        }
    }
}

// "DONE:" begins with DO and is taken as one, which leaves it without a LOOP. The jump still works
// because GOTO looks for the text of the line and not for its kind.
TEST_F(ScriptInterpreterTest, ALabelReadAsAnOpenDoIsWarnedAboutAndTheScriptRuns) {
    EXPECT_EQ(Run("IF %1 = 0\nGOTO DONE:\nENDIF\n_skipped\nDONE:\n_after\n"), ScriptCompleted);
    EXPECT_EQ(ran, QStringList{"_after"});
    EXPECT_EQ(After(6), (QStringList{"*WARNING: DO without LOOP (DONE:)", Done}));
}

TEST_F(ScriptInterpreterTest, AtMost100BlocksOpenAtOnce) {
    const auto nested = [](int depth) {
        // The result has twice the depth in lines plus one. LOOP without a condition does not
        // repeat, so the command in the middle runs once.
        return QByteArray("DO\n").repeated(depth) + "_a\n" + QByteArray("LOOP\n").repeated(depth);
    };
    EXPECT_EQ(Run(nested(100)), ScriptCompleted);
    EXPECT_EQ(ran, QStringList{"_a"});
    EXPECT_EQ(Run(nested(101)), ScriptAborted);
    // A depth of 101 gives 101 + 1 + 101 = 203 echoed lines. The whole script is echoed before the
    // block limit is reported.
    EXPECT_EQ(After(203), (QStringList{"*ERROR: Too many nested blocks (100)", Aborted}));
    EXPECT_TRUE(ran.isEmpty());
}

// "IFOK:" begins with IF, so its rest is read as a condition and fails although a label was
// written. LOOP UNTIL %1 fails too, because what follows must be a comparison or a decimal count.
TEST_F(ScriptInterpreterTest, BadConditionStopsUnlessContinuingAndThenTakesTheWayOut) {
    const StructureCase cases[] = {
        {"if", "IF %1>>1\n_a\nENDIF\n_b\n", {"*ERROR: Error in expression in IF statement"}, false},
        {"label taken as if", "IFOK:\n_a\nENDIF\n_b\n", {"*ERROR: Error in expression in IF statement"}, false},
        {"while", "WHILE ZZ\n_a\nENDW\n_b\n", {"*ERROR: Error in expression in WHILE statement"}, false},
        {"loop", "DO\n_a\nLOOP UNTIL %1=G\n_b\n", {"*ERROR: Error in expression in LOOP statement"}, false},
        {"count not decimal", "DO\n_a\nLOOP UNTIL %1\n_b\n", {"*ERROR: Error in expression in LOOP statement"}, false},
    };
    for (const StructureCase &c : cases) {
        // Every script in this table has four lines.
        const int echoed = 4;
        EXPECT_EQ(Run(c.script, 0), ScriptAborted) << c.name;
        EXPECT_EQ(After(echoed), QStringList(c.messages) << Aborted) << c.name;
        EXPECT_TRUE(ran.isEmpty()) << c.name;
        // With continue-on-error: only the message; the block is skipped
        // (a loop runs once, it never repeats on a broken condition).
        EXPECT_EQ(Run(c.script, 1), ScriptCompleted) << c.name;
        // Only the first message is compared, since a run that continues may log more after it.
        EXPECT_EQ(After(echoed).first(), c.messages.first()) << c.name;
        EXPECT_EQ(ran.last(), QStringLiteral("_b")) << c.name;
        // The two entries allowed are the loop body, run once, and _b. A third would mean that a
        // broken condition had repeated the loop.
        EXPECT_LE(ran.size(), 2) << c.name;
    }
}

TEST_F(ScriptInterpreterTest, InvalidCommandStopsTheCheckUnlessContinuing) {
    EXPECT_EQ(Run("_a\n_bad x\n_c\n"), ScriptAborted);
    // The executor logs its reason first, and then the interpreter names the line.
    EXPECT_EQ(After(3), (QStringList{"*ERROR: Illegal command", "*ERROR: No valid command (_bad x)", Aborted}));
    EXPECT_TRUE(ran.isEmpty());

    // With continue-on-error only the executor's message, and the line is
    // handed over again when it runs.
    EXPECT_EQ(Run("_a\n_bad x\n_c\n", 1), ScriptCompleted);
    // The same message appears twice because the line fails once in the check pass and once in the
    // run.
    EXPECT_EQ(After(3), (QStringList{"*ERROR: Illegal command", "*ERROR: Illegal command", Done}));
    EXPECT_EQ(ran, (QStringList{"_a", "_c"}));
}

TEST_F(ScriptInterpreterTest, FailingCommandStopsTheRunUnlessContinuing) {
    EXPECT_EQ(Run("_a\n_fail\n_c\n"), ScriptAborted);
    EXPECT_EQ(ran, (QStringList{"_a", "_fail"}));
    // The interpreter does not name the failing line here. Explaining a failed run is left to the
    // command itself.
    EXPECT_EQ(After(3), QStringList{Aborted});

    EXPECT_EQ(Run("_a\n_fail\n_c\n", 1), ScriptCompleted);
    EXPECT_EQ(ran, (QStringList{"_a", "_fail", "_c"}));
    EXPECT_EQ(After(3), QStringList{Done});

    // Only 1 means continue.
    EXPECT_EQ(Run("_fail\n_c\n", 2), ScriptAborted);
}

TEST_F(ScriptInterpreterTest, CommandLineEndingInColonIsALabelWithAWarning) {
    // The colon at the end decides before the command is looked at, so the line is neither checked
    // nor run.
    EXPECT_EQ(Run("_send 41:\n_b\n"), ScriptCompleted);
    EXPECT_EQ(ran, QStringList{"_b"});
    EXPECT_EQ(After(2), (QStringList{"*WARNING: Line ending in \":\" is taken as a label and not run (_send 41:)",
                                     Done}));
}

TEST_F(ScriptInterpreterTest, AtMost5000Lines) {
    QByteArray five;
    for (int i = 0; i < 5000; ++i)
        five += "_inc 1\r\n";
    EXPECT_EQ(Run(five), ScriptCompleted);
    // Every one of the 5000 lines ran, so the limit itself is still allowed.
    EXPECT_EQ(MVariables::ScriptVariables[1], 5000);

    // The terminal keeps 1000 lines; the log file keeps them all.
    MPreferences::LogFile = 1;
    EXPECT_EQ(Run(five + "; comments and blank lines do not count\r\n\r\n_inc 1\r\n"), ScriptAborted);
    MPreferences::LogFile = 0;
    EXPECT_TRUE(ran.isEmpty());
    const QList<QByteArray> lines = ReadFile(MRunState::LogFileName).split('\n');
    // The lines are 5001 echoes, one message and the empty piece, which makes 5003. The line too
    // many is thus echoed before the script is refused.
    ASSERT_EQ(lines.size(), 5003);   // and the empty piece after the last line end
    EXPECT_EQ(lines[5000], "_inc 1\r");
    EXPECT_EQ(lines[5001], "*ERROR: Script exceeds maximum number of lines (5000)\r");
    // The refused script must give its level back, or the run below would start one level too
    // deep.
    EXPECT_EQ(ScriptLevel, 0);

    EXPECT_EQ(Run("_a\n"), ScriptCompleted);   // the next script still starts
}

// The call of l4.scm is handed over and noted, but its only line does not run. Because the
// executor drops the result of the call, the third level goes on with _after3 and all three levels
// end successfully.
TEST_F(ScriptInterpreterTest, ThreeLevelsDeepAndTheFourthIsRefused) {
    WriteFile(QStringLiteral("l3.scm"), "_third\n_sub l4.scm\n_after3\n");
    WriteFile(QStringLiteral("l4.scm"), "_fourth\n");
    WriteFile(QStringLiteral("l2.scm"), "_second\n_sub l3.scm\n_after2\n");
    EXPECT_EQ(Run("_first\n_sub l2.scm\n_after1\n"), ScriptCompleted);
    EXPECT_EQ(ran, (QStringList{"_first", "_sub l2.scm", "_second", "_sub l3.scm", "_third", "_sub l4.scm",
                                "_after3", "_after2", "_after1"}));
    EXPECT_EQ(Terminal().count(QStringLiteral("*ERROR: Too many subscripts executed")), 1);
    EXPECT_EQ(Terminal().count(Done), 3);
    EXPECT_EQ(ScriptLevel, 0);
}

TEST_F(ScriptInterpreterTest, SubScriptErrorStopsOnlyThatLevel) {
    WriteFile(QStringLiteral("sub.scm"), "_fail\n_never\n");
    // The calling script sees a successful command and runs its next line.
    EXPECT_EQ(Run("_sub sub.scm\n_after\n"), ScriptCompleted);
    EXPECT_EQ(ran, (QStringList{"_sub sub.scm", "_fail", "_after"}));
    EXPECT_EQ(Terminal().count(Aborted), 1);
}

TEST_F(ScriptInterpreterTest, EscStopsTheScriptAndEveryLevelAbove) {
    WriteFile(QStringLiteral("sub.scm"), "_esc\n_never\n");
    EXPECT_EQ(Run("_sub sub.scm\n_never\n"), ScriptAborted);
    // _esc itself returns 0. The script stops all the same, because the interpreter looks at the
    // abort flag after a command.
    EXPECT_EQ(ran, (QStringList{"_sub sub.scm", "_esc"}));
    // One line for each level: the sub-script leaves the flag set, so its caller stops too. The
    // text differs from the line for an error, which has ERROR: after the asterisk.
    EXPECT_EQ(Terminal().count(QStringLiteral("*Script aborted")), 2);
    EXPECT_EQ(MRunState::UserAbort, 0);   // cleared by the outermost level
    EXPECT_EQ(ScriptLevel, 0);
}

TEST_F(ScriptInterpreterTest, EndlessLoopIsStoppedByEscArrivingAsAnEvent) {
    // Esc is a window event: it can only arrive while the interpreter lets
    // events run on its way back through the loop.
    QTimer::singleShot(50, [] { MRunState::UserAbort = 1; });
    EXPECT_EQ(Run("top:\n_x\nGOTO top:\n"), ScriptAborted);
    EXPECT_EQ(Lines().last(), QStringLiteral("*Script aborted"));
    // A single-shot timer fires once, so each of the three loops needs its own. Together they
    // cover the three ways back: GOTO, ENDW and LOOP.
    QTimer::singleShot(50, [] { MRunState::UserAbort = 1; });
    EXPECT_EQ(Run("WHILE 1\nENDW\n"), ScriptAborted);
    QTimer::singleShot(50, [] { MRunState::UserAbort = 1; });
    EXPECT_EQ(Run("DO\nLOOP UNTIL 0=1\n"), ScriptAborted);
}

TEST_F(ScriptInterpreterTest, FileThatCannotBeReadIsReportedAndGivesTheLevelBack) {
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(ExecuteScript(QStringLiteral("missing.scm"), 0), ScriptAborted);
    // The message gives the name as it was written and the full path that was tried, which is the
    // program folder for a name without one.
    EXPECT_EQ(Lines(), QStringList{"*ERROR: File missing.scm not found (looked for " + ProgramDir() + "/missing.scm)"});
    EXPECT_EQ(ScriptLevel, 0);
}

// The search gives the index of the line, or -1 if there is none. Blanks count neither in the
// label nor in the line, so " mylabel : " finds "My Label:". The colon must be there, and END
// without it is not found.
TEST_F(ScriptInterpreterTest, FindLabelComparesWithoutBlanksAndCase) {
    Run("_a\nMy Label:\nend:\n");
    EXPECT_EQ(FindLabel(QStringLiteral(" mylabel : "), 0), 1);
    EXPECT_EQ(FindLabel(QStringLiteral("END:"), 0), 2);
    EXPECT_EQ(FindLabel(QStringLiteral("END"), 0), -1);
    // Clearing sets the line count to 0, so the search ends at once and cannot find a label of the
    // earlier script.
    ClearScriptLevel(0);
    EXPECT_EQ(Level(0).ScriptLineCount, 0);
    EXPECT_EQ(FindLabel(QStringLiteral("END:"), 0), -1);
}

} // namespace
