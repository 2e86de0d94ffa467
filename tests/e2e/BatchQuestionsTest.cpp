// End to end: a headless run of a script that asks the user goes on with the
// default answers and says so on standard error.
#include "tests/support/SimProcess.h"

using namespace testing_support;

namespace {

class BatchQuestions : public TamrikTest {};

TEST_F(BatchQuestions, PauseMessageAndInputTakeTheirDefaultWithoutWaiting) {
    ASSERT_NO_FATAL_FAILURE(CopyDefaults(ProgramDir()));
    // Nothing here may need a person: %1 is set to 7 before the first _input so that there is a
    // value to offer, and the yesno form of the second one falls back to Yes.
    WriteFile("ask.scm", "_pause\r\n"
                         "_message Ready\r\n"
                         "_assign %1=7\r\n"
                         "_input Enter a value,%1\r\n"
                         "_input Go on?,%2,yesno\r\n"
                         "_print Answers:,%1,%2\r\n"
                         "_quit\r\n");
    const ProgramRun run = RunTamrik(ProgramDir(), QString(), {ProgramDir() + "/ask.scm"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    // Each variable prints as four digits with nothing between them: 0007 is the 7 kept for %1,
    // 0001 is the Yes stored in %2.
    EXPECT_TRUE(run.stdoutText.contains("\nAnswers:00070001\n")) << run.stdoutText.toStdString();
    const QByteArray said = run.stderrText;
    for (const QByteArray &asked : {QByteArray("Please klick to the OK Button to continue\n  -> OK"),
                                    QByteArray("\rReady\n  -> OK"), QByteArray("Enter a value\n  -> the offered"),
                                    QByteArray("Go on?\n  -> Yes")})
        EXPECT_TRUE(said.contains(asked)) << asked.toStdString() << "\n" << said.toStdString();
    // One notice for each of _pause, _message and the two _input lines; the exact count also
    // catches a question that is reported twice.
    EXPECT_EQ(said.count("(batch run, nobody to ask)"), 4) << said.toStdString();
}

} // namespace
