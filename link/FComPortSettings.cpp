// The communication settings: the lists and boxes of the dialog as plain
// states, the fill step that configures and opens the port, the line-settings
// text and the OK and Cancel roads.
#include "link/FComPort.h"

#include "core/MKernel.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MRunState.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/MBaudrate.h"
#include "platform/Platform.h"
#include "platform/PortMap.h"

#include <optional>

namespace {

void Warn(const QString &key, int32_t value, int32_t fallback) {
    Text2Buffer(QStringLiteral("*WARNING: Invalid setting %1=%2, %3 used instead").arg(key, MMisc::Str(value),
                                                                                       MMisc::Str(fallback).trimmed()) +
                MMisc::NewLine());
}

// A time-limit box's whole number within its limits. Anything else is
// refused with a message and the box shows the value in force again.
std::optional<int32_t> WholeNumber(TextControl &box, const char *label, int32_t inForce,
                                   MPreferences::SettingLimits limits) {
    bool ok = false;
    const int32_t v = box.Text.trimmed().toInt(&ok);
    if (ok && limits.Holds(v))
        return v;
    platform::dialogs().MsgBox(QStringLiteral("%1 must be a whole number from %2 to %3 !")
                                   .arg(QLatin1String(label))
                                   .arg(limits.Min)
                                   .arg(limits.Max),
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    box.Text = QString::number(inForce);
    return std::nullopt;
}

} // namespace

void FComPort::BuildLists() {
    DPortNumber.Clear();
    for (int n = 1; n <= MPreferences::ComPorts - 1; ++n)
        DPortNumber.AddItem(QStringLiteral("COM%1").arg(n));
    RefreshPortDevices();
    DBaudrate.Clear();
    for (int32_t rate : BaudRates)
        DBaudrate.AddItem(QString::number(rate));
    DParity.Clear();
    for (const char *p : {"none", "odd", "even"})
        DParity.AddItem(QString::fromLatin1(p));
    DData.Clear();
    DData.AddItem(QStringLiteral("7 Bit"));
    DData.AddItem(QStringLiteral("8 Bit"));
    DStopbits.Clear();
    DStopbits.AddItem(QStringLiteral("1"));
    DStopbits.AddItem(QStringLiteral("2"));
}

void FComPort::initialize() {
    BuildLists();
    LockFlags = 0;
    TestAborted = 0;
    get_preferences();
}

void FComPort::FollowPreferences() {
    MPreferences::SetPreferencesApplied([] { instance().initialize(); });
}

// A hand-edited preferences file may hold values that no list offers and no
// port takes: those fall back to their defaults, each with a warning.
void FComPort::SanitizeSettings() {
    if (MPreferences::Port < 1) {
        Warn(QStringLiteral("PORT"), MPreferences::Port, 1);
        MPreferences::Port = 1;
    }
    if (MPreferences::Baudrate <= 0) {
        Warn(QStringLiteral("BAUDRATE"), MPreferences::Baudrate, 9600);
        MPreferences::Baudrate = 9600;
    }
    if (MPreferences::Parity < 0 || MPreferences::Parity > 2) {
        Warn(QStringLiteral("PARITY"), MPreferences::Parity, 0);
        MPreferences::Parity = 0;
    }
    if (MPreferences::DataBits != 7 && MPreferences::DataBits != 8) {
        Warn(QStringLiteral("DATA"), MPreferences::DataBits, 8);
        MPreferences::DataBits = 8;
    }
    if (MPreferences::StopBits != 1 && MPreferences::StopBits != 2) {
        Warn(QStringLiteral("STOPBITS"), MPreferences::StopBits, 1);
        MPreferences::StopBits = 1;
    }
}

void FComPort::get_preferences() {
    // Without a preferences file initialize never ran: the lists are built
    // here so that the dialog can always be filled.
    if (DBaudrate.Items.isEmpty())
        BuildLists();
    SanitizeSettings();
    platform::ports::Map(MPreferences::Port, MPreferences::PortDevice);
    RefreshPortDevices();

    DPortNumber.ListIndex = MPreferences::Port - 1 < DPortNumber.Items.size() ? MPreferences::Port - 1 : -1;
    DParity.ListIndex = MPreferences::Parity;
    DData.ListIndex = MPreferences::DataBits - 7;
    DStopbits.ListIndex = MPreferences::StopBits - 1;
    CKline.Value = MPreferences::KLine == 1 ? 1 : 0;
    filling_ = true;   // the fill step's own change asks nothing
    CKline_Click();
    filling_ = false;
    CCheckConnection.Value = MPreferences::CheckConnection == 1 ? 1 : 0;
    CCheckConnection_Click();
    for (int i = 0; i < int(BaudRates.size()); ++i)
        if (BaudRates[i] == MPreferences::Baudrate)
            DBaudrate.ListIndex = i;
    TTimeout.Text = QString::number(MPreferences::Timeout);
    TConnectTimeout.Text = QString::number(MPreferences::ConnectTimeout);
    TConnectRetry.Text = QString::number(MPreferences::ConnectRetry);

    WhenIdle([this] {
        if (XSerialInterface.PortOpen())
            XSerialInterface.setPortOpen(false);
        XSerialInterface.setCommPort(MPreferences::Port);
        XSerialInterface.setSettings(CSettings());
        XSerialInterface.setRThreshold(0);
        XSerialInterface.setSThreshold(0);
        XSerialInterface.setPollingInterval(200);
        XSerialInterface.setInputLen(1);
        XSerialInterface.setRThreshold(1);
        if (!OpenPort())
            platform::dialogs().MsgBox(PortMessage(), platform::MsgButtons::Ok);
    });
}

QString FComPort::CSettings() const {
    const char *parity = MPreferences::Parity == 1 ? "o" : MPreferences::Parity == 2 ? "e" : "n";
    return MMisc::Str(MPreferences::Baudrate) + QLatin1Char(',') + QLatin1String(parity) + QLatin1Char(',') +
           MMisc::Str(MPreferences::DataBits) + QLatin1Char(',') + MMisc::Str(MPreferences::StopBits);
}

void FComPort::DPortNumber_LostFocus() {
    if (DPortNumber.ListIndex >= 0) {
        MPreferences::Port = int16_t(DPortNumber.ListIndex + 1);
        MPreferences::PortDevice = platform::ports::Mapped(MPreferences::Port);
    }
}

void FComPort::RefreshPortDevices() {
    PortDevices.clear();
    for (int n = 1; n <= DPortNumber.Items.size(); ++n)
        PortDevices << platform::ports::DeviceName(n);
    OtherDevices.clear();
    for (const platform::ports::SerialDevice &d : platform::ports::Devices())
        if (!PortDevices.contains(d.path) && !PortDevices.contains(d.location))
            OtherDevices << d;
}

void FComPort::ChooseDevice(int index) {
    if (index < 0 || index >= OtherDevices.size())
        return;
    const QString device = OtherDevices[index].path;
    const int port = platform::ports::Assign(device, int(DPortNumber.Items.size()));
    if (port < 1) {
        platform::dialogs().MsgBox(QStringLiteral("Every port number up to COM%1 opens a device already: no "
                                                  "port number left for %2 !")
                                       .arg(DPortNumber.Items.size())
                                       .arg(device),
                                   platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    RefreshPortDevices();
    DPortNumber.ListIndex = port - 1;
    DPortNumber_LostFocus();
}

void FComPort::DBaudrate_LostFocus() {
    if (DBaudrate.ListIndex >= 0 && DBaudrate.ListIndex < int(BaudRates.size()))
        MPreferences::Baudrate = BaudRates[DBaudrate.ListIndex];
}

void FComPort::DParity_LostFocus() {
    if (DParity.ListIndex >= 0 && DParity.ListIndex <= 2)
        MPreferences::Parity = int16_t(DParity.ListIndex);
}

void FComPort::DData_Click() {
    if (DData.ListIndex >= 0 && DData.ListIndex <= 1)
        MPreferences::DataBits = int16_t(DData.ListIndex + 7);
}

void FComPort::DStopbits_Click() {
    if (DStopbits.ListIndex >= 0 && DStopbits.ListIndex <= 1)
        MPreferences::StopBits = int16_t(DStopbits.ListIndex + 1);
}

void FComPort::CCheckConnection_Click() { MPreferences::CheckConnection = CCheckConnection.Value == 1 ? 1 : 0; }

void FComPort::CKline_Click() {
    MPreferences::KLine = CKline.Value == 1 ? 1 : 0;
    // Only a user's click asks; the fill step sets the box without a question.
    if (Visible && !filling_ &&
        platform::dialogs().MsgBox(QStringLiteral("Do you want to activate the default kernel for this setting ?"),
                                   platform::MsgButtons::YesNo) == platform::MsgResult::Yes)
        MKernel::ActivateDefaultKernel();
}

void FComPort::Hide() {
    Visible = false;
    emit hideRequested();
}

void FComPort::BOk_Click() {
    // A refused box keeps the dialog open, stores none of the three and
    // shows the value in force again.
    const auto timeout = WholeNumber(TTimeout, "Timeout", MPreferences::Timeout, MPreferences::TimeLimitLimits);
    if (!timeout)
        return;
    const auto connectTimeout =
        WholeNumber(TConnectTimeout, "Connect-Timeout", MPreferences::ConnectTimeout, MPreferences::TimeLimitLimits);
    if (!connectTimeout)
        return;
    const auto connectRetry =
        WholeNumber(TConnectRetry, "Connect-Retries", MPreferences::ConnectRetry, MPreferences::ConnectRetryLimits);
    if (!connectRetry)
        return;
    MPreferences::Timeout = *timeout;
    MPreferences::ConnectTimeout = *connectTimeout;
    MPreferences::ConnectRetry = *connectRetry;
    Hide();
    WhenIdle([this] {
        if (XSerialInterface.PortOpen())
            XSerialInterface.setPortOpen(false);
        XSerialInterface.setCommPort(MPreferences::Port);
        bool ok = true;
        if (MRunState::TargetState() != MRunState::Connected) {
            ok = XSerialInterface.setSettings(CSettings()) && OpenPort();
        } else {
            // The target keeps its link: the port reopens with the old
            // settings and the baud-rate change moves target and PC together.
            // A rate the target refuses is its own error line, not the port's.
            int32_t rate = MPreferences::Baudrate;
            ok = OpenPort() && MCommands::SetBaudrate(rate) != MCommands::PortNotReopened;
        }
        if (ok && !XSerialInterface.PortOpen())
            ok = OpenPort();
        if (!ok) {
            platform::dialogs().MsgBox(
                QStringLiteral("Communication Port not available ! Please select a different port !"),
                platform::MsgButtons::Ok);
            return;
        }
        mainView().RefreshStatus();
    });
}

void FComPort::BCancel_Click() {
    OpenPort();   // no message box here: a failure is only logged
    Hide();
}
