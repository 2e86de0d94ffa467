#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "tests/support/TestSupport.h"
#include "ui/TerminalLog.h"

#include <gtest/gtest.h>

namespace {

class FileCommandsTest : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
    }
    int16_t Command(const QString &line) {
        TerminalLog::instance().ClearTerminal();
        return MCommands::ExecuteShellCommand(line, false);
    }
};

// Two bytes at 010000h.
const QByteArray Hex = ":020000040001F9\r\n:02000000A55A01\r\n:00000001FF\r\n";

TEST_F(FileCommandsTest, LoadReadsAnIntelHexFileFromTheLoadFolder) {
    WriteFile(QStringLiteral("images/a.hex"), Hex);
    MPreferences::PathLoad = ProgramDir() + QStringLiteral("/images");
    EXPECT_EQ(Command(QStringLiteral("_LOAD a.hex")), 0) << Terminal().toStdString();
    EXPECT_EQ(MMemory::GetByte(0x10000), 0xA5);
    EXPECT_EQ(MMemory::GetByte(0x10001), 0x5A);
    EXPECT_TRUE(MMemory::IsDefined(0x10001));
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 1);
    EXPECT_EQ(MSelections::GetLowestAddress(), 0x10000);
    EXPECT_EQ(MSelections::GetHighestAddress(), 0x10001);
}

TEST_F(FileCommandsTest, SRecordAndBinaryLoadsTakeTheirOwnFormats) {
    WriteFile(QStringLiteral("a.s19"), "S1050100A55AFA\r\nS9030000FC\r\n");
    EXPECT_EQ(Command(QStringLiteral("_loadsre a.s19")), 0) << Terminal().toStdString();
    EXPECT_EQ(MMemory::GetByte(0x100), 0xA5);
    EXPECT_EQ(MSelections::GetHighestAddress(), 0x101);

    WriteFile(QStringLiteral("a.bin"), "\x11\x22\x33");
    EXPECT_EQ(Command(QStringLiteral("_binload a.bin,2000")), 0) << Terminal().toStdString();
    EXPECT_EQ(MMemory::GetByte(0x2002), 0x33);
    EXPECT_EQ(MSelections::GetLowestAddress(), 0x2000);
    EXPECT_EQ(MSelections::GetHighestAddress(), 0x2002);
    EXPECT_EQ(Command(QStringLiteral("_binload a.bin")), 0);
    EXPECT_EQ(MSelections::GetLowestAddress(), 0);
}

TEST_F(FileCommandsTest, LoadOfAMissingFileIsRejectedBeforeTheLoadRuns) {
    MSelections::AddSelection(0x100, 0x1FF);
    EXPECT_EQ(Command(QStringLiteral("_load x.hex")), MCommands::IllegalParameters);
    EXPECT_EQ(Terminal(), QStringLiteral(">_load x.hex\r\n*ERROR: Illegal parameters\r\nusage: _load <filename>\r\n"));
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 1);   // nothing loaded, nothing cleared
    for (const char *line : {"_loadsre x.s19", "_binload x.bin", "_binload x.bin,10"}) {
        EXPECT_EQ(Command(QString::fromLatin1(line)), MCommands::IllegalParameters) << line;
        EXPECT_FALSE(Terminal().contains(QStringLiteral("not found"))) << line;
    }
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 1);
}

} // namespace
