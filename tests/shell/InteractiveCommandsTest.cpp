// The commands that ask the user or wait on the target: scripted answers for
// the boxes, the simulated board for _poll.
#include "core/MExit.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MScript.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "tests/support/CaseName.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "tests/support/TestSupport.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

using MVariables::ScriptVariables;
using platform::MsgResult;

// The fake dialogs and the recording view come from the base fixture. A command therefore runs to
// its end without a real window, and a test reads afterwards what was shown.
class InteractiveCommands : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
    }
    void TearDown() override {
        // The SFR table is shared by the whole process. Without this reset, an SFR added by one
        // test would still be found by the next.
        MPreferences::SfrCount = 0;
        TamrikTest::TearDown();
    }
    // The log is emptied first, so that Terminal() afterwards holds the output of this one line.
    // The false asks for a real run and not just a check.
    int16_t Command(const QString &line) {
        TerminalLog::instance().ClearTerminal();
        return MCommands::ExecuteShellCommand(line, false);
    }
    // filter() keeps every recorded call that contains the text. The trailing blank stops a longer
    // call name with the same beginning from matching.
    QStringList MessageWindows() const { return view.calls.filter(QStringLiteral("ShowMessageWindow ")); }
};

TEST_F(InteractiveCommands, PauseWaitsForTheOkBox) {
    EXPECT_EQ(Command("_pause"), 0);
    EXPECT_EQ(dialogs.shown, QStringList{"Please klick to the OK Button to continue"});
}

struct MessageCase {
    const char *name;
    const char *parameters;
    int32_t variable1;
    const char *message;    // what _message shows
    const char *window;     // what _cmessage puts into its window
};

class MessagePieces : public InteractiveCommands, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessagePieces, BuildTheTextOfBothMessageCommands) {
    const MessageCase &c = GetParam();
    testing_support::AddSfr("SYSCON", 0xFF12);   // not connected: its read fails
    ScriptVariables[1] = c.variable1;
    EXPECT_EQ(Command(QStringLiteral("_message ") + c.parameters), 0);
    // This must be an ASSERT: last() on an empty list is not allowed, so the test has to end here
    // if no box came up.
    ASSERT_FALSE(dialogs.shown.isEmpty());
    // The last box is compared because the row with the unreadable SFR brings up an error box
    // before the message.
    EXPECT_EQ(dialogs.shown.last(), QString::fromLatin1(c.message));
    dialogs.shown.clear();
    EXPECT_EQ(Command(QStringLiteral("_cmessage ") + c.parameters), 0);
    EXPECT_EQ(MessageWindows(), QStringList{QStringLiteral("ShowMessageWindow ") + c.window});
}

// The two commands differ in the least width of a variable: 2A becomes 00002A in the box and 002A
// in the window. A wider value is not cut, so 1234567 keeps its seven digits in both. Each text
// piece starts with a carriage return, even an empty one, while a variable is appended directly.
// Hence "a,,\"" gives one return before the a and two more after it.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessagePieces,
    testing::Values(
        MessageCase{"text then variable", "Value:,%1", 0x2A, "\rValue:00002A", "\rValue:002A"},
        MessageCase{"variable first has no line break", "%1", 0x1234567, "1234567", "1234567"},
        MessageCase{"quotes removed", "\"abc\",\"x\"", 0, "\rabc\rx", "\rabc\rx"},
        MessageCase{"empty piece and lone quote", "a,,\"", 0, "\ra\r\r", "\ra\r\r"},
        MessageCase{"unreadable SFR adds nothing", "A,SYSCON,B", 0, "\rA\rB", "\rA\rB"}),
    testing_support::CaseName());

TEST_F(InteractiveCommands, AnSfrThatCannotBeReadIsSaidOnceAndTheMessageGoesOn) {
    testing_support::AddSfr("SYSCON", 0xFF12);
    EXPECT_EQ(Command("_message A,SYSCON"), 0);
    // The failed SFR adds no text and no line break either, so the message is just the A piece.
    // The command still returns 0.
    EXPECT_EQ(dialogs.shown, (QStringList{"Error reading SFR (maybe not connected)", "\rA"}));
}

TEST_F(InteractiveCommands, CMessageDoesNotWait) {
    EXPECT_EQ(Command("_cmessage Busy"), 0);
    // The text goes to the view and not through the dialogs, so there is no box to click away.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(MessageWindows().size(), 1);
}

struct InputCase {
    const char *name;
    const char *line;
    // With no answer queued, the fake box hands back the value it was offered. An empty answer
    // stands for Cancel.
    std::vector<QString> typed;           // the input box's answers
    std::vector<MsgResult> clicked;       // the yes/no box's answers
    int16_t result;
    int32_t stored;                       // %3 afterwards (5 before)
    const char *asked;                    // the text shown, or "" for nothing shown
};

class InputAnswers : public InteractiveCommands, public testing::WithParamInterface<InputCase> {};

TEST_P(InputAnswers, GoIntoTheVariableOrRejectTheLine) {
    const InputCase &c = GetParam();
    // The preset 5 makes an untouched variable visible: a rejected line must leave it, while
    // Cancel overwrites it with 0.
    ScriptVariables[3] = 5;
    dialogs.inputAnswers.assign(c.typed.begin(), c.typed.end());
    dialogs.msgAnswers.assign(c.clicked.begin(), c.clicked.end());
    EXPECT_EQ(Command(QString::fromLatin1(c.line)), c.result) << Terminal().toStdString();
    EXPECT_EQ(ScriptVariables[3], c.stored);
    // *c.asked is the first character of the text. It is zero for "", and then no box at all may
    // have been shown.
    EXPECT_EQ(dialogs.shown, *c.asked ? QStringList{QString::fromLatin1(c.asked)} : QStringList{});
    // The boxes never hide what is typed, and the answer is written nowhere.
    EXPECT_FALSE(dialogs.hiddenInputs.contains(true));
    for (const QString &answer : c.typed) {
        // Every string contains the empty string, so the Cancel row would fail the search below
        // without this guard.
        if (!answer.isEmpty()) {
            EXPECT_FALSE(Terminal().contains(answer)) << answer.toStdString();
        }
    }
}

// A bad answer or a bad third word gives -3, a missing variable -2, and in these rows %3 keeps its
// 5. Six hexadecimal digits are the limit: c0ffee is stored, 1234567 is refused. Quotes are
// removed from the prompt of the input box but stay in the text of the yes/no box.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InputAnswers,
    testing::Values(
        InputCase{"hexadecimal answer", "_input Enter value,%3", {"1a2b"}, {}, 0, 0x1A2B, "Enter value"},
        InputCase{"offered value taken", "_input \"Enter value\",%3", {}, {}, 0, 5, "Enter value"},
        InputCase{"cancel stores 0", "_input Enter value,%3", {""}, {}, 0, 0, "Enter value"},
        InputCase{"no hexadecimal number", "_input Enter value,%3", {"xyz"}, {}, -3, 5, "Enter value"},
        InputCase{"seven digits", "_input Enter value,%3", {"1234567"}, {}, -3, 5, "Enter value"},
        InputCase{"password prompt is no different", "_input Password,%3", {"c0ffee"}, {}, 0, 0xC0FFEE,
                  "Password"},
        InputCase{"yes", "_input \"Continue?\",%3,yesno", {}, {MsgResult::Yes}, 0, 1, "\"Continue?\""},
        InputCase{"no", "_input Continue?,%3,YESNO", {}, {MsgResult::No}, 0, 0, "Continue?"},
        InputCase{"third word not yesno", "_input Continue?,%3,maybe", {}, {}, -3, 5, ""},
        InputCase{"no variable", "_input Enter value,%x", {}, {}, -2, 5, ""}),
    testing_support::CaseName());

TEST_F(InteractiveCommands, InputOffersTheVariablesValueInSixDigits) {
    ScriptVariables[3] = 5;
    QString offered;
    class Offering final : public platform::Dialogs {
    public:
        explicit Offering(QString &offered) : offered_(offered) {}
        MsgResult MsgBox(const QString &, platform::MsgButtons, platform::MsgIcon, const QString &) override {
            return MsgResult::Ok;
        }
        QString InputBox(const QString &, const QString &, const QString &answer, bool) override {
            offered_ = answer;
            return answer;
        }
    private:
        QString &offered_;
    } offering(offered);
    platform::install(&offering);
    EXPECT_EQ(Command("_input Enter value,%3"), 0);
    // The fixture's own fake has to be back before offering goes out of scope, or the platform
    // layer would be left with a destroyed object.
    platform::install(static_cast<platform::Dialogs *>(&dialogs));
    // The stored 5 is padded to the six digits that the answer may have.
    EXPECT_EQ(offered, "000005");
}

// _poll against the simulated board.
class PollCommand : public testing_support::SimLinkTest {
protected:
    static constexpr quint32 Flag = 0xF000;
    void SetUp() override {
        SimLinkTest::SetUp();
        MShellcommands::InitShellCommands();
        testing_support::OneKernel();
        MRunState::SetTargetState(MRunState::Connected);
        Start();
        // The polls below start from this word. It is set directly in the board's memory, so it
        // does not add to Reads().
        link_->target().setWord(Flag, 0x0010);
    }
    void TearDown() override {
        // The Esc test sets this flag and the connection state is global too, so both are put back
        // for the tests that follow.
        MRunState::UserAbort = 0;
        MRunState::SetTargetState(MRunState::NotConnected);
        SimLinkTest::TearDown();
    }
    int16_t Command(const QString &line) {
        TerminalLog::instance().ClearTerminal();
        return MCommands::ExecuteShellCommand(line, false);
    }
    // Each word that _poll reads costs one frame here, so the number of frames is the number of
    // reads since SetUp.
    int Reads() const { return int(link_->target().frames().size()); }
    // C009 does not fit a positive int16_t. The cast gives the negative value that the command's
    // int16_t result has, so the two compare equal.
    static constexpr int16_t PollFailed = int16_t(0xC009);
};

TEST_F(PollCommand, EndsWhenTheMaskedWordEquals) {
    EXPECT_EQ(Command("_poll F000,00F0,0017"), 0);   // 0010 and 0017 agree under 00F0
    EXPECT_EQ(Reads(), 1);
    // Under a mask of 0 both sides become 0, so any word equals any value.
    EXPECT_EQ(Command("_poll F000,0,FFFF"), 0);      // a mask of 0: the first read ends it
    ScriptVariables[1] = Flag;
    ScriptVariables[2] = 0x10;
    EXPECT_EQ(Command("_poll %1,FFFF,%2"), 0);
    // The count runs on over the three commands of this test, at one read each.
    EXPECT_EQ(Reads(), 3);
}

TEST_F(PollCommand, ReadsAgainUntilTheBoardSetsTheWord) {
    // The signal comes with each answer of the board. The word changes once the fourth answer is
    // already on its way, so that answer still carries 0010 and the fifth read is the first to see
    // 8010.
    QObject::connect(&link_->target(), &sim::SimTarget::toHost, [this] {
        if (Reads() == 4)
            link_->target().setWord(Flag, 0x8010);
    });
    EXPECT_EQ(Command("_poll F000,8000,8000"), 0) << Terminal().toStdString();
    EXPECT_EQ(Reads(), 5);
}

TEST_F(PollCommand, ANegativeParameterIsRefusedBeforeAnyRead) {
    ScriptVariables[1] = -1;
    EXPECT_EQ(Command("_poll %1,FFFF,1"), MCommands::IllegalParameters);
    // No frame at all shows that the parameters are checked before the link is used.
    EXPECT_EQ(Reads(), 0);
}

TEST_F(PollCommand, TheTimeLimitEndsItAsFailed) {
    MPreferences::PollTimeout = 150;
    const qint64 start = platform::MonotonicMs();
    EXPECT_EQ(Command("_poll F000,FFFF,1"), PollFailed);
    // Only the lower bound is checked, because a busy machine may take longer. More than one read
    // proves that the command kept polling instead of waiting once.
    EXPECT_GE(platform::MonotonicMs() - start, 150);
    EXPECT_GT(Reads(), 1);
    EXPECT_TRUE(Terminal().contains(
        "*ERROR: _poll: the word at 00F000 read 0010, not 0001 under the mask FFFF, within 150 ms\r\n"))
        << Terminal().toStdString();
}

TEST_F(PollCommand, EscEndsItAndTheScript) {
    // The timer can fire only if _poll lets events run between its reads. The script's second line
    // would set %1 to 1, so a 0 there shows that the abort reached the script as well.
    QTimer::singleShot(50, [] { MRunState::UserAbort = 1; });
    WriteFile("p.scm", "_poll F000,FFFF,1\n_assign %1=1\n");
    EXPECT_EQ(MScript::ExecuteScript("p.scm", 0), MScript::ScriptAborted);
    EXPECT_EQ(ScriptVariables[1], 0);
    EXPECT_TRUE(Terminal().contains("*_poll stopped\r\n")) << Terminal().toStdString();
}

TEST_F(PollCommand, AFailedReadFailsAtOnce) {
    link_->target().setSilent(true);
    const qint64 start = platform::MonotonicMs();
    EXPECT_EQ(Command("_poll F000,FFFF,1"), PollFailed);
    // Ending before the time limit shows that a read without an answer is not repeated until the
    // limit, unlike a word that merely differs.
    EXPECT_LT(platform::MonotonicMs() - start, MPreferences::PollTimeout);
    EXPECT_TRUE(Terminal().contains("*ERROR: _poll: the word at 00F000 could not be read\r\n"))
        << Terminal().toStdString();
}

} // namespace
