// The command line against the simulated target: raw bytes and text reach
// the serial line with their "-> SENDING: " lines, shell commands go to the
// history and the executor, and nothing goes out while an operation runs.
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "tests/support/SimLink.h"
#include "ui/MCommandLine.h"
#include "ui/MOperationGuard.h"

using testing_support::SimLinkTest;

namespace {

// GoogleTest builds a new fixture for each test, so both lists start empty.
class CommandLine : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        Start();
    }
    // The executor passed here just records the command, so a test sees what would be run without
    // running it.
    void Enter(const QString &line) {
        MCommandLine::Enter(line, history, [this](const QString &command) { executed << command; });
    }
    QStringList history, executed;
};

TEST_F(CommandLine, RawBytesAndTextReachTheLineAndTheLog) {
    struct Case {
        const char *line;
        QByteArray sent;
        const char *log;
    };
    // A leading colon means hex, read in pairs from the left. ":123" gives 12 and drops the odd 3,
    // ":1" has no full pair, and in ":1G34" the pair 1G is skipped while 34 still goes out.
    // Without the colon the text goes out as it stands, and an empty line still writes its log
    // line.
    const Case cases[] = {
        {":55AA", QByteArray("\x55\xAA", 2), "-> SENDING: 55\r\n-> SENDING: AA\r\n"},
        {":123", QByteArray("\x12", 1), "-> SENDING: 12\r\n"},
        {":1", QByteArray(), ""},
        {":1G34", QByteArray("\x34", 1), "-> SENDING: 34\r\n"},
        {":0a 0b", QByteArray("\x0A", 1), "-> SENDING: 0A\r\n"},   // the blank shifts the pairs
        {"AT", QByteArray("AT"), "-> SENDING: AT\r\n"},
        {"", QByteArray(), "-> SENDING: \r\n"},
    };
    for (const Case &c : cases) {
        TerminalLog::instance().ClearTerminal();
        // The simulated line keeps all bytes sent so far, so the case is judged by what follows
        // this mark.
        const qsizetype before = link_->sent().size();
        Enter(QString::fromLatin1(c.line));
        EXPECT_EQ(link_->sent().mid(before), c.sent) << c.line;
        EXPECT_EQ(Terminal(), QString::fromLatin1(c.log)) << c.line;
    }
    EXPECT_TRUE(history.isEmpty());
    EXPECT_TRUE(executed.isEmpty());
}

TEST_F(CommandLine, ShellCommandsGoToTheHistoryOfFiftyAndTheExecutor) {
    for (int i = 1; i <= 51; ++i)
        Enter(QStringLiteral("_delayms %1").arg(i));
    // The 52nd command repeats the 51st. With the newest first and 50 places, entry k from 1 on
    // holds 52 - k, so the last one, 49, holds 3.
    Enter(QStringLiteral("_delayms 51"));
    ASSERT_EQ(history.size(), 50);
    EXPECT_EQ(history[0], "_delayms 51");   // duplicates are kept
    EXPECT_EQ(history[1], "_delayms 51");
    EXPECT_EQ(history[49], "_delayms 3");   // the first two are gone
    EXPECT_EQ(executed.size(), 52);
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(CommandLine, ACommandHoldingAPasswordRunsButIsNotKept) {
    // The check sees the whole line, arguments included.
    const auto holdsPassword = [](const QString &line) { return line.contains(QLatin1String("secret")); };
    MCommandLine::Enter(QStringLiteral("_download"), history, [this](const QString &c) { executed << c; },
                        holdsPassword);
    MCommandLine::Enter(QStringLiteral("_lock IFLASH,secret,0"), history, [this](const QString &c) { executed << c; },
                        holdsPassword);
    EXPECT_EQ(executed, QStringList({"_download", "_lock IFLASH,secret,0"}));
    EXPECT_EQ(history, QStringList{"_download"});
}

TEST_F(CommandLine, NothingIsTakenWhileAnotherOperationRuns) {
    {
        // The guard is released at the end of its block, so the exchange below is the sole reason
        // for the third refusal.
        MOperationGuard::Scope running;
        Enter(QStringLiteral(":55"));
        Enter(QStringLiteral("_download"));
    }
    {
        FComPort::Exchange frame(FComPort::instance());
        Enter(QStringLiteral("AT"));
    }
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_TRUE(executed.isEmpty());
    EXPECT_EQ(Terminal().count("*ERROR: The link is busy with another target operation\r\n"), 3);
}

} // namespace
