// The kernel dialogs and the terminal settings without a window: the
// default kernels' protection, activate/add/edit/remove, the editor's file
// checks and the monitor file read into a scratch image, browsing, feature
// add and remove; TMODE through OK and Cancel and what the receive event
// makes of it.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "tests/support/SimLink.h"
#include "ui/FKernel.h"
#include "ui/FTerminalSettings.h"

#include <QFile>

using namespace testing_support;

namespace {

// Drives the kernel list, the kernel editor, the feature chooser and the terminal settings through
// their handlers and checks the records, boxes and messages that result. The kernel tests start
// from a catalogue of four records and replace the modal editor by a hook that notes which record
// it was opened on. Message box answers and chosen files are queued beforehand and used up in
// order. The dialogs are single instances that outlive a test, so the fixture resets them on the
// way in and unhooks them on the way out. The terminal tests set the mode in the dialog, and the
// last one sends bytes over the simulated link to see it take effect.
class KernelDialogs : public TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        Catalogue();
        platform::install(&files);
    }
    // Four records, the last one active; the list filled and no line selected.
    void Catalogue() {
        // The count goes back to 0 before the four records are added, so the catalogue can be
        // rebuilt in the middle of a test. The table tests do that for every row.
        MKernel::InitFeatureNames();
        MKernel::KernelCount = 0;
        for (const char *name : {"VELA_DEFAULT", "ZADIZ_KLINE", "TESKAR_DEFAULT", "MYKERNEL"}) {
            // AddKernel returns the index of the new record, and the reference fills that record
            // in place.
            MKernel::KernelRecord &k = MKernel::Kernels[size_t(MKernel::AddKernel())];
            k.Name = QLatin1String(name);
            k.MonitorPath = QStringLiteral("K\\%1\\MON.HEX").arg(QLatin1String(name));
            k.LoaderPath = QStringLiteral("K\\%1\\LOAD.HEX").arg(QLatin1String(name));
        }
        MKernel::CurrentKernel = 3;
        editorOpened = -1;
        // Opening the editor only notes its KernelIndex, as nobody could close a modal window
        // here. The value -1 means it was not opened.
        FKernelEdit::instance().ShowModal = [this] { editorOpened = FKernelEdit::instance().KernelIndex; };
        FKernelSelectFeature::instance().ShowModal = nullptr;
        list().ListIndex = -1;
        // Refills the list from the records, so it has to come after the names, the paths and
        // CurrentKernel are set.
        list().get_preferences();
    }
    void TearDown() override {
        // The hook captures this fixture while the editor lives on, so it must go before the
        // fixture does. The file chooser is taken out for the same reason.
        FKernelEdit::instance().ShowModal = nullptr;
        platform::install(static_cast<platform::FileChooser *>(nullptr));
        TamrikTest::TearDown();
    }
    static FKernel &list() { return FKernel::instance(); }
    static FKernelEdit &editor() { return FKernelEdit::instance(); }
    // A monitor file of two records, 16 bytes at F600 and 16 at F700.
    QString MonitorFile(const char *name) {
        QByteArray hex;
        for (const char *address : {"F600", "F700"}) {
            QByteArray record = QByteArray("10") + address + "00" + QByteArray(16, '\x5A').toHex().toUpper();
            uint8_t sum = 0;
            // Two hex digits make one byte, hence the step of 2. The sum is kept to 8 bits because
            // the checksum is defined modulo 256.
            for (int i = 0; i < record.size(); i += 2)
                sum = uint8_t(sum + record.mid(i, 2).toUInt(nullptr, 16));
            hex += ":" + record + QByteArray::number(uint8_t(-sum), 16).rightJustified(2, '0').toUpper() + "\r\n";
        }
        // The end-of-file record closes the file.
        hex += ":00000001FF\r\n";
        return WriteFile(QLatin1String(name), hex);
    }
    int editorOpened = -1;
};

TEST_F(KernelDialogs, TheListShowsEveryRecordWithTheActiveOneMarked) {
    ASSERT_EQ(list().LKernel.size(), 4);
    EXPECT_EQ(list().LKernel[0], " \tVELA_DEFAULT\tK\\VELA_DEFAULT\\MON.HEX\tK\\VELA_DEFAULT\\LOAD.HEX");
    EXPECT_TRUE(list().LKernel[3].startsWith("A\tMYKERNEL\t"));
}

// Protection goes by the particular kernel and not by the word DEFAULT in its name: TESKAR_DEFAULT
// can be edited by double click and removed after the question. The Edit button opens even
// VELA_DEFAULT, which refuses removal.
TEST_F(KernelDialogs, DefaultKernelsRefuseRemovalAndDoubleClickEditingButTheEditButtonOpensThem) {
    enum Action { Remove, DoubleClick, Edit };
    struct Case {
        const char *name;
        int line;
        Action action;
        // Answers for the message boxes that ask something. Rows that end in a plain refusal or in
        // the editor need none.
        std::deque<platform::MsgResult> answers;
        QStringList shown;
        int editorOpened;
        int countAfter;
    };
    const QString question = "Do you really want to remove this Kernel ?";
    const Case cases[] = {
        {"remove VELA_DEFAULT", 0, Remove, {}, {"This is one of the default Kernels. You can\u00b4t remove it !"}, -1, 4},
        {"double click ZADIZ_KLINE", 1, DoubleClick, {}, {"This is one of the default Kernels. You can\u00b4t modify it !"}, -1, 4},
        {"Edit opens VELA_DEFAULT", 0, Edit, {}, {}, 0, 4},
        {"double click TESKAR_DEFAULT", 2, DoubleClick, {}, {}, 2, 4},
        {"remove TESKAR_DEFAULT, Yes", 2, Remove, {platform::MsgResult::Yes}, {question}, -1, 3},
        {"remove MYKERNEL, No", 3, Remove, {platform::MsgResult::No}, {question}, -1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have removed a record or opened the editor, so each row starts again
        // with four records and editorOpened at -1.
        Catalogue();
        dialogs.shown.clear();
        dialogs.msgAnswers = c.answers;
        list().ListIndex = c.line;
        switch (c.action) {
        case Remove: list().BRemove_Click(); break;
        case DoubleClick: list().LKernel_DblClick(); break;
        case Edit: list().BEdit_Click(); break;
        }
        EXPECT_EQ(dialogs.shown, c.shown);
        EXPECT_EQ(editorOpened, c.editorOpened);
        EXPECT_EQ(MKernel::KernelCount, c.countAfter);
        // The list must shrink together with the records, and stay as it was when the answer is
        // No.
        EXPECT_EQ(list().LKernel.size(), c.countAfter);
    }
}

TEST_F(KernelDialogs, RemovingARecordBeforeTheActiveOneKeepsItActive) {
    dialogs.msgAnswers = {platform::MsgResult::Yes};
    list().ListIndex = 2;
    list().BRemove_Click();
    // MYKERNEL was record 3 and moves to 2 when record 2 goes. The index has to follow it, or the
    // active mark would point past the last record.
    EXPECT_EQ(MKernel::CurrentKernel, 2);
    EXPECT_TRUE(list().LKernel[2].startsWith("A\tMYKERNEL\t"));
}

TEST_F(KernelDialogs, WithoutASelectedLineTheButtonsDoNothing) {
    for (void (FKernel::*button)() : {&FKernel::BActivate_Click, &FKernel::BEdit_Click, &FKernel::BRemove_Click,
                                      &FKernel::LKernel_DblClick}) {
        // Set again for each button, so that no handler profits from what the one before it left
        // selected.
        list().ListIndex = -1;
        (list().*button)();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(editorOpened, -1);
    EXPECT_EQ(MKernel::KernelCount, 4);
    EXPECT_EQ(MKernel::CurrentKernel, 3);
}

TEST_F(KernelDialogs, ActivateMakesTheLineCurrentAndLeavesTheKernelAreaToTheNextConnect) {
    // A marker value unlike the kernel's own start address F600. If activating copied the address,
    // the check further down would see F600.
    MRunState::KernelAreaStart = 0x1234;
    MKernel::Kernels[1].StartAddress = 0xF600;
    list().ListIndex = 1;
    list().BActivate_Click();
    EXPECT_EQ(MKernel::CurrentKernel, 1);
    // The list is refilled to move the mark, and the selected line has to survive that.
    EXPECT_EQ(list().ListIndex, 1);
    EXPECT_TRUE(list().LKernel[1].startsWith("A\t"));
    EXPECT_TRUE(list().LKernel[3].startsWith(" \t"));
    EXPECT_EQ(MRunState::KernelAreaStart, 0x1234);
    list().BOk_Click();
    // Closing the list has the main view refresh its feature buttons, since these depend on the
    // active kernel.
    EXPECT_TRUE(view.calls.contains("RefreshFeatureButtons"));
}

TEST_F(KernelDialogs, AddOpensTheEditorOnANewRecordThatStaysWithoutOk) {
    list().BAdd_Click();
    // Records 0 to 3 exist, so the new one is number 4. It is in the catalogue before the editor
    // opens, and since nothing here presses OK, the count of 5 shows that it stays.
    EXPECT_EQ(editorOpened, 4);
    EXPECT_EQ(MKernel::KernelCount, 5);
    EXPECT_TRUE(editor().TName.isEmpty());
    EXPECT_EQ(editor().TStartaddress, "000000");
    EXPECT_EQ(editor().OLoaderAck, 1);
    EXPECT_EQ(list().LKernel.size(), 5);

    // Fills the catalogue to its limit, so that the next Add has no room and must show the message
    // without opening the editor.
    while (MKernel::KernelCount < MKernel::MaxKernels)
        MKernel::AddKernel();
    editorOpened = -1;
    list().BAdd_Click();
    EXPECT_EQ(dialogs.shown, QStringList{"The kernel catalogue is full: it holds 16 kernels !"});
    EXPECT_EQ(editorOpened, -1);
}

TEST_F(KernelDialogs, OkStoresOnlyWhenBothFilesExist) {
    struct Case {
        const char *name;
        bool monitor, loader;
        QString message;
    };
    const Case cases[] = {
        {"no monitor file", false, true, "Tamrik Kernel File does not exist !"},
        {"no loader file", true, false, "Loader File does not exist !"},
        {"both there", true, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue();
        dialogs.shown.clear();
        editor().get_preferences(3);
        editor().Visible = true;
        // Files written for an earlier row would still be there and hide a missing one, so both
        // are removed before the row creates its own.
        QFile::remove(ProgramDir() + "/K/NEW/MON.HEX");
        QFile::remove(ProgramDir() + "/K/NEW/LOAD.HEX");
        if (c.monitor)
            WriteFile("K/NEW/MON.HEX", ":00000001FF\r\n");
        if (c.loader)
            WriteFile("K/NEW/LOAD.HEX", ":00000001FF\r\n");
        editor().TName = "NEWKERNEL";
        editor().TTamrikPath = "K\\NEW\\MON.HEX";
        editor().TLoaderpath = "K\\NEW\\LOAD.HEX";
        // The three address boxes cover three kinds of input: lower-case digits are read as F000,
        // text that is no hex number becomes -1 and an empty box becomes 0.
        editor().TStartaddress = "00f000";
        editor().TEndAddress = "xyz";
        editor().TPatchstartaddress = "";
        editor().OLoaderAck = 0;
        const bool stored = editor().BOk_Click();
        EXPECT_EQ(stored, c.message.isEmpty());
        EXPECT_EQ(dialogs.shown, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A refused OK leaves the editor open so that the path can be corrected.
        EXPECT_EQ(editor().Visible, !stored);
        const MKernel::KernelRecord &k = MKernel::Kernels[3];
        if (!stored) {
            // The file checks come before anything is stored, so a refusal leaves the old name in
            // the record.
            EXPECT_EQ(k.Name, "MYKERNEL");
            continue;
        }
        EXPECT_EQ(k.Name, "NEWKERNEL");
        EXPECT_EQ(k.MonitorPath, "K\\NEW\\MON.HEX");
        EXPECT_EQ(k.StartAddress, 0xF000);
        EXPECT_EQ(k.EndAddress, -1);   // not hexadecimal
        EXPECT_EQ(k.PatchStartAddress, 0);
        EXPECT_FALSE(k.LoaderAck);
        // Storing also refreshes the kernel list behind the editor. The line keeps its A because
        // record 3 is still the active one.
        EXPECT_TRUE(list().LKernel[3].startsWith("A\tNEWKERNEL\tK\\NEW\\MON.HEX"));
    }
}

TEST_F(KernelDialogs, TheMonitorFilesAddressesComeFromAScratchImageAndTheUsersImageStays) {
    MonitorFile("MON.HEX");
    // Gives the user's image a byte with both flags set and two selections. Reading the monitor
    // file must not disturb any of these.
    MMemory::PutByte(0x1000, 0x42);
    MMemory::SetDefined(0x1000, true);
    MMemory::SetInSync(0x1000, true);
    MSelections::AddSelection(0x1000, 0x10FF);
    MSelections::AddSelection(0x2000, 0x2001);
    // A copy by value, so later changes to the live list cannot reach it.
    const MSelections::Selections before = MSelections::SelectionList;

    editor().get_preferences(3);
    editor().TTamrikPath = "MON.HEX";
    // Leaving the path box is what triggers the reading of the file.
    editor().TTamrikPath_LostFocus();
    // The lowest and highest addresses found in the file: the second record starts at F700 and
    // holds 16 bytes, so it ends at F70F. The gap between the two records does not matter.
    EXPECT_EQ(editor().TStartaddress, "00F600");
    EXPECT_EQ(editor().TEndAddress, "00F70F");

    EXPECT_EQ(MMemory::GetByte(0x1000), 0x42);
    EXPECT_EQ(MMemory::GetFlags(0x1000), MMemory::Defined | MMemory::InSync);
    // The file's own bytes must not show up in the user's image either.
    EXPECT_FALSE(MMemory::IsDefined(0xF600));
    EXPECT_EQ(MMemory::GetByte(0xF600), 0);
    ASSERT_EQ(MSelections::SelectionList.SelectionCount, before.SelectionCount);
    for (int i = 0; i < before.SelectionCount; ++i) {
        EXPECT_EQ(MSelections::SelectionList.SelectionStart[size_t(i)], before.SelectionStart[size_t(i)]);
        EXPECT_EQ(MSelections::SelectionList.SelectionEnd[size_t(i)], before.SelectionEnd[size_t(i)]);
    }
    // No call reached the main view, so reading the file caused no redraw or other visible effect
    // there.
    EXPECT_TRUE(view.calls.isEmpty());

    // A box that names no file leaves the addresses as they are.
    editor().TTamrikPath = "NOTHERE.HEX";
    editor().TTamrikPath_LostFocus();
    EXPECT_EQ(editor().TStartaddress, "00F600");
}

TEST_F(KernelDialogs, BrowsingPutsTheChosenFileIntoItsBoxAndCancelKeepsTheBox) {
    const QString monitor = MonitorFile("kernels/mon.hex");
    editor().get_preferences(3);
    // Used in this order: a file for the loader, a cancel, then the monitor file. The loader file
    // is never created, so its box simply takes the chosen path.
    files.answers = {ProgramDir() + "/kernels/load.hex", std::nullopt, monitor};
    editor().BSearchLoader_Click();
    EXPECT_EQ(editor().TLoaderpath, ProgramDir() + "/kernels/load.hex");
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].caption, "Load File");
    EXPECT_EQ(files.asked[0].folder, MMisc::ProgramFolder());
    EXPECT_EQ(files.asked[0].selectedFilter, "Intel hex files (*.hex *.h86)");
    editor().BSearchTamrik_Click();   // cancelled
    EXPECT_EQ(editor().TTamrikPath, "K\\MYKERNEL\\MON.HEX");
    editor().BSearchTamrik_Click();
    EXPECT_EQ(editor().TTamrikPath, monitor);
    // Browsing for the monitor file also reads its addresses, without the box having to lose the
    // focus.
    EXPECT_EQ(editor().TStartaddress, "00F600");
}

TEST_F(KernelDialogs, FeaturesAreAddedAndRemovedAtOnceAndStayWithoutOk) {
    FKernelSelectFeature &chooser = FKernelSelectFeature::instance();
    // Both features go straight into record 3, so the chooser opened below has to leave them out.
    MKernel::AddFeature("READBLOCK", 3);
    MKernel::AddFeature("CALL", 3);
    editor().get_preferences(3);
    editor().BAddFeature_Click();
    EXPECT_TRUE(chooser.Visible);
    EXPECT_EQ(chooser.LFeatures, (QStringList{"RELOCATABLE", "WRITEWORD", "WRITEBLOCK", "JMP", "EINIT", "SWRESET",
                                              "GETCHECKSUM", "TEST", "ASC02ASC1", "READWORD", "WRITESEQ",
                                              "SETPROTECTION"}));
    // Places 2 and 3 of the chooser's list are WRITEBLOCK and JMP. They are appended behind the
    // features the kernel already has.
    chooser.Selected[2] = chooser.Selected[3] = true;
    chooser.BOk_Click();
    EXPECT_FALSE(chooser.Visible);
    EXPECT_EQ(editor().LFeatures, (QStringList{"READBLOCK", "CALL", "WRITEBLOCK", "JMP"}));
    EXPECT_TRUE(MKernel::HasFeature("JMP", 3));

    // Delete keeps the selection at its place, at the end on the last entry.
    editor().FeatureIndex = 1;
    // Removes CALL at place 1. WRITEBLOCK moves up into that place and becomes the selected entry.
    editor().LFeatures_Delete();
    EXPECT_EQ(editor().LFeatures, (QStringList{"READBLOCK", "WRITEBLOCK", "JMP"}));
    EXPECT_EQ(editor().FeatureIndex, 1);
    // Place 2 is the last entry, JMP. Once it is gone there is no place 2, so the selection falls
    // back to 1.
    editor().FeatureIndex = 2;
    editor().LFeatures_Delete();
    EXPECT_EQ(editor().FeatureIndex, 1);
    // The button removes the selected WRITEBLOCK but then clears the selection, unlike the Delete
    // key.
    editor().BRemove_Click();
    EXPECT_EQ(editor().LFeatures, QStringList{"READBLOCK"});
    EXPECT_EQ(editor().FeatureIndex, -1);
    EXPECT_EQ(MKernel::Kernels[3].FeatureCount, 1);   // in the record without OK

    // Every known name added: the chooser has nothing left to offer.
    for (int i = 0; i < MKernel::KernelFeatureNameCount; ++i)
        if (!MKernel::HasFeature(MKernel::KernelFeatureNames[size_t(i)].Name, 3))
            MKernel::AddFeature(MKernel::KernelFeatureNames[size_t(i)].Name, 3);
    chooser.get_features(3);
    EXPECT_TRUE(chooser.LFeatures.isEmpty());
}

class TerminalSettings : public TamrikTest {};

// A click changes only the dialog's own choice, and OK carries it over to TMode. A mode of 0 is
// shown as text, but an untouched OK must leave it 0 and not turn it into 2.
TEST_F(TerminalSettings, TheModeChangesOnlyOnOk) {
    struct Case {
        const char *name;
        int16_t tmode;
        bool hexShown;
        // The radio button to click, or nullptr to leave the choice as GetPreferences loaded it.
        void (FTerminalSettings::*click)();
        bool ok;
        int16_t after;
    };
    const Case cases[] = {
        {"hex, OK untouched", 1, true, nullptr, true, 1},
        {"text, OK untouched", 2, false, nullptr, true, 2},
        {"never set, OK untouched", 0, false, nullptr, true, 0},
        {"hex, text clicked, Cancel", 1, true, &FTerminalSettings::OTModeASCII_Click, false, 1},
        {"text, hex clicked, OK", 2, false, &FTerminalSettings::OTModeHex_Click, true, 1},
        {"hex, text clicked, OK", 1, true, &FTerminalSettings::OTModeASCII_Click, true, 2},
    };
    FTerminalSettings &f = FTerminalSettings::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is set before GetPreferences, which takes the dialog's choice from it.
        MPreferences::TMode = c.tmode;
        f.GetPreferences();
        f.Visible = true;
        EXPECT_EQ(f.OTModeHex(), c.hexShown);
        EXPECT_EQ(f.OTModeASCII(), !c.hexShown);
        if (c.click)
            (f.*c.click)();
        c.ok ? f.BOk_Click() : f.BCancel_Click();
        EXPECT_FALSE(f.Visible);
        EXPECT_EQ(MPreferences::TMode, c.after);
    }
}

class TerminalMode : public SimLinkTest {};

TEST_F(TerminalMode, TheModeChosenIsWhatTheReceiveEventShows) {
    Start();
    FTerminalSettings &f = FTerminalSettings::instance();
    // The same two bytes are expected once as hex, each followed by a blank, and once as plain
    // text.
    for (auto [click, shown] : {std::pair{&FTerminalSettings::OTModeHex_Click, QString("48 69 ")},
                                std::pair{&FTerminalSettings::OTModeASCII_Click, QString("Hi")}}) {
        f.GetPreferences();
        (f.*click)();
        f.BOk_Click();
        // The terminal is compared as a whole, so whatever an earlier pass left there must go
        // first.
        TerminalLog::instance().ClearTerminal();
        link_->target().inject("Hi");
        // The bytes arrive through the link's receive event and not within inject, so the test
        // waits for them. On a timeout the message shows what the terminal held.
        ASSERT_TRUE(WaitUntil([&] { return Terminal() == shown; })) << Terminal().toStdString();
    }
}

} // namespace
