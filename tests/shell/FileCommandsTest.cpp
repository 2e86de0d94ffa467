/*
 * Runs the shell's load and save commands as typed lines and checks what they leave behind. Input
 * files are written first, a line goes through ExecuteShellCommand, and the test then compares the
 * return code, the terminal text, the memory image, the selection list or the saved file. Loads
 * fill the image and replace the selection, while saves read both, so the save tests set up the
 * image and the selection beforehand. The load and save folders are global preferences and must be
 * set before the command that depends on them.
 */
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "shell/FileCommands.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class FileCommandsTest : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
    }
    // Clearing first means Terminal() holds the output of this one command, which the exact
    // comparisons from the start of the text depend on.
    int16_t Command(const QString &line) {
        TerminalLog::instance().ClearTerminal();
        return MCommands::ExecuteShellCommand(line, false);
    }
};

// Two bytes at 010000h.
const QByteArray Hex = ":020000040001F9\r\n:02000000A55A01\r\n:00000001FF\r\n";

TEST_F(FileCommandsTest, LoadReadsAnIntelHexFileFromTheLoadFolder) {
    // The first record sets the upper address half to 0001, so the data record at offset 0000
    // lands at 0x10000. The file lies in a subfolder and the command names it without one, so it
    // is found only through PathLoad.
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
    // Count 05 covers two address bytes, two data bytes and the checksum, so the data fill 0x100
    // and 0x101.
    WriteFile(QStringLiteral("a.s19"), "S1050100A55AFA\r\nS9030000FC\r\n");
    EXPECT_EQ(Command(QStringLiteral("_loadsre a.s19")), 0) << Terminal().toStdString();
    EXPECT_EQ(MMemory::GetByte(0x100), 0xA5);
    EXPECT_EQ(MSelections::GetHighestAddress(), 0x101);

    WriteFile(QStringLiteral("a.bin"), "\x11\x22\x33");
    // The address is hexadecimal: three bytes from 0x2000 end at 0x2002. A lowest address of
    // 0x2000 also shows that the selection of the load before, at 0x100, was replaced.
    EXPECT_EQ(Command(QStringLiteral("_binload a.bin,2000")), 0) << Terminal().toStdString();
    EXPECT_EQ(MMemory::GetByte(0x2002), 0x33);
    EXPECT_EQ(MSelections::GetLowestAddress(), 0x2000);
    EXPECT_EQ(MSelections::GetHighestAddress(), 0x2002);
    EXPECT_EQ(Command(QStringLiteral("_binload a.bin")), 0);
    EXPECT_EQ(MSelections::GetLowestAddress(), 0);
}

TEST_F(FileCommandsTest, LoadOfAMissingFileIsRejectedBeforeTheLoadRuns) {
    // This selection is a marker: a load that ran would replace it.
    MSelections::AddSelection(0x100, 0x1FF);
    // The path looked for comes first, then the rejection and the usage.
    const struct {
        const char *line, *file, *usage;
    } cases[] = {
        {"_load x.hex", "x.hex", "_load <filename>"},
        {"_loadsre sub\\x.s19", "sub\\x.s19", nullptr},
        {"_binload x.bin", "x.bin", nullptr},
        {"_binload x.bin,10", "x.bin", nullptr},
    };
    for (const auto &c : cases) {
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(Command(QString::fromLatin1(c.line)), MCommands::IllegalParameters) << c.line;
        // The message names the file as typed, but the path looked for has its backslashes turned
        // into slashes.
        const QString looked = QString(c.file).replace('\\', '/');
        const QString expected = ">" + QString::fromLatin1(c.line) + "\r\n*ERROR: File " + c.file +
                                 " not found (looked for " + ProgramDir() + "/" + looked +
                                 ")\r\n*ERROR: Illegal parameters\r\nusage: ";
        EXPECT_TRUE(Terminal().startsWith(expected)) << Terminal().toStdString();
        if (c.usage) {
            EXPECT_TRUE(Terminal().endsWith(QStringLiteral("usage: ") + c.usage + "\r\n")) << c.line;
        }
    }
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 1);   // nothing loaded, nothing cleared
}

// The bytes 0x10 0x11 0x12 0x13 at 0x100 and 0x20 at 0x106, selected.
void TwoRanges() {
    // Subtracting 0xF0 maps 0x100 to 0x10 and 0x103 to 0x13. Addresses 0x104 and 0x105 stay
    // outside the selection as a gap.
    for (int32_t a = 0x100; a <= 0x103; ++a) {
        MMemory::PutByte(a, uint8_t(a - 0xF0));
        MMemory::SetDefined(a, true);
    }
    MMemory::PutByte(0x106, 0x20);
    MMemory::SetDefined(0x106, true);
    MSelections::AddSelection(0x100, 0x103);
    MSelections::AddSelection(0x106, 0x106);
}

TEST_F(FileCommandsTest, SavesTakeRecordSizeAndFormatOrTheStoredOnes) {
    TwoRanges();
    MPreferences::PathSave = ProgramDir();
    // Record size 2 splits the first range, so its first data record carries only 10 11, and
    // format 32 opens the file with a type 04 address record.
    EXPECT_EQ(Command(QStringLiteral("_save a.hex,2,32")), 0) << Terminal().toStdString();
    EXPECT_TRUE(ReadFile("a.hex").startsWith(":020000040000FA\r\n:020100001011DC\r\n")) << ReadFile("a.hex").data();
    EXPECT_EQ(Command(QStringLiteral("_save b.hex")), 0);   // 32-byte records, type 2
    EXPECT_TRUE(ReadFile("b.hex").startsWith(":020000020000FC\r\n:0401000010111213B5\r\n"));
    // Count 07 is two address bytes, four data bytes and the checksum.
    EXPECT_EQ(Command(QStringLiteral("_savesre c.s19,4,19")), 0) << Terminal().toStdString();
    EXPECT_TRUE(ReadFile("c.s19").startsWith("S107010010111213B1\r\n"));
    // With a fill byte the file keeps the distances: 0x100 to 0x106 gives seven bytes, with FF for
    // the gap. Without one, as in e.bin, the ranges are joined and five bytes remain.
    EXPECT_EQ(Command(QStringLiteral("_binsave d.bin,FF")), 0);
    EXPECT_EQ(ReadFile("d.bin"), QByteArray("\x10\x11\x12\x13\xFF\xFF\x20", 7));
    EXPECT_EQ(Command(QStringLiteral("_binsave e.bin")), 0);
    EXPECT_EQ(ReadFile("e.bin"), QByteArray("\x10\x11\x12\x13\x20", 5));
}

TEST_F(FileCommandsTest, IndexedSaveAndFailedSaves) {
    TwoRanges();
    MPreferences::PathSave = ProgramDir();
    MVariables::ScriptVariables[3] = 5;
    // The index comes from script variable 3 and is added as six hexadecimal digits, so 5 gives
    // dump000005.hex. A plain number in its place is rejected below.
    EXPECT_EQ(Command(QStringLiteral("_savex dump,%3")), 0) << Terminal().toStdString();
    EXPECT_FALSE(ReadFile("dump000005.hex").isEmpty());
    // The index goes before the first dot, not before the last.
    EXPECT_EQ(MCommands::IndexedFileName("a.b.hex", 0x1A), "a00001A.b.hex");
    EXPECT_EQ(Command(QStringLiteral("_savex dump,3")), MCommands::IllegalParameters);
    // A save that cannot be written fails with the command's code.
    EXPECT_EQ(Command(QStringLiteral("_save no/such/folder/x.hex")), int16_t(0x2002));
    EXPECT_TRUE(Terminal().contains("*ERROR: "));
    // A record size of 0 passes the parameter check and fails in the save itself, hence the
    // command's code and not IllegalParameters.
    EXPECT_EQ(Command(QStringLiteral("_save x.hex,0")), int16_t(0x2002));
}

} // namespace
