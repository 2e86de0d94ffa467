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
#include "platform/Platform.h"

using namespace MPreferences;

namespace {

void Warn(const QString &key, int32_t value, int32_t fallback) {
    Text2Buffer(QStringLiteral("*WARNING: Invalid setting %1=%2, %3 used instead").arg(key, MMisc::Str(value),
                                                                                       MMisc::Str(fallback).trimmed()) +
                MMisc::NewLine());
}

// A time-limit box: its whole number, or the default when it holds none.
int32_t WholeNumber(const QString &key, const QString &text, int32_t fallback, MPreferences::SettingLimits limits) {
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    if (ok && limits.Holds(v))
        return v;
    Text2Buffer(QStringLiteral("*WARNING: Invalid setting %1=\"%2\", %3 used instead")
                    .arg(key, text, MMisc::Str(fallback).trimmed()) +
                MMisc::NewLine());
    return fallback;
}

} // namespace

void FComPort::BuildLists() {
    DPortNumber.Clear();
    for (int n = 1; n <= ComPorts - 1; ++n)
        DPortNumber.AddItem(QStringLiteral("COM%1").arg(n));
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
    SetPreferencesApplied([] { instance().initialize(); });
}

// A hand-edited preferences file may hold values that no list offers and no
// port takes: those fall back to their defaults, each with a warning.
void FComPort::SanitizeSettings() {
    if (Port < 1) {
        Warn(QStringLiteral("PORT"), Port, 1);
        Port = 1;
    }
    if (Baudrate <= 0) {
        Warn(QStringLiteral("BAUDRATE"), Baudrate, 9600);
        Baudrate = 9600;
    }
    if (Parity < 0 || Parity > 2) {
        Warn(QStringLiteral("PARITY"), Parity, 0);
        Parity = 0;
    }
    if (DataBits != 7 && DataBits != 8) {
        Warn(QStringLiteral("DATA"), DataBits, 8);
        DataBits = 8;
    }
    if (StopBits != 1 && StopBits != 2) {
        Warn(QStringLiteral("STOPBITS"), StopBits, 1);
        StopBits = 1;
    }
}

void FComPort::get_preferences() {
    // Without a preferences file initialize never ran: the lists are built
    // here so that the dialog can always be filled.
    if (DBaudrate.Items.isEmpty())
        BuildLists();
    SanitizeSettings();

    DPortNumber.ListIndex = Port - 1 < DPortNumber.Items.size() ? Port - 1 : -1;
    DParity.ListIndex = Parity;
    DData.ListIndex = DataBits - 7;
    DStopbits.ListIndex = StopBits - 1;
    CKline.Value = KLine == 1 ? 1 : 0;
    filling_ = true;   // the fill step's own change asks nothing
    CKline_Click();
    filling_ = false;
    CCheckConnection.Value = CheckConnection == 1 ? 1 : 0;
    CCheckConnection_Click();
    for (int i = 0; i < int(BaudRates.size()); ++i)
        if (BaudRates[i] == Baudrate)
            DBaudrate.ListIndex = i;
    TTimeout.Text = QString::number(Timeout);
    TConnectTimeout.Text = QString::number(ConnectTimeout);
    TConnectRetry.Text = QString::number(ConnectRetry);

    WhenIdle([this] {
        if (XSerialInterface.PortOpen())
            XSerialInterface.setPortOpen(false);
        XSerialInterface.setCommPort(Port);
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
    const char *parity = Parity == 1 ? "o" : Parity == 2 ? "e" : "n";
    return MMisc::Str(Baudrate) + QLatin1Char(',') + QLatin1String(parity) + QLatin1Char(',') + MMisc::Str(DataBits) +
           QLatin1Char(',') + MMisc::Str(StopBits);
}

void FComPort::DPortNumber_LostFocus() {
    if (DPortNumber.ListIndex >= 0)
        Port = int16_t(DPortNumber.ListIndex + 1);
}

void FComPort::DBaudrate_LostFocus() {
    if (DBaudrate.ListIndex >= 0 && DBaudrate.ListIndex < int(BaudRates.size()))
        Baudrate = BaudRates[DBaudrate.ListIndex];
}

void FComPort::DParity_LostFocus() {
    if (DParity.ListIndex >= 0 && DParity.ListIndex <= 2)
        Parity = int16_t(DParity.ListIndex);
}

void FComPort::DData_Click() {
    if (DData.ListIndex >= 0 && DData.ListIndex <= 1)
        DataBits = int16_t(DData.ListIndex + 7);
}

void FComPort::DStopbits_Click() {
    if (DStopbits.ListIndex >= 0 && DStopbits.ListIndex <= 1)
        StopBits = int16_t(DStopbits.ListIndex + 1);
}

void FComPort::CCheckConnection_Click() { CheckConnection = CCheckConnection.Value == 1 ? 1 : 0; }

void FComPort::CKline_Click() {
    KLine = CKline.Value == 1 ? 1 : 0;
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
    Timeout = WholeNumber(QStringLiteral("TIMEOUT"), TTimeout.Text, 2000, TimeLimitLimits);
    ConnectTimeout = WholeNumber(QStringLiteral("CONNECTTIMEOUT"), TConnectTimeout.Text, 100, TimeLimitLimits);
    ConnectRetry = WholeNumber(QStringLiteral("CONNECTRETRY"), TConnectRetry.Text, 10, ConnectRetryLimits);
    Hide();
    WhenIdle([this] {
        if (XSerialInterface.PortOpen())
            XSerialInterface.setPortOpen(false);
        XSerialInterface.setCommPort(Port);
        bool ok = true;
        if (MRunState::TargetState() != MRunState::Connected) {
            ok = XSerialInterface.setSettings(CSettings()) && OpenPort();
        } else {
            // The target keeps its link: the port reopens with the old
            // settings and the baud-rate change moves target and PC together.
            ok = OpenPort();
            // PENDING(SetBaudrate): SetBaudrate(Baudrate) reprograms the target's divider, then sets CSettings() here.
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
