// The communication settings without the dialog: lists, line-settings text,
// the fill step that configures and opens the port, OK and Cancel, and what
// the serial control makes of port numbers, settings texts and refusals.
#include "core/MKernel.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "platform/PortMap.h"
#include "platform/SerialPipe.h"
#include "tests/link/ScriptedPeer.h"

#include <QTimer>

using namespace testing_support;
using platform::SerialError;
using platform::ports::SerialDevice;

// Starts with a closed port, so that an open port later in a test is the work of the code under
// test.
class ComSettings : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        port().XSerialInterface.setPortOpen(false);
    }
    // Environment variables belong to the process and would give these numbers other devices in
    // the tests that follow.
    void TearDown() override {
        qunsetenv("TAMRIK_COM2");
        qunsetenv("TAMRIK_COM3");
        LinkTest::TearDown();
    }
    // A machine with an on-board port, a USB adapter with a stable name and
    // a USB modem.
    static void ThreeDevices() {
        // Each entry holds the path to open, the location, a description and whether it is a USB
        // device. For the FTDI adapter path and location differ, which lets tests tell which of
        // the two is used.
        platform::ports::SetDeviceSource([] {
            return QList<SerialDevice>{{"/dev/ttyS0", "/dev/ttyS0", "16550A", false},
                                       {Ftdi, "/dev/ttyUSB0", "FT232R USB UART", true},
                                       {"/dev/ttyACM0", "/dev/ttyACM0", "CDC modem", true}};
        });
    }
    // Gives the index that ChooseDevice expects, or -1 if the path is not offered. The list is
    // filled by initialize() and changes with a choice, so the index has to be looked up afresh
    // just before use.
    static int Offered(const QString &path) {
        const auto &others = port().OtherDevices;
        for (int i = 0; i < others.size(); ++i)
            if (others[i].path == path)
                return i;
        return -1;
    }
    static constexpr const char *Ftdi = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0";
};

// ComPorts is one more than the highest number: 16 gives COM1 to COM15, and 1 gives an empty list.
// Entry i of the list stands for number i + 1.
TEST_F(ComSettings, PortListFollowsComPorts) {
    MPreferences::ComPorts = 16;
    port().initialize();
    EXPECT_EQ(port().DPortNumber.Items.size(), 15);
    EXPECT_EQ(port().DPortNumber.Items.last(), "COM15");
    EXPECT_EQ(port().DBaudrate.Items.size(), 11);
    EXPECT_EQ(port().DData.Items, QStringList({"7 Bit", "8 Bit"}));
    MPreferences::ComPorts = 1;
    port().initialize();
    EXPECT_TRUE(port().DPortNumber.Items.isEmpty());
}

TEST_F(ComSettings, APreferencesReadOpensThePortWithTheFilesLineSettings) {
    // Has to come before the read: it ties the port to the preferences, and the test never calls
    // initialize() itself.
    FComPort::FollowPreferences();
    WriteFile("t.ini", "[Communication]\nPORT=COM2\nBAUDRATE=19200\nPARITY=2\nDATA=7\nSTOPBITS=2");
    MPreferences::ReadPreferences("t.ini");
    ASSERT_TRUE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(pipe_->device(), platform::XSerialInterface::DeviceName(2));
    EXPECT_EQ(pipe_->settings().baud, 19200);
    EXPECT_EQ(pipe_->settings().parity, 'e');
    EXPECT_EQ(pipe_->settings().dataBits, 7);
    EXPECT_EQ(pipe_->settings().stopBits, 2);
}

// Each number has a blank in front, the parity letter has none. Parity is stored as a number: 0
// gives n, 1 gives o and 2 gives e.
TEST_F(ComSettings, LineSettingsTextCarriesTheNumberBlanks) {
    EXPECT_EQ(port().CSettings(), " 9600,n, 8, 1");
    MPreferences::StopBits = 2;
    MPreferences::Parity = 2;
    MPreferences::DataBits = 7;
    MPreferences::Baudrate = 115200;
    EXPECT_EQ(port().CSettings(), " 115200,e, 7, 2");
}

TEST_F(ComSettings, InitializeConfiguresAndOpensThePort) {
    MPreferences::Baudrate = 19200;
    MPreferences::Parity = 1;
    MPreferences::Port = 2;
    // Left set on purpose: initialize() must clear locks and the abort mark, or a stale bit 2
    // would keep background receives from reading.
    port().LockFlags = 3;
    port().TestAborted = 1;
    port().initialize();
    EXPECT_EQ(port().LockFlags, 0);
    EXPECT_EQ(port().TestAborted, 0);
    ASSERT_TRUE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(pipe_->device(), platform::XSerialInterface::DeviceName(2));
    EXPECT_EQ(pipe_->settings().baud, 19200);
    EXPECT_EQ(pipe_->settings().parity, 'o');
    // With a threshold of 1 a single byte raises the receive event, and it is read one byte at a
    // time.
    EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
    EXPECT_EQ(port().XSerialInterface.InputLen(), 1);
    // List positions count from 0, so port 2 is entry 1. For the rates, 19200 is entry 6, 57600
    // entry 9 and 115200 entry 10.
    EXPECT_EQ(port().DPortNumber.ListIndex, 1);
    EXPECT_EQ(port().DBaudrate.ListIndex, 6);
    EXPECT_EQ(port().DParity.ListIndex, 1);
    EXPECT_EQ(port().TTimeout.Text, QString::number(MPreferences::Timeout));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The list is only a selection aid: 14400 matches no entry, so the old entry stays marked, while
// the line settings are built from the preference and carry 14400 to the pipe.
TEST_F(ComSettings, ARateOutsideTheListKeepsTheSelectionAndStillReachesThePort) {
    port().initialize();
    const int before = port().DBaudrate.ListIndex;
    MPreferences::Baudrate = 14400;
    port().get_preferences();
    EXPECT_EQ(port().DBaudrate.ListIndex, before);
    EXPECT_EQ(pipe_->settings().baud, 14400);
}

// Unlike an unlisted rate, data bits and parity without a list entry are replaced in the
// preferences themselves, each with its own warning. The port then opens with 8 and no parity.
TEST_F(ComSettings, ValuesNoListOffersFallBackToTheirDefaultsWithAWarning) {
    MPreferences::DataBits = 9;
    MPreferences::Parity = 5;
    port().initialize();
    EXPECT_EQ(MPreferences::DataBits, 8);
    EXPECT_EQ(MPreferences::Parity, 0);
    EXPECT_TRUE(Terminal().contains("*WARNING: Invalid setting DATA= 9, 8 used instead\r\n"));
    EXPECT_TRUE(Terminal().contains("*WARNING: Invalid setting PARITY= 5, 0 used instead\r\n"));
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
}

TEST_F(ComSettings, AFailedOpenShowsTheBoxAndLogsTheSystemsReason) {
    // Must be set before initialize(), which does the opening. The error carries no device name,
    // so the one in the terminal line has to come from the port number.
    pipe_->failNextOpen({SerialError::Permission, QString(), QStringLiteral("Permission denied")});
    port().initialize();
    EXPECT_FALSE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(dialogs.shown, QStringList{FComPort::PortMessage()});
    const QString device = platform::XSerialInterface::DeviceName(1);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: Cannot open serial port " + device + ": Permission denied"));
    EXPECT_TRUE(Terminal().contains("needs read and write access to " + device));
}

// A refused setting does not close the port or show a box. Both refusals are provoked more than
// once, by filling twice and by switching RTS on and off, and still give one warning each.
TEST_F(ComSettings, ASettingTheDeviceRefusesIsLoggedOnceAndIsNoPortError) {
    pipe_->setRefusedSettings({"parity", "RTS"});
    MPreferences::Parity = 2;
    port().initialize();
    port().get_preferences();
    port().setPort(0, 1);
    port().setPort(0, 0);
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(Terminal().count("*WARNING: "), 2) << Terminal().toStdString();
    EXPECT_TRUE(Terminal().contains("does not take the parity"));
    EXPECT_TRUE(Terminal().contains("does not take the RTS line"));
}

// Two ways lead into the preferences. The lists store their choice at once in their own handlers,
// the three text boxes are read when OK is clicked. OK then configures the port from the
// preferences, hides the dialog and refreshes the status once.
TEST_F(ComSettings, OkWhileNotConnectedReconfiguresThePortAndStoresTheLimits) {
    port().initialize();
    port().Visible = true;
    port().DBaudrate.ListIndex = 10;
    // Setting ListIndex alone stores nothing; the handler has to be called, as leaving the list
    // would do.
    port().DBaudrate_LostFocus();
    port().DStopbits.ListIndex = 1;
    port().DStopbits_Click();
    port().TTimeout.Text = "1500";
    // Blanks around a number are accepted, so this is stored as 250.
    port().TConnectTimeout.Text = " 250 ";
    port().TConnectRetry.Text = "3";
    view.calls.clear();
    port().BOk_Click();
    EXPECT_FALSE(port().Visible);
    EXPECT_EQ(pipe_->settings().baud, 115200);
    EXPECT_EQ(pipe_->settings().stopBits, 2);
    EXPECT_EQ(MPreferences::Timeout, 1500);
    EXPECT_EQ(MPreferences::ConnectTimeout, 250);
    EXPECT_EQ(MPreferences::ConnectRetry, 3);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(view.calls, QStringList{"RefreshStatus"});
}

// OK checks the three boxes before it stores any of them. A bad one brings its message, gets its
// stored value back as text and leaves the dialog open; the port is not configured and no status
// is refreshed.
TEST_F(ComSettings, ATimeLimitBoxWithoutAUsableNumberIsRefusedAndKeepsItsValue) {
    // The box is a pointer to member, so one loop can put the bad text into any of the three.
    struct Case { const char *name; TextControl FComPort::*box; const char *text; const char *message; };
    const Case cases[] = {
        {"letters", &FComPort::TTimeout, "abc", "Timeout must be a whole number from 1 to 600000 !"},
        {"empty", &FComPort::TTimeout, "", "Timeout must be a whole number from 1 to 600000 !"},
        {"a fraction", &FComPort::TConnectTimeout, "12.5", "Connect-Timeout must be a whole number from 1 to 600000 !"},
        {"past the limit", &FComPort::TConnectTimeout, "600001", "Connect-Timeout must be a whole number from 1 to 600000 !"},
        {"no try at all", &FComPort::TConnectRetry, "0", "Connect-Retries must be a whole number from 1 to 10000 !"},
        {"negative", &FComPort::TConnectRetry, "-4", "Connect-Retries must be a whole number from 1 to 10000 !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since the case before has left 57600 in Baudrate.
        MPreferences::Timeout = 2000;
        MPreferences::ConnectTimeout = 100;
        MPreferences::ConnectRetry = 10;
        MPreferences::Baudrate = 9600;
        port().initialize();
        port().Visible = true;
        port().DBaudrate.ListIndex = 9;   // stored at once, reaches the port only with an OK that passes
        port().DBaudrate_LostFocus();
        // The boxes get valid new numbers first and one is then overwritten with the bad text.
        // Storing box by box would let 1500, 250 or 3 slip into the preferences.
        port().TTimeout.Text = "1500";
        port().TConnectTimeout.Text = "250";
        port().TConnectRetry.Text = "3";
        (port().*c.box).Text = QString::fromLatin1(c.text);
        dialogs.shown.clear();
        view.calls.clear();
        port().BOk_Click();
        EXPECT_EQ(dialogs.shown, QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(port().Visible);
        // The new rate is already in the preferences, but the refused OK never brought it to the
        // pipe.
        EXPECT_EQ(pipe_->settings().baud, 9600);
        EXPECT_TRUE(view.calls.isEmpty());
        // The value that the refused box must show again: 2000, 100 or 10. "abc" in TTimeout, for
        // example, turns back into "2000".
        const int32_t kept = c.box == &FComPort::TTimeout ? 2000 : c.box == &FComPort::TConnectTimeout ? 100 : 10;
        EXPECT_EQ((port().*c.box).Text, QString::number(kept));
        EXPECT_EQ(MPreferences::Timeout, 2000);   // none of the three stored
        EXPECT_EQ(MPreferences::ConnectTimeout, 100);
        EXPECT_EQ(MPreferences::ConnectRetry, 10);
    }
}

TEST_F(ComSettings, OkWithAPortThatCannotOpenSaysSoAndDoesNotRefresh) {
    port().initialize();
    // Set after initialize(), so the first opening works and the one that OK makes is the one to
    // fail.
    pipe_->failNextOpen({SerialError::NotFound, QString(), QStringLiteral("No such file or directory")});
    view.calls.clear();
    port().BOk_Click();
    EXPECT_EQ(dialogs.shown, QStringList{"Communication Port not available ! Please select a different port !"});
    EXPECT_TRUE(view.calls.isEmpty());
}

// Leaving the list has already stored entry 9, 57600. Cancel neither takes that back nor
// configures the port, so preference and line differ until the port is configured again.
TEST_F(ComSettings, CancelKeepsTheStoredChoiceButThePortKeepsItsRate) {
    port().initialize();
    port().Visible = true;
    port().DBaudrate.ListIndex = 9;
    port().DBaudrate_LostFocus();
    port().BCancel_Click();
    EXPECT_EQ(MPreferences::Baudrate, 57600);
    EXPECT_EQ(pipe_->settings().baud, 9600);
    EXPECT_FALSE(port().Visible);
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
}

TEST_F(ComSettings, TickingKLineAsksOnlyWhenTheDialogIsShown) {
    port().Visible = true;   // refilled while shown: still no question
    port().initialize();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // No kernel is active, the state in which ticking K-line brings up the question.
    MKernel::CurrentKernel = -1;
    // The answer has to be queued before the click that shows the box. No declines the kernel and
    // leaves K-line itself on.
    dialogs.msgAnswers = {platform::MsgResult::No};
    port().CKline.Value = 1;
    port().CKline_Click();
    EXPECT_EQ(dialogs.shown, QStringList{"Do you want to activate the default kernel for this setting ?"});
    EXPECT_EQ(MPreferences::KLine, 1);
    EXPECT_EQ(MKernel::CurrentKernel, -1);
}

// TAMRIK_COM and the number, if set, overrides the built-in name. Without it number 3 is COM3 on
// Windows and ttyS2 elsewhere, where devices count from 0. Number 0 names no device.
TEST(SerialControl, PortNumbersNameDevices) {
    qputenv("TAMRIK_COM3", "/dev/ttyUSB7");
    EXPECT_EQ(platform::XSerialInterface::DeviceName(3), "/dev/ttyUSB7");
    // Removed by hand, since this test has no fixture whose TearDown would do it.
    qunsetenv("TAMRIK_COM3");
#ifdef Q_OS_WIN
    EXPECT_EQ(platform::XSerialInterface::DeviceName(3), "COM3");
#else
    EXPECT_EQ(platform::XSerialInterface::DeviceName(3), "/dev/ttyS2");
#endif
    EXPECT_TRUE(platform::XSerialInterface::DeviceName(0).isEmpty());
}

// Blanks before numbers and a capital parity letter are accepted, and the letter is returned in
// lower case. The rate may be any of those tried except 0, even 14400, which is not in the
// dialog's list. An unknown parity, 9 data bits, 3 stop bits or a missing field make the text
// invalid.
TEST(SerialControl, SettingsTexts) {
    struct Case { const char *text; bool ok; int32_t baud; char parity; int data, stop; };
    const Case cases[] = {
        {" 9600,n, 8, 1", true, 9600, 'n', 8, 1}, {"115200,E,7,2", true, 115200, 'e', 7, 2},
        {"14400,o,8,1", true, 14400, 'o', 8, 1},  {"9600,x,8,1", false, 0, 0, 0, 0},
        {"9600,n,9,1", false, 0, 0, 0, 0},        {"0,n,8,1", false, 0, 0, 0, 0},
        {"9600,n,8", false, 0, 0, 0, 0},          {"9600,n,8,3", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        platform::LineSettings s;
        EXPECT_EQ(platform::XSerialInterface::ParseSettings(c.text, s), c.ok) << c.text;
        // The parsed values are looked at only after success; what a refused text leaves in them
        // is not laid down here.
        if (c.ok) {
            EXPECT_EQ(s.baud, c.baud) << c.text;
            EXPECT_EQ(s.parity, c.parity) << c.text;
            EXPECT_EQ(s.dataBits, c.data) << c.text;
            EXPECT_EQ(s.stopBits, c.stop) << c.text;
        }
    }
}

// Configuring in the middle of an exchange would change the rate under an answer still on its way.
// get_preferences() therefore leaves the pipe alone while a frame runs, and the new rate takes
// effect by the time Cmd_Einit returns.
TEST_F(ComSettings, ReconfiguringDuringAFrameWaitsUntilTheFrameEnds) {
    port().initialize();
    // Answers only the byte 31, half a limit after it was written, which leaves room for the timer
    // below at a quarter of the limit.
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &bytes) {
        if (bytes == Hex("31"))
            QTimer::singleShot(MPreferences::Timeout / 2, peer_.get(), [&] { peer_->send(Hex("aaea")); });
    });
    // The settings dialog is opened and confirmed while EINIT waits.
    QTimer::singleShot(MPreferences::Timeout / 4, [&] {
        MPreferences::Baudrate = 19200;
        port().get_preferences();
        // Checked inside the wait: the preference is already 19200, the line still runs at 9600.
        EXPECT_EQ(pipe_->settings().baud, 9600);
    });
    EXPECT_EQ(port().Cmd_Einit(), 0);
    EXPECT_EQ(pipe_->settings().baud, 19200);
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
}

// Entry i of PortDevices is the device that number i + 1 opens, whether or not it exists. Of the
// three devices, COM1 opens ttyS0 and COM2 opens ttyACM0 through the environment, so the FTDI
// adapter alone is left for OtherDevices.
TEST_F(ComSettings, ThePortListNamesEachNumbersDeviceAndOffersTheDevicesNoneOpens) {
    ThreeDevices();
    qputenv("TAMRIK_COM2", "/dev/ttyACM0");
    port().initialize();
    ASSERT_EQ(port().PortDevices.size(), 15);
    EXPECT_EQ(port().PortDevices[0], "/dev/ttyS0");
    EXPECT_EQ(port().PortDevices[1], "/dev/ttyACM0");
    EXPECT_EQ(port().PortDevices[2], "/dev/ttyS2");
    ASSERT_EQ(port().OtherDevices.size(), 1);
    EXPECT_EQ(port().OtherDevices[0].location, "/dev/ttyUSB0");

    qunsetenv("TAMRIK_COM2");
    // Devices() lists what the machine has, in its own order and regardless of the numbers: the
    // source named ttyS0 first, here it comes last.
    const QList<SerialDevice> all = platform::ports::Devices();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].location, "/dev/ttyACM0");   // USB first, by name
    EXPECT_EQ(all[1].location, "/dev/ttyUSB0");
    EXPECT_EQ(all[2].location, "/dev/ttyS0");
}

// Choosing gives the device a number, marks that number in the list and stores both, but the pipe
// changes only with OK. COM1 opens an existing device and COM2 is set by the environment, so the
// adapter gets 3.
TEST_F(ComSettings, AChosenDeviceTakesTheFirstFreeNumberAndOkOpensIt) {
    ThreeDevices();
    qputenv("TAMRIK_COM2", "/dev/ttyACM0");   // the environment's number is never given away
    port().initialize();
    port().Visible = true;
    port().ChooseDevice(Offered(Ftdi));
    EXPECT_EQ(MPreferences::Port, 3);   // COM1 opens a device that exists
    EXPECT_EQ(MPreferences::PortDevice, Ftdi);
    EXPECT_EQ(port().DPortNumber.ListIndex, 2);
    EXPECT_EQ(port().PortDevices[2], Ftdi);
    EXPECT_TRUE(port().OtherDevices.isEmpty());
    EXPECT_EQ(pipe_->device(), "/dev/ttyS0");   // chosen, not yet in force
    port().BOk_Click();
    EXPECT_EQ(pipe_->device(), Ftdi);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Back to a plain number: nothing of the device is kept for it.
    port().DPortNumber.ListIndex = 0;
    // Choosing a number from the list also empties PortDevice, or the old device would be stored
    // along with port 1.
    port().DPortNumber_LostFocus();
    EXPECT_EQ(MPreferences::Port, 1);
    EXPECT_TRUE(MPreferences::PortDevice.isEmpty());
}

TEST_F(ComSettings, TheChosenDeviceIsWrittenWithItsNumberAndMappedAgainWhenRead) {
    ThreeDevices();
    port().initialize();
    port().ChooseDevice(Offered(Ftdi));
    // ttyS1, the own device of COM2, is not among the three, so 2 counts as free here.
    ASSERT_EQ(MPreferences::Port, 2);
    ASSERT_TRUE(MPreferences::WritePreferences(MMisc::AppPath("t.ini")));
    EXPECT_TRUE(ReadFile("t.ini").contains(QByteArray("PORT=COM2\r\nPORTDEVICE=") + Ftdi + "\r\n"));

    // As after a restart: no mapping yet, the file brings it.
    platform::ports::ClearMap();
    MPreferences::ResetSettings();
    FComPort::FollowPreferences();
    MPreferences::ReadPreferences("t.ini");
    EXPECT_EQ(MPreferences::Port, 2);
    EXPECT_EQ(pipe_->device(), Ftdi);

    // A file that names only the number opens the number's own device.
    WriteFile("plain.ini", "[Communication]\nPORT=COM2\n");
    // Reading a file without PORTDEVICE must remove the mapping made by the file before, or COM2
    // would still open the adapter.
    MPreferences::ReadPreferences("plain.ini");
    EXPECT_EQ(pipe_->device(), "/dev/ttyS1");
    EXPECT_TRUE(platform::ports::Mapped(2).isEmpty());
}

// COM1 and COM2 both open devices that exist, so no number can be given away. The message names
// the highest number and the device, and port and device keep their old values.
TEST_F(ComSettings, ADeviceWithoutAFreeNumberIsRefusedWithAMessage) {
    platform::ports::SetDeviceSource([] {
        return QList<SerialDevice>{{"/dev/ttyS0", "/dev/ttyS0", "", false},
                                   {"/dev/ttyS1", "/dev/ttyS1", "", false},
                                   {"/dev/ttyUSB0", "/dev/ttyUSB0", "", true}};
    });
    MPreferences::ComPorts = 3;   // COM1 and COM2 only
    port().initialize();
    port().ChooseDevice(Offered("/dev/ttyUSB0"));
    EXPECT_EQ(dialogs.shown, QStringList{"Every port number up to COM2 opens a device already: no port number "
                                         "left for /dev/ttyUSB0 !"});
    EXPECT_EQ(MPreferences::Port, 1);
    EXPECT_TRUE(MPreferences::PortDevice.isEmpty());
}
