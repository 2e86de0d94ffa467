#pragma once
// The serial control: port number, line-settings text, open and close,
// byte-array output and input with an input length, waiting and unsent
// counts, the receive threshold with its receive event, and the RTS and DTR
// lines. The bytes travel through a back end: a QSerialPort (real ports and
// pseudo-terminals) or an in-memory pipe to an in-process peer (tests).
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

struct LineSettings {
    int32_t baud = 9600;
    char parity = 'n';   // n, o, e, m, s
    int dataBits = 8;    // 5 to 8
    int stopBits = 1;    // 1 or 2
};

// Why an operation of the control failed, sorted once here.
struct SerialError {
    enum Kind { None, NotOpen, NotFound, Permission, Busy, InvalidSettings, Unsupported, Io };
    Kind kind = None;
    QString device;
    QString text;   // the system's own reason
};

enum class ModemLine { Rts, Dtr };

// What a back end must do. Incoming bytes are announced with readyRead() from
// the event loop, never from inside write().
class SerialBackend : public QObject {
    Q_OBJECT
public:
    ~SerialBackend() override = default;
    virtual bool open(const QString &device, SerialError &error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // False with the reason when the device refuses a part of the settings;
    // `refused` names the part ("parity", "baud rate", ...).
    virtual bool applySettings(const LineSettings &settings, QString &refused, SerialError &error) = 0;
    virtual bool setModemLine(ModemLine line, bool on, SerialError &error) = 0;
    virtual bool write(const QByteArray &bytes, SerialError &error) = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Blocks without running the event loop until everything is sent or
    // maxMs have passed.
    virtual void waitWritten(int maxMs) = 0;
    virtual QByteArray readAll() = 0;
    // Drops what the device has received and not yet delivered.
    virtual void discardInput() = 0;
signals:
    void readyRead();
    // The device went away or failed while open (a USB adapter pulled).
    void failed(const platform::SerialError &error);
};

// A real port or a pseudo-terminal through QSerialPort.
std::unique_ptr<SerialBackend> makeQSerialPortBackend();

class XSerialInterface : public QObject {
    Q_OBJECT
public:
    XSerialInterface();
    ~XSerialInterface() override;

    // Replaces the back end (closing the port first); nullptr restores a
    // QSerialPort one.
    void setBackend(std::unique_ptr<SerialBackend> backend);
    SerialBackend *backend() const { return backend_.get(); }

    // The device that port number n names (platform/PortMap.h): TAMRIK_COM<n>
    // when set, else the device mapped to n, else COM<n> on Windows and
    // /dev/ttyS<n-1> elsewhere. Empty for a number below 1.
    static QString DeviceName(int port);
    // " 9600,n, 8, 1" and the like: blanks ignored. False for text that no
    // port can take.
    static bool ParseSettings(const QString &text, LineSettings &out);

    void setCommPort(int16_t port) { commPort_ = port; }
    int16_t CommPort() const { return commPort_; }
    // Applied at once when the port is open. False (and nothing changed) for
    // text that ParseSettings refuses.
    bool setSettings(const QString &text);
    QString Settings() const { return settingsText_; }
    const LineSettings &CurrentLineSettings() const { return line_; }

    // Opening: false with LastError() when the device cannot be opened or
    // refuses the line settings. A part of the settings or a modem line that
    // the device cannot take (a pseudo-terminal has neither parity nor
    // modem lines) is reported once through warning() and does not fail.
    bool setPortOpen(bool open);
    bool PortOpen() const { return open_; }
    // The device of the port last opened.
    QString Device() const { return device_; }

    // False with LastError() when the port is closed or the write fails.
    bool Output(const QByteArray &bytes);
    // Reads the waiting bytes, at most InputLen of them (0: all).
    QByteArray Input();
    void setInputLen(int n) { inputLen_ = n < 0 ? 0 : n; }
    int InputLen() const { return inputLen_; }
    int InBufferCount() const { return int(rx_.size()); }
    // Only 0 is meaningful: discards what is waiting.
    void setInBufferCount(int n);
    int OutBufferCount() const;
    // Blocks without letting events run until the unsent count is 0 or the
    // bytes had twice their line time (and one second) to leave.
    void WaitSent();

    // 1: a receive event for every arrival; 0: none. Switched on while bytes
    // wait, it raises one event for them from the event loop.
    void setRThreshold(int n);
    int RThreshold() const { return rThreshold_; }
    void setSThreshold(int n) { sThreshold_ = n; }
    int SThreshold() const { return sThreshold_; }
    // A serial layer that delivers its own receive events has no use for it;
    // kept so that the settings form can set it as it always did.
    void setPollingInterval(int ms) { pollingInterval_ = ms; }

    bool setRTSEnable(bool on);
    bool setDTREnable(bool on);

    const SerialError &LastError() const { return error_; }

    // Bytes the receive buffer holds at most; beyond it the oldest are dropped.
    static constexpr int MaxBuffered = 1 << 20;

signals:
    // The receive event.
    void OnComm();
    // A condition worth a line in the log (refused setting, dropped bytes);
    // the text carries no prefix.
    void warning(const QString &text);
    // The open port failed (device unplugged, pseudo-terminal closed,
    // hang-up) and has been closed; reopening works once the device is back.
    void lost(const platform::SerialError &error);

private:
    void onReadyRead();
    void onFailed(const SerialError &error);
    bool applyLine(ModemLine line, bool on);
    void warnOnce(const QString &key, const QString &text);

    std::unique_ptr<SerialBackend> backend_;
    int16_t commPort_ = 1;
    QString settingsText_ = QStringLiteral("9600,n,8,1");
    LineSettings line_;
    bool open_ = false;
    QString device_;
    QByteArray rx_;
    int inputLen_ = 0;
    int rThreshold_ = 0;
    int sThreshold_ = 0;
    int pollingInterval_ = 50;
    bool blockingWrite_ = false;
    bool eventQueued_ = false;
    std::optional<bool> rts_, dtr_;
    SerialError error_;
    QSet<QString> warned_;
};

} // namespace platform
