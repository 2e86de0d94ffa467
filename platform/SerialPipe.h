#pragma once
// The in-memory back end of the serial control: what the program writes
// leaves through written(), what the peer answers comes in through
// deliver(). Arrivals reach the control through the event loop, as on a real
// port, so a peer may answer from inside written().
#include "platform/XSerialInterface.h"

#include <QStringList>

namespace platform {

class SerialPipe final : public SerialBackend {
    Q_OBJECT
public:
    // The next open fails with this reason (Kind None: opens normally).
    void failNextOpen(SerialError error) { openFailure_ = std::move(error); }
    // Settings parts that this "device" refuses, like a pseudo-terminal.
    void setRefusedSettings(const QStringList &parts) { refusedParts_ = parts; }

    const LineSettings &settings() const { return settings_; }
    bool rts() const { return rts_; }
    bool dtr() const { return dtr_; }
    QString device() const { return device_; }

    bool open(const QString &device, SerialError &error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool applySettings(const LineSettings &settings, QString &refused, SerialError &error) override;
    bool setModemLine(ModemLine line, bool on, SerialError &error) override;
    bool write(const QByteArray &bytes, SerialError &error) override;
    qint64 bytesToWrite() const override { return 0; }
    void waitWritten(int) override {}
    QByteArray readAll() override;
    void discardInput() override { pending_.clear(); }

public slots:
    // Bytes from the peer. Dropped while the port is closed, as a closed port
    // hears nothing.
    void deliver(const QByteArray &bytes);

signals:
    void written(const QByteArray &bytes);
    void settingsChanged(const platform::LineSettings &settings);

private:
    SerialError openFailure_;
    QStringList refusedParts_;
    LineSettings settings_;
    bool open_ = false;
    bool rts_ = false, dtr_ = false;
    bool announced_ = false;
    QString device_;
    QByteArray pending_;
};

} // namespace platform
