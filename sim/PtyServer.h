#pragma once
// Serves a SimTarget over a pseudo-terminal, so that the program can open its
// slave side as if it were a serial port.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace sim {

class SimTarget;

class PtyServer : public QObject {
    Q_OBJECT
public:
    explicit PtyServer(SimTarget &target, QObject *parent = nullptr);
    ~PtyServer() override;

    bool open();                       // false with errorString() set
    QString slavePath() const { return slavePath_; }
    QString errorString() const { return error_; }

signals:
    void received(const QByteArray &bytes);  // what the program sent, before the target sees it

private:
    void readMaster();
    void writeMaster(const QByteArray &bytes);
    void writePending();

    SimTarget &target_;
    int master_ = -1;
    int slave_ = -1;  // held open, so the master sees no hang-up between clients
    QString slavePath_;
    QString error_;
    QByteArray unsent_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};

}  // namespace sim
