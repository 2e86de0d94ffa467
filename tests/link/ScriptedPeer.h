#pragma once
// A tiny scripted peer on the serial pipe: it records every byte the program
// sends, echoes them when it plays a K-line interface, and answers fixed
// bytes once a given number of bytes has come in. Frame tests state the
// exact bytes on the wire in both directions.
#include "link/FComPort.h"
#include "platform/SerialPipe.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <vector>

namespace testing_support {

class ScriptedPeer : public QObject {
public:
    explicit ScriptedPeer(platform::SerialPipe *pipe) : pipe_(pipe) {
        connect(pipe_, &platform::SerialPipe::written, this, &ScriptedPeer::onWritten);
    }
    // After the `afterBytes`-th byte from the program, answer `reply`.
    void answer(int afterBytes, const QByteArray &reply) { steps_.push_back({afterBytes, reply}); }
    // Bytes from the target now (as if it spoke on its own).
    void send(const QByteArray &bytes) { pipe_->deliver(bytes); }
    bool echo = false;
    QByteArray received;

private:
    void onWritten(const QByteArray &bytes) {
        for (char c : bytes) {
            received += c;
            if (echo)
                pipe_->deliver(QByteArray(1, c));
            for (const auto &s : steps_)
                if (s.first == received.size())
                    pipe_->deliver(s.second);
        }
    }
    platform::SerialPipe *pipe_;
    std::vector<std::pair<int, QByteArray>> steps_;
};

// Every link test: the form's port on a fresh pipe, open, idle, with short
// time limits so that failure paths do not take seconds.
class LinkTest : public TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        auto pipe = std::make_unique<platform::SerialPipe>();
        pipe_ = pipe.get();
        port().XSerialInterface.setBackend(std::move(pipe));
        peer_ = std::make_unique<ScriptedPeer>(pipe_);
        port().LockFlags = 0;
        port().TestAborted = 0;
        port().Visible = false;
        MPreferences::Timeout = 100;
        MPreferences::ConnectTimeout = 50;
        ASSERT_TRUE(port().XSerialInterface.setPortOpen(true));
        port().XSerialInterface.setInputLen(1);
        port().XSerialInterface.setRThreshold(1);
    }
    void TearDown() override {
        QObject::disconnect(&port(), &FComPort::receiveEvent, nullptr, nullptr);
        peer_.reset();
        port().XSerialInterface.setBackend(nullptr);
        port().XSerialInterface.setRThreshold(0);
        TamrikTest::TearDown();
    }
    static FComPort &port() { return FComPort::instance(); }
    static QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }
    // Waits in the event loop until `done` holds or `maxMs` pass.
    template <class F>
    static bool WaitUntil(F done, int maxMs = 2000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < maxMs)
            platform::WaitForEvents(int(maxMs - t.elapsed()));
        return done();
    }

    platform::SerialPipe *pipe_ = nullptr;
    std::unique_ptr<ScriptedPeer> peer_;
};

} // namespace testing_support
