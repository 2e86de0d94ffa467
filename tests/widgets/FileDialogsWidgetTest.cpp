// The file dialogs on screen, opened from the main window's File menu and
// toolbar: a file chosen or typed, OK, and the file loaded or written.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "shell/MShellcommands.h"
#include "tests/support/TestSupport.h"
#include "ui/FSaveAs.h"
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/FileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Opens the file dialogs through the main window's actions, works in them with clicks and keys,
// and checks the files written or the memory loaded. SetUp makes the main window the installed
// view, points the save settings at the program folder and defines four selected bytes, which the
// save tests write out. InDialog triggers an action and runs the steps while the dialog's modal
// loop holds the call. TearDown takes the view out again before the base class cleans up.
class FileDialogWindows : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        w = &FTamrik::instance();
        installMainView(w);
        MPreferences::SaveAsSettings.Folder = ProgramDir();
        FSaveAs::instance().initialize();
        // The addresses 0x40 to 0x43 get the bytes E0 to E3, for example 0xA0 + 0x41 = 0xE1, so a
        // wrong address in a written file shows in its data.
        for (int32_t a = 0x40; a < 0x44; ++a) {
            MMemory::PutByte(a, uint8_t(0xA0 + a));
            MMemory::SetDefined(a, true);
        }
        MSelections::AddSelection(0x40, 0x43);
    }
    void TearDown() override {
        installMainView(nullptr);
        TamrikTest::TearDown();
    }
    // Triggers the menu item and works in the dialog it opens while it runs.
    template <class D> void InDialog(const char *item, const std::function<void(D &)> &work) {
        bool ran = false;
        // Set up before the trigger, because trigger() comes back when the dialog has closed. The
        // references to ran and work stay valid for that time.
        QTimer::singleShot(0, w, [&] {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves the lambda alone, not the test; ran then stays false and the
            // check behind the trigger reports it as well.
            ASSERT_NE(d, nullptr);
            ran = true;
            work(*d);
            // Steps that leave the dialog open would keep its loop running and trigger() would not
            // return, so it is rejected here.
            if (d->isVisible())
                d->reject();
        });
        w->findChild<QAction *>(item)->trigger();
        EXPECT_TRUE(ran);
    }
    static QPushButton *Ok(QWidget &d) { return d.findChild<QPushButton *>("BOk"); }
    // On the indicator: the middle of a radio button wider than its label is
    // no click on it.
    static void Click(QRadioButton *option) { QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2)); }
    FTamrik *w = nullptr;
};

TEST_F(FileDialogWindows, SaveAsWritesTheBlockInTheFormatClicked) {
    InDialog<FSaveAsDialog>("UFileSave", [this](FSaveAsDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Save File as");
        EXPECT_EQ(d.file.XDirlist->text(), QDir::toNativeSeparators(ProgramDir()));
        // The name box starts selected: typing replaces the stored name.
        QTest::keyClicks(d.file.TFilename, "block");
        d.file.DFiletype->setCurrentIndex(1);
        // Sent by hand because setCurrentIndex by itself does not count as a user's choice; this
        // is what switches the group of formats.
        emit d.file.DFiletype->activated(1);
        EXPECT_TRUE(d.O37->isChecked());
        // isVisibleTo asks whether the group itself is hidden, whatever the state of the window
        // around it.
        EXPECT_FALSE(d.XHexFormats->isVisibleTo(&d));
        Click(d.O19);
        Click(d.OByBlock);
        EXPECT_TRUE(d.TStartaddress->isEnabled());
        d.TStartaddress->clear();
        QTest::keyClicks(d.TStartaddress, "41");
        d.TEndAddress->clear();
        QTest::keyClicks(d.TEndAddress, "42");
        // Writes 41 to 42 out of the selected 40 to 43. The data record counts 5 bytes (two
        // address, two data, one checksum); 05+00+41+E1+E2 is 209 hex, and the complement of its
        // low byte 09 is F6.
        QTest::mouseClick(Ok(d), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // Type 1 adds no extension.
    EXPECT_EQ(ReadFile("block"), "S1050041E1E2F6\r\nS9030041BB\r\n");
    EXPECT_EQ(MPreferences::SaveAsSettings.Format, 19);
}

TEST_F(FileDialogWindows, SaveAsAddressBoxRefusesASeventhDigit) {
    InDialog<FSaveAsDialog>("UFileSave", [this](FSaveAsDialog &d) {
        Click(d.OByBlock);
        d.TEndAddress->clear();
        // The seventh digit does not just get dropped: the box falls back to "0", losing the six
        // digits before it.
        QTest::keyClicks(d.TEndAddress, "1234567");
        EXPECT_EQ(d.TEndAddress->text(), "0");
        EXPECT_TRUE(dialogs.shown.contains("No Hexadecimal number !"));
        // Lower case and short on purpose: leaving the box turns 1f into six upper-case digits,
        // 00001F.
        d.TEndAddress->setText("1f");
        // The focus leaving the box, whether or not the window is active.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d.TEndAddress, &out);
        EXPECT_EQ(d.TEndAddress->text(), "00001F");
    });
}

TEST_F(FileDialogWindows, BinaryLoadTakesTheBrowsedFileAtTheOffset) {
    const QString file = WriteFile("data/two.bin", "\x11\x22");
    // The chooser hands this path to Browse, which splits it between the name box and the folder
    // line.
    files.answers = {file};
    InDialog<FBinFileLoadDialog>("UFileLoadBinary", [this, &file](FBinFileLoadDialog &d) {
        EXPECT_EQ(d.TOffset->text(), "000000");
        QTest::mouseClick(d.file.BBrowse, Qt::LeftButton);
        EXPECT_EQ(d.file.TFilename->text(), "two.bin");
        EXPECT_EQ(d.file.XDirlist->text(), QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        d.TOffset->clear();
        // Read as hexadecimal, so the two bytes of the file land at 0x300 and 0x301.
        QTest::keyClicks(d.TOffset, "300");
        QTest::mouseClick(Ok(d), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(MMemory::GetByte(0x300), 0x11);
    EXPECT_EQ(MMemory::GetByte(0x301), 0x22);
}

TEST_F(FileDialogWindows, EscIsCancelAndLeavesNoAbortForTheNextOperation) {
    // One byte, which a load at offset 0 would put at address 0; that address staying undefined
    // shows that nothing was loaded.
    WriteFile("esc.bin", "\x77");
    const MPreferences::LoadSlotRecord before = MPreferences::LoadSlot[MPreferences::LoadBinary];
    InDialog<FBinFileLoadDialog>("UFileLoadBinary", [](FBinFileLoadDialog &d) {
        QTest::keyClicks(d.file.TFilename, "esc.bin");
        // The button has no use for Esc and passes it up to the dialog, which takes it as reject.
        QTest::keyClick(Ok(d), Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_FALSE(MMemory::IsDefined(0));
    EXPECT_EQ(MRunState::UserAbort, 0);
    EXPECT_EQ(MPreferences::LoadSlot[MPreferences::LoadBinary].LoadFileName, before.LoadFileName);
}

TEST_F(FileDialogWindows, BinarySaveWritesWithTheFillTypedAndNoAtTheQuestionKeepsIt) {
    // The file must exist already, or OK would have nothing to ask about.
    WriteFile("img.bin", "old");
    InDialog<FBinFileSaveDialog>("UFileSaveBinary", [this](FBinFileSaveDialog &d) {
        QTest::keyClicks(d.file.TFilename, "img");
        QTest::keyClicks(d.TFillchar, "EE");
        // One No for the first OK: the dialog stays open, and the name has gained its extension by
        // then.
        dialogs.msgAnswers = {platform::MsgResult::No};
        QTest::mouseClick(Ok(d), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.file.TFilename->text(), "img.bin");
        QTest::mouseClick(Ok(d), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // All four bytes of the selection are defined, so the fill value EE does not appear, and
    // nothing of the old content is left.
    EXPECT_EQ(ReadFile("img.bin").toHex(), "e0e1e2e3");
}

TEST_F(FileDialogWindows, ToolbarLoadScriptRunAndSettingsSaveGoThroughTheChooser) {
    // Needed before the script runs, as its line is a shell command.
    MShellcommands::InitShellCommands();
    // The chooser gives these out in order: the load, the script, then the settings file, so the
    // three actions below must keep this order. The hex record puts AB at 0x10 and CD at 0x11; its
    // bytes add up to 18A hex, and 76 brings the low byte to zero.
    files.answers = {WriteFile("p.hex", ":02001000ABCD76\n:00000001FF\n"), WriteFile("run.scm", "_delayms 1\r\n"),
                     ProgramDir() + "/mine"};
    w->findChild<QToolButton *>("BLoad")->click();
    EXPECT_EQ(MMemory::GetByte(0x11), 0xCD);
    w->findChild<QAction *>("UScriptExecute")->trigger();
    EXPECT_TRUE(Terminal().contains(">_delayms 1")) << Terminal().toStdString();
    w->findChild<QAction *>("UFileSavePreferences")->trigger();
    // The name was chosen without an extension; saving adds .ini.
    EXPECT_TRUE(QFileInfo::exists(ProgramDir() + "/mine.ini"));
}

} // namespace
