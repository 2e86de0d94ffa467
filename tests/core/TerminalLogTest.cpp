/*
 * Feeds text to the terminal through Text2Buffer and checks the two places it goes: the pane's
 * buffer, kept within limits on lines and characters, and the log file, written while
 * MPreferences::LogFile is on. Later tests cover the log header, names that cannot be opened, and
 * the mapping between buffer and pane positions that a double click relies on. TerminalLog is a
 * single shared instance and the log name and switch are globals, so the tests set the state they
 * need, and some clear or restore it between steps.
 */
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>

class TerminalLogTest : public testing_support::TamrikTest {};

TEST_F(TerminalLogTest, FragmentsJoinInThePaneButEndLinesInTheLog) {
    // The pane joins the two calls, while the log makes each call a line of its own: "abc" gets a
    // CR LF added, and "def" keeps the one it has without a second.
    MPreferences::LogFile = 1;
    Text2Buffer("abc");
    Text2Buffer("def\r\n");
    EXPECT_EQ(Terminal(), "abcdef\r\n");
    EXPECT_EQ(ReadFile("LOG.TXT"), "abc\r\ndef\r\n");
}

TEST_F(TerminalLogTest, KeepsTheLastThousandLines) {
    for (int i = 0; i < 1001; ++i)
        Text2Buffer(QStringLiteral("line %1\r\n").arg(i));
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), 1000);
    EXPECT_TRUE(Terminal().startsWith("line 1\r\n"));
    // One call of five lines drops only one line.
    Text2Buffer("a\r\nb\r\nc\r\nd\r\ne\r\n");
    // Trimming goes by call and not by line, so the count may pass 1000: 1000 - 1 + 5 = 1004. The
    // fragment below ends no line but still costs one, which gives 1003.
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), 1004);
    Text2Buffer("fragment");
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), 1003);
}

TEST_F(TerminalLogTest, LogSwitchAndLogFileCommandEcho) {
    Text2Buffer("off\r\n");
    EXPECT_TRUE(ReadFile("LOG.TXT").isEmpty());
    MPreferences::LogFile = 1;
    // The echo of the _LogFile command stays out of the log even with the switch on, yet the pane
    // shows it. The _setlogfile echo is logged, so a looser match on "logfile" would break this
    // test.
    Text2Buffer(">_LogFile 0\r\n");
    Text2Buffer(">_setlogfile x.txt\r\n");
    EXPECT_EQ(ReadFile("LOG.TXT"), ">_setlogfile x.txt\r\n");
    EXPECT_TRUE(Terminal().contains(">_LogFile 0"));
}

TEST_F(TerminalLogTest, OneRefreshPerBurstAndClearStopsIt) {
    // Both texts arrive before the event loop runs, so they share one pending refresh; spy.wait
    // then runs the loop and lets the signal out.
    QSignalSpy spy(&TerminalLog::instance(), &TerminalLog::refreshTerminalWindow);
    Text2Buffer("a\r\n");
    Text2Buffer("b\r\n");
    EXPECT_TRUE(TerminalLog::instance().RefreshPending());
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.count(), 1);
    Text2Buffer("c\r\n");
    // Clearing has to cancel the refresh that "c" asked for as well as empty the buffer.
    TerminalLog::instance().ClearTerminal();
    EXPECT_FALSE(TerminalLog::instance().RefreshPending());
    EXPECT_TRUE(Terminal().isEmpty());
}

TEST_F(TerminalLogTest, LogHeader) {
    MPreferences::LogFile = 1;
    ASSERT_TRUE(TerminalLog::instance().CreateLogFile());
    const QStringList lines = QString::fromLatin1(ReadFile("LOG.TXT")).split("\r\n");
    ASSERT_EQ(lines.size(), 6); // five lines, each ended
    EXPECT_EQ(lines[0], "TAMRIK LOG FILE");
    EXPECT_TRUE(lines[1].startsWith("Date: "));
    EXPECT_TRUE(lines[2].startsWith("Time: "));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");
}

TEST_F(TerminalLogTest, TheHeaderShowsTheLocalTimeWithoutAZoneAndNoLocaleTextIsMangled) {
    // The default locale belongs to the whole process, so it is kept here and put back after the
    // loop.
    const QLocale before;
    platform::SetFixedNow(QDateTime(QDate(2026, 12, 19), QTime(14, 5, 9)));
    MPreferences::LogFile = 1;
    struct Case {
        const char *name;
        QLocale locale;
        QString time;
    };
    // Korean and Arabic text is no Latin-1; Arabic dates hold direction marks.
    const Case cases[] = {
        {"German", QLocale(QLocale::German, QLocale::Germany), "14:05:09"},
        {"US English", QLocale(QLocale::English, QLocale::UnitedStates), "2:05:09 PM"},
        {"Korean", QLocale(QLocale::Korean, QLocale::SouthKorea), "오후 2시 5분 9초"},
        {"Arabic", QLocale(QLocale::Arabic, QLocale::Egypt), "٢:٠٥:٠٩ م"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(c.locale);
        ASSERT_TRUE(TerminalLog::instance().CreateLogFile());
        const QByteArray file = ReadFile("LOG.TXT");
        const QStringList lines = QString::fromUtf8(file).split("\r\n");
        ASSERT_EQ(lines.size(), 6);
        // The date is formatted with the case's own locale, but the times are spelled out in the
        // table, so a zone added to the text would fail the comparison.
        EXPECT_EQ(lines[1], "Date: " + c.locale.toString(QDate(2026, 12, 19), QLocale::ShortFormat));
        EXPECT_EQ(lines[2], "Time: " + c.time);
        // Qt's conversion to Latin-1 puts "?" for characters it cannot hold, so a "?" here would
        // mean lost text.
        EXPECT_FALSE(file.contains('?'));
    }
    QLocale::setDefault(before);
    platform::SetFixedNow(QDateTime());
}

TEST_F(TerminalLogTest, StreamWithoutLineEndsStaysBounded) {
    const QString chunk(1000, QLatin1Char('x'));
    Text2Buffer("first line\r\n");
    // 400,000 characters with a single line end: the limit on lines cannot bound this, only the
    // one on characters.
    for (int i = 0; i < 400; ++i)
        Text2Buffer(chunk);
    Text2Buffer("tail");
    EXPECT_LE(Terminal().size(), TerminalLog::MaxTerminalChars);
    EXPECT_GE(Terminal().size(), TerminalLog::TrimTerminalChars);
    EXPECT_TRUE(Terminal().endsWith(chunk + "tail"));
    // The count follows the line ends that are left.
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), TerminalLog::GetCRLF(Terminal()));

    // Lines behind a long stream: the kept text starts at a line start.
    TerminalLog::instance().ClearTerminal();
    // 400 lines of 1002 characters stay below the thousand-line limit, so again the size decides
    // what is cut.
    for (int i = 0; i < 400; ++i)
        Text2Buffer(chunk + "\r\n");
    EXPECT_LE(Terminal().size(), TerminalLog::MaxTerminalChars);
    EXPECT_TRUE(Terminal().startsWith(chunk + "\r\n"));
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), TerminalLog::GetCRLF(Terminal()));
}

TEST_F(TerminalLogTest, UnwritableLogLosesOnlyTheLogLine) {
    MPreferences::LogFile = 1;
    // The first name lies in a folder that does not exist, the second is itself a folder.
    for (const QString &name : {QStringLiteral("no\\such\\folder\\LOG.TXT"), QStringLiteral("afolder")}) {
        SCOPED_TRACE(name.toStdString());
        QDir(ProgramDir()).mkdir("afolder");
        MRunState::LogFileName = name;
        TerminalLog::instance().ClearTerminal();
        Text2Buffer("still shown\r\n");
        // The exact match also shows that the failed log write adds no message to the pane.
        EXPECT_EQ(Terminal(), "still shown\r\n");
        EXPECT_FALSE(TerminalLog::instance().CreateLogFile());
    }
    // A FIFO or a device is never opened: nothing waits for a reader, and
    // the node stays.
    for (const char *kind : {"a FIFO", "a device", "a socket"}) {
        SCOPED_TRACE(kind);
        // The third letter of the kind gives each node its own name, since the earlier ones stay:
        // 'F', 'd' and 's' make special70, special100 and special115.
        const QString path = ProgramDir() + "/special" + QString::number(int(kind[2]));
        ASSERT_TRUE(testing_support::MakeSpecialFile(QLatin1String(kind), path));
        const unsigned type = testing_support::NodeType(path);
        MRunState::LogFileName = path;
        TerminalLog::instance().ClearTerminal();
        Text2Buffer("still shown\r\n");
        EXPECT_EQ(Terminal(), "still shown\r\n");
        EXPECT_FALSE(TerminalLog::instance().CreateLogFile());
        EXPECT_EQ(testing_support::NodeType(path), type);
    }
    MRunState::LogFileName = "LOG.TXT";
}

TEST_F(TerminalLogTest, PanePositionsSkipTheCrOfEachLineEnd) {
    const QString buffer = "ab\r\ncd\re\nf";
    EXPECT_EQ(TerminalLog::PaneText(buffer), "ab\ncd\ne\nf");
    // pane position -> buffer position
    const int expected[][2] = {{0, 0}, {2, 2}, {3, 4}, {5, 6}, {6, 7}, {8, 9}, {9, 10}};
    // Only a CR followed by LF is skipped. Pane position 3 is "c" at buffer position 4, one CR
    // further on; the lone CR at 6 shows as a line end at pane position 5, so the distance stays
    // one.
    for (const auto &c : expected) {
        EXPECT_EQ(TerminalLog::PaneToBuffer(buffer, c[0]), c[1]) << c[0];
        EXPECT_EQ(TerminalLog::BufferToPane(buffer, c[1]), c[0]) << c[1];
    }
}

TEST_F(TerminalLogTest, DoubleClickTakesBackOnlyEchoedCommands) {
    const QString buffer = ">_first\r\n*ERROR: Not Connected to Target\r\n>_connect\r\nlast";
    struct Case {
        const char *clickedOn; // a text the caret is put in front of
        int offset;            // plus this many characters
        bool isCommand;
        const char *selected;
    } cases[] = {
        {">_first", 3, true, "_first"},           // first line of the buffer
        {"*ERROR", 4, false, "*ERROR: Not Connected to Target"},
        {">_connect", 0, true, "_connect"},       // on the ">"
        {">_connect", 9, true, "_connect"},       // on the line's CR
        {"last", 2, false, "last"},               // last line, no line end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.clickedOn) + "+" + std::to_string(c.offset));
        // The position passed in counts in the buffer, CRs included. The selection leaves out the
        // ">" of a command and the line end; a line without ">" is selected whole but gives an
        // empty command.
        const auto r = TerminalLog::TakeBackCommand(buffer, buffer.indexOf(c.clickedOn) + c.offset);
        EXPECT_EQ(r.isCommand, c.isCommand);
        EXPECT_EQ(buffer.mid(r.selectStart, r.selectLength), c.selected);
        EXPECT_EQ(r.command, c.isCommand ? QString(c.selected) : QString());
    }
}
