#pragma once
// The PC end of an in-process simulator: sends bytes, collects what the
// target answers, waits in the event loop for it.
#include "sim/SimTarget.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <ostream>

// Byte strings show as hex in test failures.
inline void PrintTo(const QByteArray &bytes, std::ostream *os) { *os << bytes.toHex(' ').toStdString(); }

namespace simtest {

inline QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

class SimHost {
public:
    explicit SimHost(sim::SimTarget &target) : target_(target), spy_(&target, &sim::SimTarget::toHost) {
        QObject::connect(&target, &sim::SimTarget::toHost, &context_,
                         [this](const QByteArray &bytes) { received_ += bytes; ++chunks_; });
    }

    void send(const QByteArray &bytes) { target_.fromHost(bytes); }
    void sendBytewise(const QByteArray &bytes) {
        for (char c : bytes)
            target_.fromHost(QByteArray(1, c));
    }

    // The next n bytes, or fewer when the time limit passes first.
    QByteArray take(int n, int timeoutMs = 3000) {
        QDeadlineTimer deadline(timeoutMs);
        while (received_.size() < n && !deadline.hasExpired())
            spy_.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        const QByteArray bytes = received_.left(n);
        received_.remove(0, bytes.size());
        return bytes;
    }

    // Sends and takes the expected number of answer bytes.
    QByteArray exchange(const QByteArray &bytes, int answerLength) {
        send(bytes);
        return take(answerLength);
    }

    // True when nothing more arrives within the time.
    bool quietFor(int ms) {
        if (!received_.isEmpty())
            return false;
        spy_.wait(ms);
        return received_.isEmpty();
    }

    int chunks() const { return chunks_; }

private:
    sim::SimTarget &target_;
    QSignalSpy spy_;
    QObject context_;
    QByteArray received_;
    int chunks_ = 0;
};

inline sim::SimOptions running() {
    sim::SimOptions o;
    o.monitorRunning = true;
    return o;
}

}  // namespace simtest
