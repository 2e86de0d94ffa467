#pragma once
// The connection check: every 10 ms, while the target is connected and
// ready, the link idle and the check switched on, the monitor's test command
// asks whether the target still answers. A target that does not is reported
// lost once and the state goes back to not connected; the port stays open.
#include <QObject>
#include <QTimer>

class ConnectionCheck final : public QObject {
    Q_OBJECT
public:
    static ConnectionCheck &instance();
    static constexpr int IntervalMs = 10;

    // Starts the timer; it runs to the end of the program.
    void Start();
    // One tick: tests when the link allows it, reports a lost target.
    void Tick();
    // True when a tick would test now: connected and ready, the check on,
    // nothing holding the link and no operation or wait in progress.
    static bool WouldTest();

    QTimer XCheckConnectionTimer;

private:
    ConnectionCheck();
};
