/*
 * Runs the load and save commands of MCommands, the layer above the file readers and writers, and
 * checks what a user would notice: the result, the terminal lines and the calls that reach the
 * view. A successful load reports the number of bytes and then moves and refreshes the view; a
 * failed one leaves the view alone. Load names are resolved in the program folder and save names
 * in MPreferences::PathSave, and several tests set up differing folders to tell these apart.
 * Image, selection, preferences and the recorded view calls are shared state that the fixture
 * provides.
 */
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "files/MLoadSave.h"
#include "tests/support/CaseName.h"

#include <QDir>
#include <functional>

using namespace files_test;

namespace {

using LoadSave = FilesTest;

TEST_F(LoadSave, MissingFileIsReportedAndChangesNothing) {
    PutDefined(0x80, "\x5A");
    EXPECT_EQ(MCommands::LoadHexFile(QStringLiteral("nosuch.hex")), -1);
    // The command repeats the name as it was given, while the reader in MFiles reports a full
    // path. This message therefore shows that the command itself found the file missing.
    EXPECT_EQ(Lines(), QStringList{"*ERROR: file nosuch.hex not found !"});
    EXPECT_EQ(Selected(), (Ranges{{0x80, 0x80}}));
    EXPECT_EQ(MMemory::GetByte(0x80), 0x5A);
    EXPECT_EQ(view.calls, QStringList());
}

TEST_F(LoadSave, EndRecordOnlyReportsZeroBytesAndShowsLine0) {
    WriteFile(QStringLiteral("e.hex"), ":00000001FF\r\n");
    EXPECT_EQ(MCommands::LoadHexFile(Path(QStringLiteral("e.hex"))), 0);
    EXPECT_EQ(Lines(), QStringList{"*Load:  0 bytes loaded"});
    EXPECT_EQ(view.calls, (QStringList{"GotoPage 0", "RefreshMemory"}));
}

TEST_F(LoadSave, OverlappingRecordsCountOnceAndTheViewGoesToTheLowestAddress) {
    // 4 bytes at 12345 and 4 at 12347: 6 addresses.
    WriteFile(QStringLiteral("o.hex"), ":020000040001F9\r\n:04234500010203048A\r\n:042347000506070878\r\n");
    EXPECT_EQ(MCommands::LoadHexFile(QStringLiteral("o.hex")), 0);
    EXPECT_EQ(Lines(), QStringList{"*Load:  6 bytes loaded"});
    EXPECT_EQ(view.calls, (QStringList{"GotoPage 4660", "RefreshMemory"}));   // line 1234 hex
    // The first record put 03 here. The later record in the file wins.
    EXPECT_EQ(MMemory::GetByte(0x12347), 5);
}

TEST_F(LoadSave, RelativeNameIsTestedAndReadInTheProgramFolder) {
    // The load folder differs: the file there must not be the one read.
    const QString other = Path(QStringLiteral("loads"));
    QDir().mkpath(other);
    MPreferences::PathLoad = other;
    WriteFile(QStringLiteral("qzprog/pllcon.hex"), ":02000000AABB99\r\n");
    WriteFile(QStringLiteral("loads/qzprog/pllcon.hex"), ":0400100001020304E2\r\n");
    // Exists in the load folder alone. Loading it by its bare name must fail, which rules out a
    // silent fallback to that folder.
    WriteFile(QStringLiteral("loads/only.hex"), ":0400100001020304E2\r\n");
    // The two files of this name hold 2 and 4 bytes, so the byte count and the range both tell
    // which one was read.
    EXPECT_EQ(MCommands::LoadHexFile(QStringLiteral("qzprog\\pllcon.hex")), 0);
    EXPECT_EQ(Selected(), (Ranges{{0, 1}}));
    EXPECT_EQ(MCommands::LoadHexFile(QStringLiteral("only.hex")), -1);
    EXPECT_EQ(Lines(), (QStringList{"*Load:  2 bytes loaded", "*ERROR: file only.hex not found !"}));
}

TEST_F(LoadSave, RelativeProgramFolderFromTheEnvironmentLoadsARelativeName) {
    // TAMRIK_HOME given relative to the working folder, as "TAMRIK_HOME=home build/tamrik".
    WriteFile(QStringLiteral("home/r.hex"), ":02000000AABB99\r\n");
    // The destructor also runs when an ASSERT leaves the test early. Without it the changed
    // working folder and the variable would leak into the tests that follow in the same process.
    struct Restore {
        QString folder = QDir::currentPath();
        ~Restore() {
            qunsetenv("TAMRIK_HOME");
            QDir::setCurrent(folder);
        }
    } restore;
    // The relative value "home" only leads to the file written above when the working folder is
    // ProgramDir().
    ASSERT_TRUE(QDir::setCurrent(ProgramDir()));
    qputenv("TAMRIK_HOME", "home");
    MMisc::SetProgramFolder(QString());
    // Has to come after SetProgramFolder, because the default load folder is taken from the
    // program folder in force at that moment.
    MPreferences::SetDefaultPreferences();   // the load folder is the program folder
    view.calls.clear();
    EXPECT_EQ(MCommands::LoadHexFile(QStringLiteral("r.hex")), 0);
    EXPECT_EQ(Lines(), QStringList{"*Load:  2 bytes loaded"});
    EXPECT_EQ(Selected(), (Ranges{{0, 1}}));
}

TEST_F(LoadSave, UnreadableFileFailsWithoutTheLoadLine) {
    WriteFile(QStringLiteral("dir.hex/x"), "");
    // A folder passes the test for existence and is refused only by the reader. The command must
    // then pass on the -1 and add no line about loaded bytes.
    EXPECT_EQ(MCommands::LoadHexFile(Path(QStringLiteral("dir.hex"))), -1);
    ASSERT_EQ(Lines().size(), 1);
    EXPECT_EQ(Lines()[0], "*ERROR: File " + Path(QStringLiteral("dir.hex")) + " is a folder, not a file - nothing read");
}

TEST_F(LoadSave, SaveHexTakesAnOtherAddressTypeAs4) {
    PutDefined(0x10000, "\xAA\xBB");
    // MFiles::WriteHexFile refuses type 3, so the command has to replace it before the call. The
    // type 4 address record in the file shows that it did.
    EXPECT_EQ(MCommands::SaveHexFile(QStringLiteral("s.hex"), 16, 3), 0);
    EXPECT_EQ(Written(QStringLiteral("s.hex")), (QStringList{":020000040001F9", ":02000000AABB99", ":00000001FF"}));
    EXPECT_EQ(Lines(), QStringList{"*SaveAs: selection written to file"});
}

TEST_F(LoadSave, SaveHexWithEmptySelectionWritesTheEndRecordAndSucceeds) {
    EXPECT_EQ(MCommands::SaveHexFile(QStringLiteral("s.hex"), 16, 2), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("s.hex")), ":00000001FF\r\n");
    EXPECT_EQ(Lines(), QStringList{"*SaveAs: selection written to file"});
}

TEST_F(LoadSave, FailedSaveReportsTheErrorInsteadOfSuccess) {
    PutDefined(0, "\x01");
    EXPECT_EQ(MCommands::SaveHexFile(QStringLiteral("nofolder\\s.hex"), 16, 4), -1);
    // Record size 0 is not corrected in the way an odd address type is; it reaches the writer and
    // is refused there.
    EXPECT_EQ(MCommands::SaveHexFile(QStringLiteral("s.hex"), 0, 4), -1);
    const QStringList lines = Lines();
    // Exactly two lines for two failed saves: a success line after either error would make it
    // three.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("*ERROR: File ") && lines[0].endsWith(" could not be written"));
    EXPECT_TRUE(lines[1].startsWith("*ERROR: Record size 0"));
}

TEST_F(LoadSave, SaveNameIsTakenInTheSaveFolder) {
    const QString other = Path(QStringLiteral("saves"));
    QDir().mkpath(other);
    MPreferences::PathSave = other;
    PutDefined(0, "\x01");
    EXPECT_EQ(MCommands::SaveHexFile(QStringLiteral("s.hex"), 16, 4), 0);
    // The file has to turn up below saves and not directly in the program folder, where a relative
    // load name would be looked up.
    EXPECT_EQ(Written(QStringLiteral("saves/s.hex")), (QStringList{":020000040000FA", ":0100000001FE", ":00000001FF"}));
}

// The command is held as a function, so that rows with different commands and arguments can share
// one test body. The strings are the full terminal output and the full list of view calls.
struct OperationCase {
    const char *name;
    std::function<int16_t()> operation;
    int16_t result;
    QStringList terminal;
    QStringList calls;
};

class Operations : public LoadSave, public ::testing::WithParamInterface<OperationCase> {};

// All input files and both ranges are set up for each row, whether it uses them or not. The data
// at 10 and 20 is what the save rows write.
TEST_P(Operations, ReportWhatTheyDid) {
    const OperationCase &c = GetParam();
    WriteFile(QStringLiteral("h.s19"), "S00600004844521B\r\nS9030000FC\r\n");
    WriteFile(QStringLiteral("d.s19"), "S107001001020304DE\r\n");
    WriteFile(QStringLiteral("p.bin"), Pattern(512, 1));
    PutDefined(0x10, "\x01\x02");
    PutDefined(0x20, "\x03");
    EXPECT_EQ(c.operation(), c.result);
    EXPECT_EQ(Lines(), c.terminal);
    EXPECT_EQ(view.calls, c.calls);
}

using MCommands::LoadBinFile, MCommands::LoadSRecFile, MCommands::SaveBinFile, MCommands::SaveSRecFile;

// GotoPage takes the lowest address divided by 16: 10 hex gives 1, and 2000 hex gives 512. That
// the binary row also loads 512 bytes is a coincidence. Unlike the address type of SaveHexFile, an
// unknown S-record format is refused and not replaced.
INSTANTIATE_TEST_SUITE_P(Cases, Operations, ::testing::Values(
    OperationCase{"SRecHeaderOnly", [] { return LoadSRecFile("h.s19"); }, 0, {"*Load:  0 bytes loaded"},
                  {"GotoPage 0", "RefreshMemory"}},
    OperationCase{"SRecData", [] { return LoadSRecFile("d.s19"); }, 0, {"*Load:  4 bytes loaded"},
                  {"GotoPage 1", "RefreshMemory"}},
    OperationCase{"SRecMissing", [] { return LoadSRecFile("no.s19"); }, -1, {"*ERROR: file no.s19 not found !"}, {}},
    OperationCase{"Binary", [] { return LoadBinFile("p.bin", 0x2000); }, 0, {"*Load Binary:  512 bytes loaded"},
                  {"GotoPage 512", "RefreshMemory"}},
    OperationCase{"BinaryMissing", [] { return LoadBinFile("no.bin", 0); }, -1, {"*ERROR: file no.bin not found !"}, {}},
    OperationCase{"SaveSRec", [] { return SaveSRecFile("s.s19", 16, 19); }, 0, {"*SaveAs: selection written to file"}, {}},
    OperationCase{"SaveSRecFormat20", [] { return SaveSRecFile("s.s19", 16, 20); }, -1,
                  {"*ERROR: Format 20 not possible (19, 28 or 37) - nothing written"}, {}},
    OperationCase{"SaveBinary", [] { return SaveBinFile("s.bin", 0xFF); }, 0,
                  {"*Save Binary: selection written to binary file"}, {}}),
    testing_support::CaseName());

TEST_F(LoadSave, SavedSRecAndBinaryFilesHoldTheSelection) {
    PutDefined(0x10, "\x01\x02");
    PutDefined(0x20, "\x03");
    ASSERT_EQ(MCommands::SaveSRecFile(QStringLiteral("s.s19"), 16, 19), 0);
    // Count 05 covers two address bytes, two data bytes and the checksum. The end record carries
    // 0010, the start of the first range.
    EXPECT_EQ(Written(QStringLiteral("s.s19")), (QStringList{"S10500100102E7", "S104002003D8",
                                                             "S9030010EC"}));
    ASSERT_EQ(MCommands::SaveBinFile(QStringLiteral("s.bin"), 0xFF), 0);
    // The binary file runs from 10 to 20 without addresses, so the 14 bytes from 12 to 1F between
    // the ranges are filled with the FF passed in: 2 + 14 + 1 makes 17 bytes.
    EXPECT_EQ(ReadFile(QStringLiteral("s.bin")), QByteArray("\x01\x02", 2) + QByteArray(14, '\xFF') + "\x03");
    EXPECT_EQ(MCommands::SaveBinFile(QStringLiteral("nofolder\\s.bin"), 0xFF), -1);
    EXPECT_EQ(MCommands::SaveSRecFile(QStringLiteral("nofolder\\s.s19"), 16, 19), -1);
    EXPECT_EQ(Lines(), (QStringList{"*SaveAs: selection written to file", "*Save Binary: selection written to binary file",
                                    "*ERROR: File " + Path("nofolder/s.bin") + " could not be written",
                                    "*ERROR: File " + Path("nofolder/s.s19") + " could not be written"}));
}

} // namespace
