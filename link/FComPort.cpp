// The byte layer: sends and receives with their time limits, the K-line
// echo, the link locks and the modem lines.
#include "link/FComPort.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

FComPort &FComPort::instance() {
    static FComPort form;
    return form;
}

FComPort::FComPort() {
    // Time limits are part of the protocol: no coarse-timer slack.
    for (QTimer *t : {&XSITimer, &XSITimer2}) {
        t->setTimerType(Qt::PreciseTimer);
        t->setSingleShot(true);
    }
    connect(&XSITimer, &QTimer::timeout, this, [this] { ReceiveTimedOut = 1; });
    connect(&XSITimer2, &QTimer::timeout, this, [this] { TestReceiveTimedOut = 1; });
    connect(&XSerialInterface, &platform::XSerialInterface::OnComm, this, &FComPort::XSerialInterface_OnComm);
    connect(&XSerialInterface, &platform::XSerialInterface::warning, this,
            [](const QString &text) { Text2Buffer(QStringLiteral("*WARNING: ") + text + MMisc::NewLine()); });
    // The control has closed the port already; the target is out of reach.
    connect(&XSerialInterface, &platform::XSerialInterface::lost, this, [](const platform::SerialError &e) {
        Text2Buffer(QStringLiteral("*ERROR: Serial port %1 lost: %2 - port closed").arg(e.device, e.text) +
                    MMisc::NewLine());
        MRunState::SetTargetState(MRunState::NotConnected);
    });
}

void FComPort::WaitBytes(QTimer &timer, int16_t &flag, int32_t limitMs, int needed, bool inactivity) {
    const int32_t limit = limitMs < 0 ? 0 : limitMs;
    flag = 0;
    timer.start(limit);
    // The deadline is kept here as well as in the timer: a wait nested inside
    // this one restarts and stops the same timer, and must not leave this
    // wait without an end.
    qint64 deadline = platform::MonotonicMs() + limit;
    int seen = XSerialInterface.InBufferCount();
    while (XSerialInterface.InBufferCount() < needed && flag == 0) {
        const qint64 left = deadline - platform::MonotonicMs();
        if (left <= 0) {
            flag = 1;
            break;
        }
        platform::WaitForEvents(int(left));
        const int count = XSerialInterface.InBufferCount();
        if (inactivity && count > seen) {
            seen = count;
            timer.start(limit);
            deadline = platform::MonotonicMs() + limit;
        }
    }
    timer.stop();
}

void FComPort::DiscardLateAnswers(int32_t limitMs) {
    // A last wait that ran into its limit saw the line quiet that long:
    // nothing more of this frame is coming. Otherwise the monitor may still
    // be sending; the frame's limit gives it the time to finish.
    if (ReceiveTimedOut != 1) {
        const qint64 end = platform::MonotonicMs() + qMax(0, limitMs);
        for (qint64 left = end - platform::MonotonicMs(); left > 0; left = end - platform::MonotonicMs())
            platform::WaitForEvents(int(left));
    }
    XSerialInterface.setInBufferCount(0);
}

bool FComPort::SSSend(uint8_t b) {
    if (!XSerialInterface.Output(QByteArray(1, char(b)))) {
        platform::dialogs().MsgBox(PortMessage(), platform::MsgButtons::Ok);
        return false;
    }
    XSerialInterface.WaitSent();
    if (MPreferences::KLine == 1) {
        // The echo is not compared with b; a missing one only costs the limit.
        XSerialInterface.setInputLen(1);
        WaitBytes(XSITimer, ReceiveTimedOut, MPreferences::Timeout, 1, false);
        XSerialInterface.Input();
    }
    return true;
}

void FComPort::SSSendN(QByteArray &buffer, int32_t length) {
    const int32_t n = qBound<int32_t>(0, length, int32_t(buffer.size()));
    if (n == 0)
        return;
    const QByteArray data = buffer.left(n);
    if (MPreferences::KLine == 0) {
        if (!XSerialInterface.Output(data)) {
            platform::dialogs().MsgBox(PortMessage(), platform::MsgButtons::Ok);
            return;
        }
        XSerialInterface.WaitSent();
        return;
    }
    XSerialInterface.setInputLen(n);
    if (!XSerialInterface.Output(data)) {
        platform::dialogs().MsgBox(PortMessage(), platform::MsgButtons::Ok);
        return;
    }
    // An inactivity limit: a long echo may take any time while it flows.
    WaitBytes(XSITimer, ReceiveTimedOut, MPreferences::Timeout, n, true);
    buffer = XSerialInterface.Input();
}

int16_t FComPort::SSReceive(int32_t timeout_ms) {
    XSerialInterface.setInputLen(1);
    WaitBytes(XSITimer, ReceiveTimedOut, timeout_ms, 1, false);
    if (XSerialInterface.InBufferCount() < 1)
        return -1;
    const QByteArray in = XSerialInterface.Input();
    return in.isEmpty() ? int16_t(-1) : int16_t(uint8_t(in.at(0)));
}

int16_t FComPort::SSReceive2(int32_t timeout_ms) {
    XSerialInterface.setInputLen(1);
    WaitBytes(XSITimer2, TestReceiveTimedOut, timeout_ms, 1, false);
    // A foreground exchange took the link meanwhile: its bytes are not ours.
    if (LockFlags >= 2)
        return -1;
    if (XSerialInterface.InBufferCount() < 1)
        return -1;
    const QByteArray in = XSerialInterface.Input();
    return in.isEmpty() ? int16_t(-1) : int16_t(uint8_t(in.at(0)));
}

int16_t FComPort::SSReceiveN(QByteArray &buffer, int32_t length, int32_t timeout_ms) {
    if (length <= 0) {
        buffer.clear();
        return 0;
    }
    XSerialInterface.setInputLen(length);
    WaitBytes(XSITimer, ReceiveTimedOut, timeout_ms, length, true);
    int16_t result = -1;
    if (XSerialInterface.InBufferCount() >= length) {
        buffer = XSerialInterface.Input();
        result = 0;
    }
    XSerialInterface.setInputLen(1);
    return result;
}

void FComPort::Cmd_P2() { LockFlags = int16_t(LockFlags | 1); }
void FComPort::Cmd_V2() { LockFlags = int16_t(LockFlags & ~1); }
void FComPort::Cmd_V() { LockFlags = int16_t(LockFlags & ~2); }

void FComPort::Cmd_P() {
    LockFlags = int16_t(LockFlags | 2);
    if (LockFlags == 3) {
        // The connection test is suspended in its wait below us: what it
        // still awaits (its two answers, and on K-line the echo of its
        // command when it is still waiting for that) would be taken for ours.
        TestAborted = 1;
        const int pending = testAwaiting_ >= 0 ? testAwaiting_ : 2;
        testAwaiting_ = 0;
        for (int i = 0; i < pending; ++i)
            SSReceive(MPreferences::ConnectTimeout);
    }
}

void FComPort::setPort(int16_t port, int16_t level) {
    if (port == 0)
        XSerialInterface.setRTSEnable(level == 1);
    else if (port == 1)
        XSerialInterface.setDTREnable(level == 1);
}

FComPort::Exchange::~Exchange() {
    if (--port_.exchangeDepth_ != 0)
        return;
    if (port_.whenIdle_) {
        const std::function<void()> action = std::move(port_.whenIdle_);
        port_.whenIdle_ = nullptr;
        action();
    }
    if (port_.stopPending_) {
        port_.stopPending_ = false;
        QMetaObject::invokeMethod(&port_, &FComPort::HandleStop, Qt::QueuedConnection);
    }
}

void FComPort::WhenIdle(std::function<void()> action) {
    if (ExchangeRunning())
        whenIdle_ = std::move(action);
    else
        action();
}

void FComPort::ReleaseLocks() {
    if (LockFlags & 1) {
        TestAborted = 1;
        testAwaiting_ = 0;
    }
    LockFlags = 0;
}

void FComPort::ResetLinkState() {
    XSITimer.stop();
    XSITimer2.stop();
    LockFlags = 0;
    TestAborted = 0;
    ReceiveTimedOut = 0;
    TestReceiveTimedOut = 0;
    testAwaiting_ = -1;
    whenIdle_ = nullptr;
    stopPending_ = false;
}

bool FComPort::OpenPort() {
    if (XSerialInterface.PortOpen())
        return true;
    if (XSerialInterface.setPortOpen(true)) {
        QString settings = XSerialInterface.Settings();
        settings.remove(QLatin1Char(' '));
        Text2Buffer(QStringLiteral("*Serial port %1 opened (port %2, %3)")
                        .arg(XSerialInterface.Device())
                        .arg(XSerialInterface.CommPort())
                        .arg(settings) +
                    MMisc::NewLine());
        return true;
    }
    const platform::SerialError &e = XSerialInterface.LastError();
    QString line = QStringLiteral("*ERROR: Cannot open serial port %1: %2").arg(e.device, e.text);
    if (e.kind == platform::SerialError::Permission)
        line += QStringLiteral(" (the user needs read and write access to %1; on Linux usually membership "
                               "in the group that owns it, such as dialout)").arg(e.device);
    Text2Buffer(line + MMisc::NewLine());
    return false;
}
