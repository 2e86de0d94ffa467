// The link dialogs' windows: clicks and keys reach the communication,
// terminal and kernel models through a whole dialog cycle, nested dialogs
// included.
#include "core/MKernel.h"
#include "core/MPreferences.h"
#include "link/FComPort.h"
#include "platform/PortMap.h"
#include "platform/SerialPipe.h"
#include "tests/support/TestSupport.h"
#include "ui/widgets/LinkDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using platform::MsgResult;

// Works through the communication, terminal and kernel dialogs as a user would and checks the
// settings, the serial pipe and the kernel table afterwards. Steps are queued with Inside before a
// dialog opens, because opening it holds the caller in the dialog's event loop until it closes.
// For nested dialogs the same is done one level further in, from within the steps of the outer
// one. SetUp starts from a freshly initialized port and an empty list of shown boxes, so a test
// can compare the whole list.
class LinkDialogs : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        platform::install(&files);
        FComPort::instance().initialize();
        dialogs.shown.clear();
    }
    void TearDown() override {
        // The cast gives the null pointer the chooser's type, which tells install what is being
        // taken out.
        platform::install(static_cast<platform::FileChooser *>(nullptr));
        TamrikTest::TearDown();
    }
    // Runs `steps` once the dialog's own event loop runs.
    static void Inside(QDialog &d, std::function<void()> steps) { QTimer::singleShot(0, &d, std::move(steps)); }
    // Imitates a user's choice in a box. setCurrentIndex moves the row but does not send
    // activated, so the signal that the dialogs react to is sent by hand.
    static void Choose(QComboBox *box, int row) {
        box->setFocus();
        box->setCurrentIndex(row);
        emit box->activated(row);
    }
};

TEST_F(LinkDialogs, CommunicationChoicesAreStoredAtOnceAndCancelLeavesThePortAsItWas) {
    FComPortDialog &d = FComPortDialog::instance();
    // Answers the question about the default kernel that the click on the K-line box brings up.
    dialogs.msgAnswers = {MsgResult::No};
    Inside(d, [&] {
        EXPECT_TRUE(FComPort::instance().Visible);
        EXPECT_EQ(d.DBaudrate->currentText(), "9600");
        // Row 9 is 57600 and row 10, used in the next test, is 115200; the box opened on 9600.
        Choose(d.DBaudrate, 9);
        Choose(d.DStopbits, 1);
        // click() toggles the box as a user does, so the question comes from here.
        d.CKline->click();
        QTest::mouseClick(d.BCancel, Qt::LeftButton);
    });
    d.Open();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(MPreferences::Baudrate, 57600);
    EXPECT_EQ(MPreferences::StopBits, 2);
    EXPECT_EQ(MPreferences::KLine, 1);
    // The K-line question came from the click alone, not from the fill step.
    EXPECT_EQ(dialogs.shown, QStringList{"Do you want to activate the default kernel for this setting ?"});
    // The settings changed, but the open port did not: after Cancel it still runs at the 9600 it
    // had before.
    EXPECT_EQ(Pipe().settings().baud, 9600);
}

TEST_F(LinkDialogs, ARefusedTimeLimitKeepsTheDialogOpenUntilTheBoxHoldsANumber) {
    FComPortDialog &d = FComPortDialog::instance();
    Inside(d, [&] {
        d.TTimeout->selectAll();
        // Not a number, so OK must refuse it. The box then holds 2000, and the text has to be
        // selected again or 750 would be added to it.
        QTest::keyClicks(d.TTimeout, "2s");
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.TTimeout->text(), "2000");
        d.TTimeout->selectAll();
        QTest::keyClicks(d.TTimeout, "750");
        Choose(d.DBaudrate, 10);
        QTest::mouseClick(d.BOk, Qt::LeftButton);
    });
    d.Open();
    EXPECT_FALSE(d.isVisible());
    // One message for two clicks on OK: 2s was refused, 750 lies within 1 to 600000 and passed.
    EXPECT_EQ(dialogs.shown, QStringList{"Timeout must be a whole number from 1 to 600000 !"});
    EXPECT_EQ(MPreferences::Timeout, 750);
    EXPECT_EQ(Pipe().settings().baud, 115200);
}

TEST_F(LinkDialogs, ADeviceChosenInThePortListIsOpenedByOk) {
    // Gives the port list one fixed device, so the rows do not depend on what is plugged into the
    // machine.
    platform::ports::SetDeviceSource([] {
        return QList<platform::ports::SerialDevice>{{"/dev/ttyUSB3", "/dev/ttyUSB3", "CP2102 USB to UART", true}};
    });
    FComPortDialog &d = FComPortDialog::instance();
    Inside(d, [&] {
        const int numbers = int(FComPort::instance().DPortNumber.Items.size());
        ASSERT_EQ(d.DPortNumber->count(), numbers + 2);   // the numbers, a separator, the device
        EXPECT_EQ(d.DPortNumber->itemText(0), "COM1   /dev/ttyS0");
        EXPECT_EQ(d.DPortNumber->itemText(numbers + 1), "/dev/ttyUSB3  (CP2102 USB to UART)");
        // Rows count from 0: with n port numbers they take rows 0 to n-1, the separator is row n
        // and the device row n+1.
        Choose(d.DPortNumber, numbers + 1);
        EXPECT_EQ(d.DPortNumber->currentText(), "COM1   /dev/ttyUSB3  (CP2102 USB to UART)");
        QTest::mouseClick(d.BOk, Qt::LeftButton);
    });
    d.Open();
    // A device is tied to the current port number, not given one of its own: the number stays 1
    // while the path changes, and OK opens that path.
    EXPECT_EQ(MPreferences::Port, 1);
    EXPECT_EQ(MPreferences::PortDevice, "/dev/ttyUSB3");
    EXPECT_EQ(Pipe().device(), "/dev/ttyUSB3");
}

TEST_F(LinkDialogs, OkWithAPortThatCannotOpenClosesTheDialogAndSaysSo) {
    FComPortDialog &d = FComPortDialog::instance();
    Inside(d, [&] {
        // Queued before the click, since OK is what opens the port. The failure does not keep the
        // dialog open as a bad time limit does; the message is all the user gets.
        Pipe().failNextOpen({platform::SerialError::NotFound, QString(), QStringLiteral("No such file or directory")});
        QTest::mouseClick(d.BOk, Qt::LeftButton);
    });
    d.Open();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(dialogs.shown, QStringList{"Communication Port not available ! Please select a different port !"});
}

TEST_F(LinkDialogs, TheTerminalModeClickedReachesTheSettingOnOk) {
    // Set before Open, which fills the buttons from it: 2 shows as ASCII, and choosing Hex stores
    // 1.
    MPreferences::TMode = 2;
    FTerminalSettingsDialog &d = FTerminalSettingsDialog::instance();
    Inside(d, [&] {
        EXPECT_TRUE(d.OTModeASCII->isChecked());
        QTest::mouseClick(d.OTModeHex, Qt::LeftButton);
        QTest::mouseClick(d.BOk, Qt::LeftButton);
    });
    d.Open();
    EXPECT_EQ(MPreferences::TMode, 1);
}

TEST_F(LinkDialogs, AKernelIsEditedThroughTheNestedDialogsAndTheListFollows) {
    // Comes before the feature dialog is opened, whose row 1 must be WRITEWORD.
    MKernel::InitFeatureNames();
    MKernel::KernelCount = 0;
    // With the count at 0 the new kernel gets index 0, the one that CurrentKernel and the checks
    // at the end use.
    MKernel::KernelRecord &k = MKernel::Kernels[size_t(MKernel::AddKernel())];
    k.Name = "OLD";
    MKernel::CurrentKernel = 0;
    // Four data bytes from address F000, so the editor must read F000 to F003 as the address
    // range. The record adds up to FE hex, and the checksum 02 brings it to zero.
    WriteFile("mon.hex", ":04F000000102030402\r\n:00000001FF\r\n");
    WriteFile("load.hex", ":00000001FF\r\n");
    FKernelDialog &list = FKernelDialog::instance();
    FKernelEditDialog &editor = FKernelEditDialog::instance();
    FKernelSelectFeatureDialog &chooser = FKernelSelectFeatureDialog::instance();
    Inside(list, [&] {
        list.LKernel->setCurrentItem(list.LKernel->topLevelItem(0));
        // Queued from inside the list's steps, so it waits for the editor's loop, which the click
        // on BEdit starts. That click returns once the editor has closed, and so the list can be
        // checked right after it.
        Inside(editor, [&] {
            ASSERT_EQ(QApplication::activeModalWidget(), &editor);
            // Typing replaces the selected OLD; without this the new text would be added to it.
            editor.TName->selectAll();
            QTest::keyClicks(editor.TName, "NEW");
            QTest::keyClicks(editor.TLoaderpath, "load.hex");
            QTest::keyClicks(editor.TTamrikPath, "mon.hex");
            // Leaving the box reads the file's addresses (an offscreen window
            // moves no focus by itself).
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(editor.TTamrikPath, &leave);
            EXPECT_EQ(editor.TStartaddress->text(), "00F000");
            EXPECT_EQ(editor.TEndAddress->text(), "00F003");
            Inside(chooser, [&] {
                chooser.LFeatures->item(1)->setSelected(true);   // WRITEWORD
                QTest::mouseClick(chooser.BOk, Qt::LeftButton);
            });
            QTest::mouseClick(editor.BAddFeature, Qt::LeftButton);
            ASSERT_EQ(editor.LFeatures->count(), 1);
            EXPECT_EQ(editor.LFeatures->item(0)->text(), "WRITEWORD");
            QTest::mouseClick(editor.BOk, Qt::LeftButton);
        });
        QTest::mouseClick(list.BEdit, Qt::LeftButton);
        // The list must follow the edit while it is still open, before its own OK.
        EXPECT_EQ(list.LKernel->topLevelItem(0)->text(1), "NEW");
        QTest::mouseClick(list.BOk, Qt::LeftButton);
    });
    list.Open();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(MKernel::Kernels[0].Name, "NEW");
    EXPECT_EQ(MKernel::Kernels[0].StartAddress, 0xF000);
    EXPECT_EQ(MKernel::Kernels[0].EndAddress, 0xF003);
    EXPECT_TRUE(MKernel::HasFeature("WRITEWORD", 0));
    EXPECT_TRUE(view.calls.contains("RefreshFeatureButtons"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();
}

} // namespace
