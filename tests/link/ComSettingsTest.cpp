// The communication settings without the dialog: lists, line-settings text,
// the fill step that configures and opens the port, OK and Cancel, and what
// the serial control makes of port numbers, settings texts and refusals.
#include "core/MKernel.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "platform/SerialPipe.h"
#include "tests/link/ScriptedPeer.h"

#include <QTimer>

using namespace testing_support;
using platform::SerialError;

class ComSettings : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        port().XSerialInterface.setPortOpen(false);
    }
    void TearDown() override {
        qunsetenv("TAMRIK_COM3");
        LinkTest::TearDown();
    }
};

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
    port().LockFlags = 3;
    port().TestAborted = 1;
    port().initialize();
    EXPECT_EQ(port().LockFlags, 0);
    EXPECT_EQ(port().TestAborted, 0);
    ASSERT_TRUE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(pipe_->device(), platform::XSerialInterface::DeviceName(2));
    EXPECT_EQ(pipe_->settings().baud, 19200);
    EXPECT_EQ(pipe_->settings().parity, 'o');
    EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
    EXPECT_EQ(port().XSerialInterface.InputLen(), 1);
    EXPECT_EQ(port().DPortNumber.ListIndex, 1);
    EXPECT_EQ(port().DBaudrate.ListIndex, 6);
    EXPECT_EQ(port().DParity.ListIndex, 1);
    EXPECT_EQ(port().TTimeout.Text, QString::number(MPreferences::Timeout));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ComSettings, ARateOutsideTheListKeepsTheSelectionAndStillReachesThePort) {
    port().initialize();
    const int before = port().DBaudrate.ListIndex;
    MPreferences::Baudrate = 14400;
    port().get_preferences();
    EXPECT_EQ(port().DBaudrate.ListIndex, before);
    EXPECT_EQ(pipe_->settings().baud, 14400);
}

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
    pipe_->failNextOpen({SerialError::Permission, QString(), QStringLiteral("Permission denied")});
    port().initialize();
    EXPECT_FALSE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(dialogs.shown, QStringList{FComPort::PortMessage()});
    const QString device = platform::XSerialInterface::DeviceName(1);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: Cannot open serial port " + device + ": Permission denied"));
    EXPECT_TRUE(Terminal().contains("needs read and write access to " + device));
}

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

TEST_F(ComSettings, OkWhileNotConnectedReconfiguresThePortAndStoresTheLimits) {
    port().initialize();
    port().Visible = true;
    port().DBaudrate.ListIndex = 10;
    port().DBaudrate_LostFocus();
    port().DStopbits.ListIndex = 1;
    port().DStopbits_Click();
    port().TTimeout.Text = "1500";
    port().TConnectTimeout.Text = "abc";
    port().TConnectRetry.Text = "0";   // no try at all is no setting
    view.calls.clear();
    port().BOk_Click();
    EXPECT_FALSE(port().Visible);
    EXPECT_EQ(pipe_->settings().baud, 115200);
    EXPECT_EQ(pipe_->settings().stopBits, 2);
    EXPECT_EQ(MPreferences::Timeout, 1500);
    EXPECT_EQ(MPreferences::ConnectTimeout, 100);
    EXPECT_TRUE(Terminal().contains("*WARNING: Invalid setting CONNECTTIMEOUT=\"abc\", 100 used instead"));
    EXPECT_EQ(MPreferences::ConnectRetry, 10);
    EXPECT_TRUE(Terminal().contains("*WARNING: Invalid setting CONNECTRETRY=\"0\", 10 used instead"));
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(view.calls, QStringList{"RefreshStatus"});
}

TEST_F(ComSettings, OkWithAPortThatCannotOpenSaysSoAndDoesNotRefresh) {
    port().initialize();
    pipe_->failNextOpen({SerialError::NotFound, QString(), QStringLiteral("No such file or directory")});
    view.calls.clear();
    port().BOk_Click();
    EXPECT_EQ(dialogs.shown, QStringList{"Communication Port not available ! Please select a different port !"});
    EXPECT_TRUE(view.calls.isEmpty());
}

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
    MKernel::CurrentKernel = -1;
    dialogs.msgAnswers = {platform::MsgResult::No};
    port().CKline.Value = 1;
    port().CKline_Click();
    EXPECT_EQ(dialogs.shown, QStringList{"Do you want to activate the default kernel for this setting ?"});
    EXPECT_EQ(MPreferences::KLine, 1);
    EXPECT_EQ(MKernel::CurrentKernel, -1);
}

TEST(SerialControl, PortNumbersNameDevices) {
    qputenv("TAMRIK_COM3", "/dev/ttyUSB7");
    EXPECT_EQ(platform::XSerialInterface::DeviceName(3), "/dev/ttyUSB7");
    qunsetenv("TAMRIK_COM3");
#ifdef Q_OS_WIN
    EXPECT_EQ(platform::XSerialInterface::DeviceName(3), "COM3");
#else
    EXPECT_EQ(platform::XSerialInterface::DeviceName(3), "/dev/ttyS2");
#endif
    EXPECT_TRUE(platform::XSerialInterface::DeviceName(0).isEmpty());
}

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
        if (c.ok) {
            EXPECT_EQ(s.baud, c.baud) << c.text;
            EXPECT_EQ(s.parity, c.parity) << c.text;
            EXPECT_EQ(s.dataBits, c.data) << c.text;
            EXPECT_EQ(s.stopBits, c.stop) << c.text;
        }
    }
}

TEST_F(ComSettings, ReconfiguringDuringAFrameWaitsUntilTheFrameEnds) {
    port().initialize();
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &bytes) {
        if (bytes == Hex("31"))
            QTimer::singleShot(MPreferences::Timeout / 2, peer_.get(), [&] { peer_->send(Hex("aaea")); });
    });
    // The settings dialog is opened and confirmed while EINIT waits.
    QTimer::singleShot(MPreferences::Timeout / 4, [&] {
        MPreferences::Baudrate = 19200;
        port().get_preferences();
        EXPECT_EQ(pipe_->settings().baud, 9600);
    });
    EXPECT_EQ(port().Cmd_Einit(), 0);
    EXPECT_EQ(pipe_->settings().baud, 19200);
    EXPECT_TRUE(port().XSerialInterface.PortOpen());
}
