// The program-image save dialog, the settings save dialog and the binary
// load and save dialogs: names and extensions, options, field checks, the
// overwrite question and what each remembers.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "ui/FBinFileDialogs.h"
#include "ui/FFileSave.h"
#include "ui/FSaveAs.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using platform::MsgResult;

// Memory holds 00 to 07 at 100 to 107, each byte being the low byte of its address, so the content
// of a written file tells which addresses it came from. The selection is 100 to 103 and 106 to
// 107; the gap at 104 and 105 separates saving by block, by selection and with a fill byte.
// Changing these bytes changes the expected records below.
class SaveDialogs : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        for (int32_t a = 0x100; a < 0x108; ++a) {
            MMemory::PutByte(a, uint8_t(a));
            MMemory::SetDefined(a, true);
        }
        MSelections::AddSelection(0x100, 0x103);
        MSelections::AddSelection(0x106, 0x107);
        // Has to come before initialize, which loads the dialog's fields from the stored settings.
        // The dialog is a single instance shared by the tests, so initialize also clears what an
        // earlier test typed.
        MPreferences::SaveAsSettings.Folder = ProgramDir();
        m.initialize();
        m.Visible = true;
    }
    bool Exists(const QString &name) const { return QFileInfo::exists(ProgramDir() + '/' + name); }
    // The file's lines (without their ends).
    QStringList Lines(const QString &name) const {
        // Empty lines are dropped, so the counts and comparisons below are about records only.
        return QString::fromLatin1(ReadFile(name)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    FSaveAs &m = FSaveAs::instance();
};

// Of these cases only a name without a dot saved under type 0 gets .hex; under types 1 and 2 it
// stays bare. The records follow the format and not the type: out.txt has type 0 but format 19 and
// starts with S1. Formats 32 and 20 differ in their first record, an extended linear address (04)
// against an extended segment address (02).
TEST_F(SaveDialogs, ProgramImageNameGetsTheExtensionOfTypeAndFormat) {
    struct Case {
        const char *typed;
        int type;
        int16_t format;
        const char *written;   // the file and the name box afterwards
        const char *firstRecord;
    };
    const Case cases[] = {
        {"prog", 0, 32, "prog.hex", ":02000004"},
        {"prog", 0, 20, "prog.hex", ":02000002"},
        {"prog", 1, 37, "prog", "S3"},
        {"prog", 2, 28, "prog", "S2"},
        {"prog.s19", 1, 28, "prog.s19", "S2"},
        {"out.txt", 0, 19, "out.txt", "S1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        // Without this the second "prog" case would find the file of the first and bring up the
        // overwrite question.
        QDir(ProgramDir()).remove(c.written);
        m.get_preferences();
        m.Visible = true;
        // The click has to come before the format is set, because switching the type may select a
        // format of its own.
        m.DFiletype_Click(c.type);
        m.Format = c.format;
        m.Where.name = c.typed;
        m.BOk_Click();
        EXPECT_FALSE(m.Visible);
        EXPECT_EQ(m.Where.name, c.written);
        // The setting keeps the name as typed, while the name box shows the one with the
        // extension.
        EXPECT_EQ(MPreferences::SaveAsSettings.FileName, c.typed);
        ASSERT_TRUE(Exists(c.written)) << Terminal().toStdString();
        EXPECT_TRUE(Lines(c.written).value(0).startsWith(c.firstRecord)) << Lines(c.written).join('|').toStdString();
        EXPECT_TRUE(Terminal().contains("*SaveAs: selection written to file"));
    }
}

TEST_F(SaveDialogs, BlockWritesEveryByteOfTheRangeAndSelectionOnlyTheSelection) {
    m.Where.name = "block.s37";
    m.DFiletype_Click(1);
    m.OByBlock_Click();
    // The address boxes are read as hexadecimal and the record size as decimal.
    m.TStartaddress = "100";
    m.TEndAddress = "107";
    m.TRecordsize = "16";
    // Only 104 loses its flag; 105 stays defined but unselected. The block therefore crosses both
    // an undefined byte and one outside the selection.
    MMemory::SetDefined(0x104, false);
    m.BOk_Click();
    // Bytes 104 and 105 were neither selected nor loaded, and are written all the same.
    EXPECT_EQ(Lines("block.s37"), (QStringList{"S30D000001000001020304050607D5", "S70500000100F9"}));
    EXPECT_EQ(MPreferences::SaveAsSettings.Mode, 1);

    // Loads the settings just stored, block mode among them, so saving by selection has to be
    // clicked again.
    m.get_preferences();
    m.OBySelection_Click();
    m.Where.name = "sel.s37";
    m.Visible = true;
    m.BOk_Click();
    EXPECT_EQ(Lines("sel.s37").size(), 3);   // two ranges and the end record
}

// A reversed block is not refused. It counts as empty, and the file is still written with its end
// record.
TEST_F(SaveDialogs, BlockWithStartAboveEndWritesOnlyTheEndRecord) {
    m.Where.name = "empty.hex";
    m.OByBlock_Click();
    m.TStartaddress = "200";
    m.TEndAddress = "100";
    m.BOk_Click();
    EXPECT_EQ(Lines("empty.hex"), QStringList{":00000001FF"});
}

// Type 1 selects format 37 and type 0 format 32, while type 2 keeps the 20 that was set. After OK
// with type 1 and format 28, initialize must bring back 28 and not the 37 that a click on type 1
// would select.
TEST_F(SaveDialogs, TypeSwitchSelectsItsFormatsAndTheStoredOneWinsOnOpening) {
    m.DFiletype_Click(1);
    EXPECT_EQ(m.Format, 37);
    m.DFiletype_Click(0);
    EXPECT_EQ(m.Format, 32);
    m.Format = 20;
    m.DFiletype_Click(2);
    EXPECT_EQ(m.Format, 20);

    m.DFiletype_Click(1);
    m.Format = 28;
    m.Where.name = "p.sre";
    m.BOk_Click();
    m.initialize();
    EXPECT_EQ(m.Where.typeIndex, 1);
    EXPECT_EQ(m.Format, 28);
}

// A box takes up to six hex digits. Anything else, such as the seven digits of 1234567, brings the
// message and is replaced by 0. An empty box passes the change without a message and becomes
// 000000 on leaving.
TEST_F(SaveDialogs, AddressBoxesRefuseWhatIsNoHexNumberAndArePaddedOnLeaving) {
    struct Case {
        const char *typed;
        const char *afterChange;
        const char *afterLeaving;
        bool message;
    };
    const Case cases[] = {
        {"1f", "1f", "00001F", false},
        {"", "", "000000", false},
        {"1234567", "0", "000000", true},
        {"12G", "0", "000000", true},
    };
    for (const Case &c : cases) {
        dialogs.shown.clear();
        m.TStartaddress = c.typed;
        // The test calls both handlers itself, in the order typing and leaving would: the padding
        // works on what the change handler left.
        m.TStartaddress_Change();
        EXPECT_EQ(m.TStartaddress, c.afterChange) << c.typed;
        EXPECT_EQ(dialogs.shown.contains("No Hexadecimal number !"), c.message) << c.typed;
        m.TStartaddress_LostFocus();
        EXPECT_EQ(m.TStartaddress, c.afterLeaving) << c.typed;
    }
}

// The limit comes from the one-byte count of a record. In S-records it also covers address and
// checksum: 255 - 2 - 1 = 252 for format 19, 251 for format 28 and 250 for format 37. In Intel HEX
// it counts data only, so 255 fits. The lower limit is 1. Text is read as a decimal number and
// rounded, so " 12.6" is taken as 13.
TEST_F(SaveDialogs, RecordSizeTheFormatCannotCarryIsRefusedBeforeAnything) {
    struct Case {
        int16_t format;
        const char *size;
        bool taken;
    };
    const Case cases[] = {{32, "255", true}, {32, "256", false}, {20, "0", false}, {19, "252", true},
                          {19, "253", false}, {28, "252", false}, {37, "250", true}, {37, "251", false},
                          {32, "abc", false}, {32, " 12.6", true}, {32, "99999", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.size) + " / " + std::to_string(c.format));
        QDir(ProgramDir()).remove("r.x");
        dialogs.shown.clear();
        // Put back before each case, so there is a file to overwrite and its content shows whether
        // anything was written.
        WriteFile("old.x", "old");
        m.Visible = true;
        m.Format = c.format;
        m.TRecordsize = c.size;
        m.Where.name = "old.x";
        m.BOk_Click();
        EXPECT_EQ(m.Visible, !c.taken);
        if (c.taken) {
            EXPECT_NE(ReadFile("old.x"), "old");
        } else {
            EXPECT_EQ(ReadFile("old.x"), "old");
            // No overwrite question for a size that is refused anyway.
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_TRUE(dialogs.shown[0].startsWith("The record size must be 1 to "));
        }
    }
    // What the setting cannot keep leaves the stored size as it was.
    EXPECT_EQ(MPreferences::SaveAsSettings.RecordSize, 13);
}

// OK can be pressed again after No: the dialog is still open with the same name, and the question
// is asked anew.
TEST_F(SaveDialogs, NoAtTheOverwriteQuestionKeepsTheDialogAndTheFile) {
    WriteFile("keep.hex", "old");
    m.Where.name = "keep.hex";
    dialogs.msgAnswers = {MsgResult::No};
    m.BOk_Click();
    EXPECT_TRUE(m.Visible);
    EXPECT_EQ(ReadFile("keep.hex"), "old");
    EXPECT_EQ(dialogs.shown, QStringList{"File allready exists ! Overwrite ?"});
    dialogs.msgAnswers = {MsgResult::Yes};
    m.BOk_Click();
    EXPECT_FALSE(m.Visible);
    EXPECT_NE(ReadFile("keep.hex"), "old");
}

// The settings are stored before the name is checked, so a missing name does not lose the other
// entries. The address text 1234 is stored as hex 0x1234, the size text as decimal 16.
TEST_F(SaveDialogs, EmptyNameIsAskedForWithEverythingElseStored) {
    m.Where.name.clear();
    m.TRecordsize = "16";
    m.OByBlock_Click();
    m.TStartaddress = "1234";
    m.BOk_Click();
    EXPECT_TRUE(m.Visible);
    EXPECT_EQ(dialogs.shown, QStringList{"Please insert a filename !"});
    EXPECT_TRUE(m.FocusFilename);
    EXPECT_EQ(MPreferences::SaveAsSettings.RecordSize, 16);
    EXPECT_EQ(MPreferences::SaveAsSettings.StartAddress, 0x1234);
}

// The file dialog opens with the name and folder currently in the save dialog, and the choice
// replaces both. OK then writes to the chosen folder and stores it with native separators.
TEST_F(SaveDialogs, BrowseTakesFolderNameAndTypeOfTheChoice) {
    QDir().mkpath(ProgramDir() + "/out");
    files.answers = {ProgramDir() + "/out/image.sre"};
    m.Where.name = "typed";
    m.BBrowse_Click();
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].caption, "Save File as");
    EXPECT_EQ(files.asked[0].fileName, "typed");
    EXPECT_EQ(files.asked[0].folder, ProgramDir());
    EXPECT_EQ(m.Where.name, "image.sre");
    EXPECT_EQ(m.Where.folder, ProgramDir() + "/out");
    m.BOk_Click();
    EXPECT_TRUE(Exists("out/image.sre"));
    EXPECT_EQ(MPreferences::SaveAsSettings.Folder, QDir::toNativeSeparators(ProgramDir() + "/out"));
}

// The typed path is relative to the dialog's folder, which SetUp made the program folder, so the
// file ends up in its sub folder.
TEST_F(SaveDialogs, NameWithAFolderPartIsTakenFromTheFolder) {
    QDir().mkpath(ProgramDir() + "/sub");
    m.Where.name = "sub/in.hex";
    m.BOk_Click();
    EXPECT_TRUE(Exists("sub/in.hex"));
}

// ---- Settings save ----------------------------------------------------------------

TEST_F(SaveDialogs, SettingsFileGetsItsExtensionOnlyWhenThePathHasNoDot) {
    struct Case {
        int16_t kind;
        const char *folder;
        const char *typed;
        const char *written;
    };
    const Case cases[] = {
        {1, "plain", "myprefs", "plain/myprefs.ini"},
        {1, "old.cfg", "myprefs", "old.cfg/myprefs"},
        {1, "plain", "set.txt", "plain/set.txt"},
        {6, "plain", "regs", "plain/regs.mrs"},
        {6, "plain", "set.txt", "plain/set.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        QDir().mkpath(ProgramDir() + '/' + c.folder);
        files.answers = {ProgramDir() + '/' + c.folder + '/' + c.typed};
        // The kind is also the index of its save slot, which the checks on SaveSlot below rely on.
        EXPECT_TRUE(FFileSave::Open(c.kind));
        EXPECT_TRUE(Exists(c.written));
        // The slot keeps the name as typed.
        EXPECT_EQ(MPreferences::SaveSlot[size_t(c.kind)].SaveFileName, c.typed);
        EXPECT_EQ(MPreferences::SaveSlot[size_t(c.kind)].SaveFolder,
                  QDir::toNativeSeparators(ProgramDir() + '/' + c.folder));
    }
}

// The file contains its own path in CONFIGSAVEFILE, so the chosen location must be stored in the
// slot before the preferences are written. The name is joined to the folder with a backslash. An
// existing file is replaced without the question that the program image dialog asks.
TEST_F(SaveDialogs, PreferencesWrittenHoldTheirOwnLocationAndReplaceWithoutAsking) {
    QDir().mkpath(ProgramDir() + "/cfg");
    WriteFile("cfg/mine.ini", "old");
    files.answers = {ProgramDir() + "/cfg/mine.ini"};
    FFileSave::Open(FFileSave::PreferencesFile);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(QString::fromLatin1(ReadFile("cfg/mine.ini"))
                    .contains("CONFIGSAVEFILE=" + QDir::toNativeSeparators(ProgramDir() + "/cfg") + "\\mine.ini"));
}

// Two answers serve the first two opens; the later ones are cancelled and only show how the dialog
// was set up. The register set still opens in the program folder after the preferences went to
// prefs, and the preferences return to prefs after the register set went to regs.
TEST_F(SaveDialogs, EachSettingsKindOpensInItsOwnSlot) {
    QDir().mkpath(ProgramDir() + "/prefs");
    QDir().mkpath(ProgramDir() + "/regs");
    files.answers = {ProgramDir() + "/prefs/p.ini", ProgramDir() + "/regs/r.mrs"};
    FFileSave::Open(FFileSave::PreferencesFile);
    FFileSave::Open(FFileSave::SfrRegisterSet);
    FFileSave::Open(FFileSave::PreferencesFile);
    ASSERT_EQ(files.asked.size(), 3u);
    EXPECT_EQ(files.asked[1].caption, "Save SFR Register Set");
    EXPECT_EQ(files.asked[1].folder, ProgramDir());
    EXPECT_EQ(files.asked[2].caption, "Save Preferences");
    EXPECT_EQ(files.asked[2].folder, ProgramDir() + "/prefs");
    EXPECT_EQ(files.asked[2].fileName, "p.ini");
    // A slot whose folder is gone opens the program folder with no name.
    MPreferences::SaveSlot[1].SaveFolder = ProgramDir() + "/gone";
    FFileSave::Open(FFileSave::PreferencesFile);
    EXPECT_EQ(files.asked[3].folder, ProgramDir());
    EXPECT_EQ(files.asked[3].fileName, "");
}

// ---- Binary load and save -----------------------------------------------------------

TEST_F(SaveDialogs, BinaryLoadTakesTheOffsetOrRefusesIt) {
    struct Case {
        const char *offset;
        int32_t at;   // -1 refused
    };
    const Case cases[] = {{"", 0}, {"000000", 0}, {"2000", 0x2000}, {"FFFFFF", 0xFFFFFF}, {"12G", -1}, {"1234567", -1}};
    const QString file = WriteFile("data.bin", "\x5A\xA5");
    FBinFileLoad &b = FBinFileLoad::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        // Each case starts with empty memory. Otherwise the bytes loaded at 0 by the first cases
        // would still be defined when the refused ones check address 0.
        MMemory::InitMemory();
        dialogs.shown.clear();
        // Loading the settings resets the offset to 000000; unlike the file's location it is not
        // remembered.
        b.get_preferences();
        EXPECT_EQ(b.TOffset, "000000");
        b.Visible = true;
        b.Where.folder = ProgramDir();
        b.Where.name = "data.bin";
        b.TOffset = c.offset;
        b.BOk_Click();
        EXPECT_EQ(b.Visible, c.at < 0);
        if (c.at >= 0) {
            EXPECT_EQ(MMemory::GetByte(c.at), 0x5A);
            EXPECT_EQ(MMemory::GetByte(c.at + 1), 0xA5);
        } else {
            EXPECT_EQ(dialogs.shown, QStringList{"The address offset must be a valid hexadecimal value !"});
            EXPECT_FALSE(MMemory::IsDefined(0));
        }
        // The location is stored before the offset is checked.
        EXPECT_EQ(MPreferences::LoadSlot[MPreferences::LoadBinary].LoadFileName, "data.bin");
    }
}

// The missing name is reported and the dialog stays open, so a file can still be chosen.
TEST_F(SaveDialogs, BinaryLoadWithoutAFileAsksForOne) {
    FBinFileLoad &b = FBinFileLoad::instance();
    b.get_preferences();
    b.Visible = true;
    b.Where.name.clear();
    b.BOk_Click();
    EXPECT_TRUE(b.Visible);
    EXPECT_EQ(dialogs.shown, QStringList{"Please select a file !"});
}

// OK stores the location and then stops at the bad offset. Cancel does not take the stored
// location back, so loading the settings again returns the folder and name of the browsed file.
TEST_F(SaveDialogs, BinaryLoadReopensWhereTheLastOkLeftEvenAfterAMessage) {
    QDir().mkpath(ProgramDir() + "/bins");
    files.answers = {WriteFile("bins/x.bin", "1")};
    FBinFileLoad &b = FBinFileLoad::instance();
    b.get_preferences();
    b.BBrowse_Click();
    b.TOffset = "nohex";
    b.Visible = true;
    b.BOk_Click();
    b.BCancel_Click();
    b.get_preferences();
    EXPECT_EQ(b.Where.folder, ProgramDir() + "/bins");
    EXPECT_EQ(b.Where.name, "x.bin");
}

// A fill byte keeps the distance between the two ranges: FF puts FF FF in place of 104 and 105,
// while an empty fill joins the ranges into six bytes. One digit is enough, so 0 fills with 00,
// but 100 exceeds a byte and is refused like X. Type 0 adds .bin to a name without a dot; type 1
// leaves it bare.
TEST_F(SaveDialogs, BinarySaveNameFillAndOverwriteRules) {
    struct Case {
        const char *name;
        int type;
        const char *fill;
        const char *written;   // empty: refused with the fill message
        const char *content;   // hex
    };
    const Case cases[] = {
        {"img", 0, "FF", "img.bin", "00010203FFFF0607"},
        {"img", 0, "", "img.bin", "000102030607"},
        {"img.dat", 0, "0", "img.dat", "0001020300000607"},
        {"img", 1, "", "img", "000102030607"},
        {"img", 0, "100", "", ""},
        {"img", 0, "X", "", ""},
    };
    FBinFileSave &b = FBinFileSave::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " fill " + c.fill);
        // Any of the three names may remain from an earlier case and would bring up the overwrite
        // question.
        QDir(ProgramDir()).remove("img.bin");
        QDir(ProgramDir()).remove("img.dat");
        QDir(ProgramDir()).remove("img");
        dialogs.shown.clear();
        b.get_preferences();
        b.Visible = true;
        b.Where.typeIndex = int16_t(c.type);
        b.Where.name = c.name;
        b.TFillchar = c.fill;
        b.BOk_Click();
        if (QByteArray(c.written).isEmpty()) {
            EXPECT_TRUE(b.Visible);
            EXPECT_EQ(dialogs.shown, QStringList{"Fillchar must be a valid hexadecimal byte value !"});
            EXPECT_FALSE(Exists("img.bin"));
            continue;
        }
        EXPECT_FALSE(b.Visible);
        EXPECT_EQ(b.Where.name, c.written);
        EXPECT_EQ(ReadFile(c.written).toHex().toUpper(), QByteArray(c.content));
    }
    WriteFile("img.bin", "old");
    dialogs.msgAnswers = {MsgResult::No};
    b.Visible = true;
    b.BOk_Click();
    EXPECT_TRUE(b.Visible);
    EXPECT_EQ(ReadFile("img.bin"), "old");
}

// Both dialogs load and store the same settings, so the folder saved by the binary dialog appears
// in the image dialog. The stored type index is shared too, but the lists differ in length. An
// index that the binary list lacks discards the stored folder along with the type, and the dialog
// opens in the program folder with type 0.
TEST_F(SaveDialogs, BinarySaveSharesTheImageSaveLocationButNotTheSecondType) {
    QDir().mkpath(ProgramDir() + "/shared");
    FBinFileSave &b = FBinFileSave::instance();
    files.answers = {ProgramDir() + "/shared/x.bin"};
    b.get_preferences();
    b.BBrowse_Click();
    b.Visible = true;
    b.BOk_Click();
    m.get_preferences();
    EXPECT_EQ(m.Where.folder, ProgramDir() + "/shared");
    // Type 2 of the image dialog is beyond the binary list: the program folder.
    m.DFiletype_Click(2);
    m.Where.name = "y.hex";
    m.BOk_Click();
    b.get_preferences();
    EXPECT_EQ(b.Where.folder, ProgramDir());
    EXPECT_EQ(b.Where.typeIndex, 0);
}

} // namespace
