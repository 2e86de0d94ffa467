#include "core/MPreferences.h"
#include "tests/support/TestSupport.h"
#include "ui/TerminalLog.h"

#include <QSignalSpy>

class TerminalLogTest : public testing_support::TamrikTest {};

TEST_F(TerminalLogTest, FragmentsJoinInThePaneButEndLinesInTheLog) {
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
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), 1004);
    Text2Buffer("fragment");
    EXPECT_EQ(TerminalLog::instance().TerminalLineCount(), 1003);
}

TEST_F(TerminalLogTest, LogSwitchAndLogFileCommandEcho) {
    Text2Buffer("off\r\n");
    EXPECT_TRUE(ReadFile("LOG.TXT").isEmpty());
    MPreferences::LogFile = 1;
    Text2Buffer(">_LogFile 0\r\n");
    Text2Buffer(">_setlogfile x.txt\r\n");
    EXPECT_EQ(ReadFile("LOG.TXT"), ">_setlogfile x.txt\r\n");
    EXPECT_TRUE(Terminal().contains(">_LogFile 0"));
}

TEST_F(TerminalLogTest, OneRefreshPerBurstAndClearStopsIt) {
    QSignalSpy spy(&TerminalLog::instance(), &TerminalLog::refreshTerminalWindow);
    Text2Buffer("a\r\n");
    Text2Buffer("b\r\n");
    EXPECT_TRUE(TerminalLog::instance().RefreshPending());
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_EQ(spy.count(), 1);
    Text2Buffer("c\r\n");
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
