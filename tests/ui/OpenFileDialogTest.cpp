// The open-file dialog: what each kind opens with, where it opens and what
// it remembers, and what is done with the file chosen.
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/MSelections.h"
#include "ui/FFileLoad.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using MPreferences::LoadSlot;

// Both images put 01 02 03 04 at 0010 to 0013, one in each record format, so a single check serves
// for either. The checksums must follow any change to the data. In Intel HEX,
// 04+00+10+00+01+02+03+04 is 1E and its two's complement is E2. In the S-record,
// 07+00+10+01+02+03+04 is 21 and its one's complement is DE.
const QByteArray HexImage = ":0400100001020304E2\n:00000001FF\n";
const QByteArray SRecImage = "S107001001020304DE\nS9030000FC\n";

// Tests the two ends of the image, the value at 13 and the Defined flag at 10, and that loading
// left exactly one selected range. It takes no arguments, so it can stand directly as the check of
// a load case.
bool ImageLoaded() {
    return MMemory::GetByte(0x13) == 0x04 && MMemory::IsDefined(0x10) && MSelections::SelectionList.SelectionCount == 1;
}

class OpenFileDialog : public testing_support::TamrikTest {
protected:
    // The folder is really created, because a stored folder that does not exist is not restored by
    // the dialog. The path comes back with forward slashes; a comparison with a stored slot folder
    // has to go through toNativeSeparators first.
    QString Folder(const QString &name) const {
        const QString path = ProgramDir() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
};

struct KindCase {
    const char *name;
    int16_t kind;
    const char *caption;
    QStringList types;
    int slot;   // the load slot the choice is stored in, -1 none
};

class OpenFileKinds : public OpenFileDialog, public ::testing::WithParamInterface<KindCase> {};

// Each kind opens with its caption and types in its slot's folder and keeps
// the choice in that slot only; the kernel files open in the program folder
// and keep nothing.
TEST_P(OpenFileKinds, OpensInItsSlotAndStoresTheChoiceThere) {
    const KindCase &c = GetParam();
    const QString remembered = Folder("remembered");
    // Every slot gets the same existing folder, so the kind under test finds it whichever slot it
    // reads.
    for (auto &s : LoadSlot)
        s.LoadFolder = remembered;
    const auto slotsBefore = LoadSlot;
    const QString chosen = WriteFile("elsewhere/chosen.x", "");
    // The answers are handed out one per dialog opened. An open that finds none left ends like
    // Cancel, which several tests below use to look only at how the dialog was set up.
    files.answers = {chosen};
    QString handed;
    // The taker keeps the kind's own operation from running, so an empty file is enough here.
    ASSERT_TRUE(FFileLoad::Open(c.kind, [&](const QString &path) { handed = path; }));

    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].caption, c.caption);
    EXPECT_EQ(files.asked[0].filters, c.types);
    EXPECT_EQ(files.asked[0].selectedFilter, c.types[0]);
    // A kind without a slot must open in the program folder although all the slots hold another
    // one.
    EXPECT_EQ(files.asked[0].folder, c.slot < 0 ? ProgramDir() : remembered);
    EXPECT_EQ(handed, chosen);
    for (int s = 0; s < MPreferences::SlotCount; ++s) {
        if (s == c.slot) {
            // The slot takes the folder of the chosen file, not the one the dialog opened in, with
            // native separators and without the file name.
            EXPECT_EQ(LoadSlot[size_t(s)].LoadFolder, QDir::toNativeSeparators(ProgramDir() + "/elsewhere"));
            EXPECT_EQ(LoadSlot[size_t(s)].LoadFileName, "chosen.x");
            EXPECT_EQ(LoadSlot[size_t(s)].LoadDrive, LoadSlot[size_t(s)].LoadFolder.left(1));
        } else {
            EXPECT_EQ(LoadSlot[size_t(s)].LoadFolder, slotsBefore[size_t(s)].LoadFolder) << "slot " << s;
        }
    }
}

const QString All = "All Files (*.*)";
const QString Hex = "Intel hex files (*.hex *.h86)";
// The kind and slot numbers are separate: kind 3 stores in slot 1 and kind 4 in slot 3. Kinds 2
// and 7 share slot 2, and with -1 no slot matches in the loop above, so all of them must stay
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OpenFileKinds,
    ::testing::Values(KindCase{"program image", 0, "Load File", {Hex, "SRE files (*.sre)", All}, 0},
                      KindCase{"script to run", 2, "Load script", {"Script files (*.scm)", All}, 2},
                      KindCase{"preferences", 3, "Load preferences", {"Preference files (*.ini)", All}, 1},
                      KindCase{"driver", 4, "Search Driver", {Hex, All}, 3},
                      KindCase{"register set", 6, "Load SFR Register Set", {"Register set files (*.mrs)", All}, 4},
                      KindCase{"script for a button", 7, "Assign script", {"Script files (*.scm)", All}, 2},
                      KindCase{"kernel loader", 8, "Load File", {Hex, All}, -1},
                      KindCase{"kernel monitor", 9, "Load File", {Hex, All}, -1}),
    testing_support::CaseName());

// Only the first open has an answer. The second is cancelled, but what it opened with is recorded
// before that and shows the folder and name the other kind left behind.
TEST_F(OpenFileDialog, ScriptsToRunAndForButtonsShareTheirFolder) {
    files.answers = {WriteFile("scripts/a.scm", "")};
    FFileLoad::Open(FFileLoad::UserScript, [](const QString &) {});
    FFileLoad::Open(FFileLoad::ScriptToRun, [](const QString &) {});
    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_EQ(files.asked[1].folder, ProgramDir() + "/scripts");
    EXPECT_EQ(files.asked[1].fileName, "a.scm");
}

// Folder and type are restored together or not at all: a good folder with type 3 or -1 also falls
// back to the program folder and the first type. Program images have three types, so 0 to 2 are
// the valid indexes and 3 is the first one beyond.
TEST_F(OpenFileDialog, LocationThatCannotBeRestoredOpensTheProgramFolder) {
    struct Case {
        const char *name;
        QString folder;
        int16_t typeIndex;
        bool restored;
    };
    const QString there = Folder("images");
    const Case cases[] = {
        {"folder and type", there, 1, true},
        {"folder deleted since", ProgramDir() + "/gone", 1, false},
        {"type beyond the list", there, 3, false},
        {"negative type", there, -1, false},
        {"a bare drive", "C:", 1, false},
        {"a drive's root", "C:\\", 1, false},
        {"nothing stored", "", 0, false},
    };
    for (const Case &c : cases) {
        // Set again for each case, in the order drive, folder, type, file name. No answer is
        // queued, so each dialog is cancelled.
        LoadSlot[MPreferences::LoadProgram] = {"C", c.folder, c.typeIndex, "last.hex"};
        files.asked.clear();
        FFileLoad::Open(FFileLoad::ProgramImage);
        ASSERT_EQ(files.asked.size(), 1u) << c.name;
        EXPECT_EQ(files.asked[0].folder, c.restored ? there : ProgramDir()) << c.name;
        EXPECT_EQ(files.asked[0].selectedFilter, files.asked[0].filters[c.restored ? c.typeIndex : 0]) << c.name;
        // The fallback is silent; the user gets no message about the lost location.
        EXPECT_TRUE(dialogs.shown.isEmpty()) << c.name;
        // Cancel stores nothing.
        EXPECT_EQ(LoadSlot[MPreferences::LoadProgram].LoadFolder, c.folder) << c.name;
    }
}

TEST_F(OpenFileDialog, NoFileChosenIsAskedForAgainWithTheFolderKept) {
    const QString folder = Folder("picked");
    // The trailing slash makes a choice with a folder but no file name. The second answer,
    // nullopt, cancels the repeated dialog; Open then returns false.
    files.answers = {folder + "/", std::nullopt};
    EXPECT_FALSE(FFileLoad::Open(FFileLoad::ProgramImage));
    EXPECT_EQ(dialogs.shown, QStringList{"Please select a file !"});
    EXPECT_EQ(LoadSlot[MPreferences::LoadProgram].LoadFolder, QDir::toNativeSeparators(folder));
    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_EQ(files.asked[1].folder, folder);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
}

struct LoadCase {
    const char *name;
    int16_t kind;
    int16_t typeIndex;      // restored from the slot
    const char *file;
    QByteArray content;
    // Run after Open has returned; it looks for the effect that only this kind's operation has on
    // the program's state.
    std::function<bool()> done;
};

class OpenFileLoads : public OpenFileDialog, public ::testing::WithParamInterface<LoadCase> {};

// Without a taker each kind of the main window runs its own operation.
TEST_P(OpenFileLoads, TheKindsOwnOperationTakesTheFile) {
    const LoadCase &c = GetParam();
    // A register table with PSW as its only entry, so that the name in the register set file
    // resolves to index 0.
    MPreferences::SfrCount = 1;
    MPreferences::SfrTable[0].Name = "PSW";
    MPreferences::SfrTable[0].Address = 0xFF10;
    MPreferences::RefreshSfr = 0;
    const QString path = WriteFile(c.file, c.content);
    // The queued answer holds a path and no type, so the type restored from the slot is what
    // decides how the file is read.
    for (auto &s : LoadSlot) {
        s.LoadFolder = ProgramDir();
        s.LoadTypeIndex = c.typeIndex;
    }
    files.answers = {path};
    ASSERT_TRUE(FFileLoad::Open(c.kind));
    EXPECT_TRUE(c.done()) << Terminal().toStdString();
}

// The third case gives Intel HEX content the name p.sre under type 2 and still loads. The type
// picks the reader, not the extension; only type 1 is fed S-records.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OpenFileLoads,
    ::testing::Values(LoadCase{"Intel HEX", 0, 0, "p.hex", HexImage, ImageLoaded},
                      LoadCase{"S-records with the SRE type", 0, 1, "p.sre", SRecImage, ImageLoaded},
                      LoadCase{"all files read as Intel HEX", 0, 2, "p.sre", HexImage, ImageLoaded},
                      LoadCase{"preferences", 3, 0, "mine.ini", "[Communication]\nBAUDRATE=19200\n",
                               [] { return MPreferences::Baudrate == 19200; }},
                      LoadCase{"register set", 6, 0, "set.mrs", "DISPLAY=PSW\n",
                               [] {
                                   const MSfr::SfrSet &s = MSfr::SfrSets[size_t(MSfr::CurrentSfrSet)];
                                   return s.Count == 1 && s.SfrIndex[0] == 0;
                               }}),
    testing_support::CaseName());

// The first open loads the file and stores its type. The second has no answer and is cancelled,
// which leaves the loaded image in place for the last check.
TEST_F(OpenFileDialog, SRecordTypeIsRememberedForTheNextOpen) {
    LoadSlot[MPreferences::LoadProgram].LoadTypeIndex = 1;
    LoadSlot[MPreferences::LoadProgram].LoadFolder = ProgramDir();
    files.answers = {WriteFile("p.sre", SRecImage)};
    FFileLoad::Open(FFileLoad::ProgramImage);
    FFileLoad::Open(FFileLoad::ProgramImage);
    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_EQ(files.asked[1].selectedFilter, "SRE files (*.sre)");
    EXPECT_TRUE(ImageLoaded());
}

TEST_F(OpenFileDialog, TakerGetsTheFileInsteadOfTheKindsOperation) {
    const QString path = WriteFile("p.hex", HexImage);
    files.answers = {path};
    QStringList handed;
    // With a taker the file is only handed over: a valid image leaves the selection list empty,
    // where loading it would have added a range.
    FFileLoad::Open(FFileLoad::ProgramImage, [&](const QString &p) { handed << p; });
    EXPECT_EQ(handed, QStringList{path});
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
}

} // namespace
