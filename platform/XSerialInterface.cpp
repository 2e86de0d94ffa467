/*
 * Drives a serial port through two layers: XSerialInterface keeps the port number, settings, modem
 * lines and receive buffer, and a SerialBackend, here one built on QSerialPort, moves the bytes.
 * What is chosen while the port is closed is remembered and applied on opening. Arriving bytes
 * come up through readyRead() into rx_, OnComm() announces them once the threshold is reached, and
 * Input() takes them out. A loss comes up as failed(), closes the port and ends in lost().
 * WaitSent() is the one call that blocks, and it holds receive events back while it does.
 */
#include "platform/XSerialInterface.h"

#include "platform/PortMap.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace platform {
namespace {

// The QSerialPort exists only between a successful open and the next close, so a null port_ means
// closed in every method.
class QSerialPortBackend final : public SerialBackend {
public:
    bool open(const QString &device, SerialError &error) override {
        close();
        // A fresh port each time: QSerialPort keeps the last settings and
        // would try them on the next device before ours are applied.
        port_ = std::make_unique<QSerialPort>();
        port_->setPortName(device);
        if (!port_->open(QIODevice::ReadWrite)) {
            // describe() reads the error out of port_, so it has to run before the reset.
            error = describe(device);
            port_.reset();
            return false;
        }
        lossReported_ = false;
        connect(port_.get(), &QSerialPort::readyRead, this, &SerialBackend::readyRead);
        // Each successful open gets its own number. A loss queued under number 4 is dropped if the
        // port has been reopened as number 5 by the time it runs; without this the new port would
        // be closed for the old one's error.
        const int generation = ++generation_;
        connect(port_.get(), &QSerialPort::errorOccurred, this, [this, device, generation](QSerialPort::SerialPortError e) {
            // A read that fails on an open port does not recover: the device
            // hung up or went away, and its notifier would fire on and on.
            if ((e != QSerialPort::ResourceError && e != QSerialPort::ReadError) || !port_ || lossReported_)
                return;
            lossReported_ = true;
            const SerialError error = describeLoss(device, e);
            // Reported from the event loop: the port must not be destroyed
            // inside its own signal, and a port reopened meanwhile stays.
            QTimer::singleShot(0, this, [this, error, generation] {
                if (port_ && generation == generation_)
                    emit failed(error);
            });
        });
        return true;
    }

    void close() override {
        if (port_) {
            // Disconnected first, so that nothing the port signals while closing is taken for data
            // or for a loss.
            port_->disconnect(this);
            port_->close();
            port_.reset();
        }
    }

    bool isOpen() const override { return port_ && port_->isOpen(); }

    bool applySettings(const LineSettings &s, QString &refused, SerialError &error) override {
        if (!port_)
            return false;
        QStringList parts;
        // A refused part does not stop the later ones from being tried. The names of all refused
        // parts are collected, while error keeps the text of the last one; it is read before
        // clearError() wipes it.
        auto check = [&](bool ok, const char *part) {
            if (!ok) {
                parts << QString::fromLatin1(part);
                error = describe(port_->portName());
                port_->clearError();
            }
        };
        check(port_->setBaudRate(s.baud), "baud rate");
        QSerialPort::Parity parity = QSerialPort::NoParity;
        switch (s.parity) {
        case 'o': parity = QSerialPort::OddParity; break;
        case 'e': parity = QSerialPort::EvenParity; break;
        case 'm': parity = QSerialPort::MarkParity; break;
        case 's': parity = QSerialPort::SpaceParity; break;
        default: break;
        }
        check(port_->setParity(parity), "parity");
        // The enum's values are the bit counts themselves, so 5 to 8 convert directly.
        check(port_->setDataBits(QSerialPort::DataBits(s.dataBits)), "data bits");
        check(port_->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop), "stop bits");
        check(port_->setFlowControl(QSerialPort::NoFlowControl), "flow control");
        refused = parts.join(QStringLiteral(", "));
        return parts.isEmpty();
    }

    bool setModemLine(ModemLine line, bool on, SerialError &error) override {
        if (!port_)
            return false;
        const bool ok = line == ModemLine::Rts ? port_->setRequestToSend(on) : port_->setDataTerminalReady(on);
        if (!ok) {
            error = describe(port_->portName());
            port_->clearError();
        }
        return ok;
    }

    bool write(const QByteArray &bytes, SerialError &error) override {
        if (!port_)
            return false;
        QByteArray rest = bytes;
#ifdef Q_OS_UNIX
        // Straight to the device when nothing is queued before it: QSerialPort
        // would queue the bytes, arm its write notifier and wake the event
        // loop twice more to send and then disarm it, which every one-byte
        // command pays again.
        if (port_->bytesToWrite() == 0 && !rest.isEmpty()) {
            ssize_t done;
            // A signal can interrupt the call before any byte is sent, and then it is repeated.
            // Any other error leaves rest whole for the queued write below.
            do
                done = ::write(int(port_->handle()), rest.constData(), size_t(rest.size()));
            while (done < 0 && errno == EINTR);
            // If the device took 6 of 10 bytes, the last 4 stay in rest and are queued, so nothing
            // is sent twice or out of order.
            if (done > 0)
                rest.remove(0, qsizetype(done));
            if (rest.isEmpty())
                return true;
        }
#endif
        // What the device did not take now (or an error) goes the queued way,
        // which also reports the failure.
        if (port_->write(rest) != rest.size()) {
            error = describe(port_->portName());
            port_->clearError();
            return false;
        }
        return true;
    }

    qint64 bytesToWrite() const override { return port_ ? port_->bytesToWrite() : 0; }

    void waitWritten(int maxMs) override {
        if (!port_)
            return;
        QElapsedTimer t;
        t.start();
        // One wait may send only a part, so each round gets what is left of maxMs. A wait that
        // fails or times out ends the loop with bytes still unsent.
        while (port_ && port_->bytesToWrite() > 0) {
            const qint64 left = maxMs - t.elapsed();
            if (left <= 0 || !port_->waitForBytesWritten(int(left)))
                break;
        }
    }

    QByteArray readAll() override { return port_ ? port_->readAll() : QByteArray(); }

    void discardInput() override {
        if (port_) {
            port_->clear(QSerialPort::Input);
            port_->readAll();
        }
    }

private:
    // Sorts the port's current error into a kind. Call it before clearError() or a reset, which
    // lose that error; with no port the result is Io with an empty text.
    SerialError describe(const QString &device) const {
        SerialError e;
        e.device = device;
        e.text = port_ ? port_->errorString() : QString();
        switch (port_ ? port_->error() : QSerialPort::UnknownError) {
        case QSerialPort::DeviceNotFoundError: e.kind = SerialError::NotFound; break;
        case QSerialPort::PermissionError: e.kind = SerialError::Permission; break;
        case QSerialPort::OpenError: e.kind = SerialError::Busy; break;
        case QSerialPort::UnsupportedOperationError: e.kind = SerialError::Unsupported; break;
        default: e.kind = SerialError::Io; break;
        }
        return e;
    }

    // Why an open port stopped working. The system's text after a hang-up is
    // a stale one; whether the device is still there says more.
    SerialError describeLoss(const QString &device, QSerialPort::SerialPortError e) const {
        // The port's own text stays only when neither case below applies. A missing device is
        // tested first, so it wins over a hang-up when both are true.
        SerialError error = describe(device);
        error.kind = SerialError::Io;
        if (!QFileInfo::exists(device))
            error.text = QStringLiteral("the device is gone (unplugged or closed)");
        else if (e == QSerialPort::ReadError)
            error.text = QStringLiteral("the line hung up");
        return error;
    }

    std::unique_ptr<QSerialPort> port_;
    int generation_ = 0;
    bool lossReported_ = false;
};

} // namespace

std::unique_ptr<SerialBackend> makeQSerialPortBackend() { return std::make_unique<QSerialPortBackend>(); }

XSerialInterface::XSerialInterface() { setBackend(nullptr); }

XSerialInterface::~XSerialInterface() {
    if (backend_)
        backend_->close();
}

// An open port is closed through the old back end before that is replaced; the replacement
// destroys the old object and its connections with it. Forgetting the warnings already given lets
// the new back end report its refusals afresh.
void XSerialInterface::setBackend(std::unique_ptr<SerialBackend> backend) {
    if (open_)
        setPortOpen(false);
    backend_ = backend ? std::move(backend) : makeQSerialPortBackend();
    connect(backend_.get(), &SerialBackend::readyRead, this, &XSerialInterface::onReadyRead);
    connect(backend_.get(), &SerialBackend::failed, this, &XSerialInterface::onFailed);
    rx_.clear();
    warned_.clear();
}

QString XSerialInterface::DeviceName(int port) { return ports::DeviceName(port); }

// Writes to out only when all four fields hold, so a failed call leaves the caller's settings
// alone. " 9600,E, 7, 1" gives 9600, 'e', 7 and 1; "9600,n,8" fails for want of a fourth field.
bool XSerialInterface::ParseSettings(const QString &text, LineSettings &out) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QStringList f = compact.split(QLatin1Char(','));
    if (f.size() != 4)
        return false;
    bool ok = false;
    LineSettings s;
    s.baud = f[0].toInt(&ok);
    if (!ok || s.baud <= 0)
        return false;
    // The length test is needed because contains() looks for a substring: an empty field or "oem"
    // would be found in the list too.
    if (f[1].size() != 1 || !QStringLiteral("noems").contains(f[1].toLower()))
        return false;
    s.parity = f[1].toLower().at(0).toLatin1();
    s.dataBits = f[2].toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    s.stopBits = f[3].toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return false;
    out = s;
    return true;
}

// The return value speaks of the text alone. When an open device refuses a part, the settings are
// still stored, a warning is raised and the result is true.
bool XSerialInterface::setSettings(const QString &text) {
    LineSettings s;
    if (!ParseSettings(text, s)) {
        error_ = {SerialError::InvalidSettings, device_, QStringLiteral("Invalid line settings \"%1\"").arg(text)};
        return false;
    }
    settingsText_ = text;
    line_ = s;
    if (open_) {
        QString refused;
        SerialError e;
        if (!backend_->applySettings(line_, refused, e))
            warnOnce(device_ + QStringLiteral("|settings|") + refused,
                     QStringLiteral("%1 does not take the %2 of \"%3\": %4").arg(device_, refused, text, e.text));
    }
    return true;
}

bool XSerialInterface::setPortOpen(bool open) {
    // Opening an open port does nothing, so a changed port number takes effect only after a close.
    if (open == open_)
        return true;
    if (!open) {
        backend_->close();
        open_ = false;
        rx_.clear();
        return true;
    }
    const QString device = DeviceName(commPort_);
    if (device.isEmpty()) {
        error_ = {SerialError::NotFound, QStringLiteral("COM%1").arg(commPort_),
                  QStringLiteral("No such port number")};
        return false;
    }
    SerialError e;
    if (!backend_->open(device, e)) {
        error_ = e;
        error_.device = device;
        return false;
    }
    device_ = device;
    open_ = true;
    rx_.clear();
    error_ = {};
    QString refused;
    if (!backend_->applySettings(line_, refused, e))
        warnOnce(device + QStringLiteral("|settings|") + refused,
                 QStringLiteral("%1 does not take the %2 of \"%3\": %4").arg(device, refused, settingsText_, e.text));
    // An empty optional means that no state was ever asked for, and the line stays as opening left
    // it. A line the device refuses raises a warning, and the port remains open.
    if (rts_)
        applyLine(ModemLine::Rts, *rts_);
    if (dtr_)
        applyLine(ModemLine::Dtr, *dtr_);
    return true;
}

bool XSerialInterface::Output(const QByteArray &bytes) {
    if (!open_) {
        error_ = {SerialError::NotOpen, DeviceName(commPort_), QStringLiteral("Operation valid only when the port is open")};
        return false;
    }
    SerialError e;
    if (!backend_->write(bytes, e)) {
        error_ = e;
        return false;
    }
    return true;
}

QByteArray XSerialInterface::Input() {
    // With InputLen 2 and 5 bytes waiting, the first 2 are returned and 3 remain; with 1 waiting,
    // that one comes alone. The call never waits for more.
    const qsizetype n = inputLen_ == 0 ? rx_.size() : qMin<qsizetype>(inputLen_, rx_.size());
    const QByteArray out = rx_.left(n);
    rx_.remove(0, n);
    return out;
}

void XSerialInterface::setInBufferCount(int n) {
    if (n != 0)
        return;
    // Both stores are emptied: bytes already taken into rx_ and those the back end still holds.
    // Clearing only rx_ would let old bytes turn up later as a new answer.
    rx_.clear();
    if (open_)
        backend_->discardInput();
}

int XSerialInterface::OutBufferCount() const { return open_ ? int(backend_->bytesToWrite()) : 0; }

void XSerialInterface::WaitSent() {
    if (!open_)
        return;
    const qint64 unsent = backend_->bytesToWrite();
    if (unsent <= 0)
        return;
    // Ten bit times per byte; a port that does not drain by twice that (and a
    // second) is stuck, and the caller's receive runs into its own limit.
    const qint64 lineMs = unsent * 10 * 1000 / qMax(1, line_.baud);
    // Bytes can arrive while the back end waits. With the flag set, onReadyRead() still stores
    // them but does not raise OnComm() in the middle of the caller's send.
    blockingWrite_ = true;
    const qsizetype before = rx_.size();
    // 960 unsent bytes at 9600 baud need 1000 ms on the line, so the limit is 3000 ms; it never
    // exceeds one minute.
    backend_->waitWritten(int(qMin<qint64>(2 * lineMs + 1000, 60000)));
    blockingWrite_ = false;
    // Bytes that came in meanwhile raise their receive event from the event
    // loop, not from inside the send.
    if (rx_.size() > before && rThreshold_ > 0)
        QTimer::singleShot(0, this, [this] {
            // Tested again, since the bytes may have been read or the event switched off before
            // this runs.
            if (rThreshold_ > 0 && rx_.size() >= rThreshold_)
                emit OnComm();
        });
}

void XSerialInterface::setRThreshold(int n) {
    const int before = rThreshold_;
    rThreshold_ = n < 0 ? 0 : n;
    // Bytes that arrived while the event was off raise no readyRead again:
    // they get their event from the event loop, once, if it is still on then.
    if (before == 0 && rThreshold_ > 0 && rx_.size() >= rThreshold_ && !eventQueued_) {
        // Switching the event off and on again before the loop runs would otherwise queue a second
        // OnComm() for the same bytes.
        eventQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            eventQueued_ = false;
            if (rThreshold_ > 0 && rx_.size() >= rThreshold_)
                emit OnComm();
        });
    }
}

// The wish is stored even when the port is closed or the device refuses it, and each later opening
// applies it again. On a closed port the result is true because nothing could be refused yet.
bool XSerialInterface::setRTSEnable(bool on) {
    rts_ = on;
    return open_ ? applyLine(ModemLine::Rts, on) : true;
}

bool XSerialInterface::setDTREnable(bool on) {
    dtr_ = on;
    return open_ ? applyLine(ModemLine::Dtr, on) : true;
}

bool XSerialInterface::applyLine(ModemLine line, bool on) {
    SerialError e;
    if (backend_->setModemLine(line, on, e))
        return true;
    const QString name = line == ModemLine::Rts ? QStringLiteral("RTS") : QStringLiteral("DTR");
    warnOnce(device_ + QLatin1Char('|') + name,
             QStringLiteral("%1 does not take the %2 line: %3").arg(device_, name, e.text));
    return false;
}

// The key joins the device and what it refused, such as "/dev/ttyS0|RTS", so another device or
// another combination of refused settings still gets its own warning.
void XSerialInterface::warnOnce(const QString &key, const QString &text) {
    if (warned_.contains(key))
        return;
    warned_.insert(key);
    emit warning(text);
}

void XSerialInterface::onReadyRead() {
    if (!open_)
        return;
    rx_ += backend_->readAll();
    if (rx_.size() > MaxBuffered) {
        // At 10 bytes over the limit the first 10 go, so the newest bytes survive and the count
        // never stays above MaxBuffered.
        const qsizetype drop = rx_.size() - MaxBuffered;
        rx_.remove(0, drop);
        emit warning(QStringLiteral("%1: receive buffer full, %2 bytes dropped").arg(device_).arg(drop));
    }
    if (!blockingWrite_ && rThreshold_ > 0 && rx_.size() >= rThreshold_)
        emit OnComm();
}

void XSerialInterface::onFailed(const SerialError &error) {
    if (!open_)
        return;
    error_ = error;
    // The device is gone: later sends report the closed port.
    backend_->close();
    open_ = false;
    rx_.clear();
    // Emitted last, when the state is already that of a closed port: a slot may reopen the port
    // here and nothing afterwards undoes it.
    emit lost(error);
}

} // namespace platform
