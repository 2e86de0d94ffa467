// One suite for the serial control over each back end: the in-memory pipe
// and QSerialPort on a pseudo-terminal opened here. Whatever the back end,
// the control must behave the same towards the byte layer.
#include "platform/SerialPipe.h"
#include "platform/XSerialInterface.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QtGlobal>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Tests the condition before each wait and hands the event loop only the time that remains, so
// after 1900 of 2000 ms it waits 100 at most. The last call of done lets a condition count that
// came true during the final wait.
template <class F>
bool WaitUntil(F done, int maxMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < maxMs)
        platform::WaitForEvents(int(maxMs - t.elapsed()));
    return done();
}

// The peer end of each back end.
class PipeRig {
public:
    // The control takes ownership of the pipe; the rig keeps a plain pointer to play the peer,
    // which is valid only while the control holds this back end.
    std::unique_ptr<platform::SerialBackend> backend() {
        auto pipe = std::make_unique<platform::SerialPipe>();
        pipe_ = pipe.get();
        // With context_ as receiver the connection ends with the rig, so the lambda cannot run on
        // a rig that is gone.
        QObject::connect(pipe_, &platform::SerialPipe::written, &context_, [this](const QByteArray &b) { got += b; });
        return pipe;
    }
    bool ready() const { return true; }
    void send(const QByteArray &bytes) { pipe_->deliver(bytes); }
    int peerBaud() const { return pipe_->settings().baud; }
    QByteArray got;

private:
    platform::SerialPipe *pipe_ = nullptr;
    QObject context_;
};

#ifdef Q_OS_UNIX
// Holds the master side of a pseudo-terminal as the peer, while the control opens the slave side
// through QSerialPort.
class PtyRig {
public:
    PtyRig() {
        // Non-blocking, because the reading loop below runs until read has nothing more to give
        // and would otherwise hang the event loop there.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        // Has to be set before the control opens port 1. It is, since the rig is a member of the
        // fixture and is built before SetUp runs.
        qputenv("TAMRIK_COM1", ::ptsname(master_));
        notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(master_, buf, sizeof buf)) > 0)
                got.append(buf, n);
        });
    }
    ~PtyRig() {
        // The notifier watches the descriptor, so it goes before the descriptor is closed.
        notifier_.reset();
        if (master_ >= 0)
            ::close(master_);
        qunsetenv("TAMRIK_COM1");
    }
    std::unique_ptr<platform::SerialBackend> backend() { return platform::makeQSerialPortBackend(); }
    bool ready() const { return master_ >= 0; }
    void send(const QByteArray &bytes) { (void)::write(master_, bytes.constData(), size_t(bytes.size())); }
    // Asks the terminal itself for its speed, not the control, so the test sees what reached the
    // device. 0 means the query failed and -1 a rate not listed here; neither equals a rate the
    // tests expect.
    int peerBaud() const {
        termios t{};
        if (::tcgetattr(master_, &t) != 0)
            return 0;
        switch (::cfgetospeed(&t)) {
        case B9600: return 9600;
        case B19200: return 19200;
        case B115200: return 115200;
        default: return -1;
        }
    }
    QByteArray got;

private:
    int master_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

#endif

template <class Rig>
class SerialControlConformance : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // An ASSERT, since a rig without its terminal has nothing for the control to open.
        ASSERT_TRUE(rig.ready());
        control.setBackend(rig.backend());
        control.setCommPort(1);
        ASSERT_TRUE(control.setSettings(" 9600,n, 8, 1"));
        ASSERT_TRUE(control.setPortOpen(true)) << control.LastError().text.toStdString();
    }
    // Declared before the control so that it is destroyed after it: the port is closed while the
    // peer end still exists.
    Rig rig;
    platform::XSerialInterface control;
};

#ifdef Q_OS_UNIX
using Rigs = ::testing::Types<PipeRig, PtyRig>;
#else
using Rigs = ::testing::Types<PipeRig>;
#endif
// Runs every test below once for each rig, so a new back end only needs a rig with the same
// members.
TYPED_TEST_SUITE(SerialControlConformance, Rigs);

TYPED_TEST(SerialControlConformance, OutputReachesThePeerWhole) {
    // 1027 bytes run through all 256 values four times and three more, including control
    // characters such as 0x0D, 0x11 and 0x13 that a terminal line may alter when it is not in raw
    // mode.
    QByteArray block(1024 + 3, 0);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i);
    ASSERT_TRUE(this->control.Output(block));
    // Covers the sending side only; the peer collects its bytes in the event loop, so the wait
    // below is still needed.
    this->control.WaitSent();
    EXPECT_EQ(this->control.OutBufferCount(), 0);
    EXPECT_TRUE(WaitUntil([&] { return this->rig.got.size() >= block.size(); }));
    EXPECT_EQ(this->rig.got, block);
}

TYPED_TEST(SerialControlConformance, InputHonoursTheInputLengthAndDiscarding) {
    this->rig.send("\x01\x02\x03\x04\x05");
    // Bytes may come in pieces, so all five must be there before the lengths are checked.
    ASSERT_TRUE(WaitUntil([&] { return this->control.InBufferCount() == 5; }));
    this->control.setInputLen(2);
    EXPECT_EQ(this->control.Input(), "\x01\x02");
    // Length 0 means everything that waits, here the three bytes left after the read of two.
    this->control.setInputLen(0);
    EXPECT_EQ(this->control.Input(), "\x03\x04\x05");
    this->rig.send("\x06\x07");
    ASSERT_TRUE(WaitUntil([&] { return this->control.InBufferCount() == 2; }));
    this->control.setInBufferCount(0);
    EXPECT_EQ(this->control.InBufferCount(), 0);
}

TYPED_TEST(SerialControlConformance, TheReceiveEventFollowsTheThreshold) {
    QSignalSpy events(&this->control, &platform::XSerialInterface::OnComm);
    this->control.setRThreshold(0);
    this->rig.send("a");
    ASSERT_TRUE(WaitUntil([&] { return this->control.InBufferCount() == 1; }));
    EXPECT_EQ(events.count(), 0);
    // Switched on again, the byte that waits has its event without a new one.
    this->control.setRThreshold(1);
    EXPECT_TRUE(WaitUntil([&] { return events.count() > 0; }));
    EXPECT_EQ(this->control.Input(), "a");   // input length 0: all that waits
    this->control.setRThreshold(0);
    this->control.setRThreshold(1);           // nothing waits: no event
    this->rig.send("b");
    EXPECT_TRUE(WaitUntil([&] { return events.count() > 1; }));
    EXPECT_EQ(this->control.Input(), "b");
    // One event for a and one for b; switching the threshold back to 1 on an empty buffer added
    // none.
    EXPECT_EQ(events.count(), 2);
}

TYPED_TEST(SerialControlConformance, LineSettingsReachTheDeviceWhileOpen) {
    EXPECT_EQ(this->rig.peerBaud(), 9600);
    ASSERT_TRUE(this->control.setSettings(" 19200,n, 8, 1"));
    EXPECT_EQ(this->rig.peerBaud(), 19200);
    // A string that cannot be parsed is refused as a whole, and the last good one stays in force,
    // kept exactly as given with its leading blank.
    EXPECT_FALSE(this->control.setSettings("fast"));
    EXPECT_EQ(this->control.Settings(), " 19200,n, 8, 1");
}

// Closing does not discard the back end or the settings: the same control opens again and sends
// without being set up anew.
TYPED_TEST(SerialControlConformance, AClosedPortRefusesOutput) {
    this->control.setPortOpen(false);
    EXPECT_FALSE(this->control.Output("x"));
    EXPECT_EQ(this->control.LastError().kind, platform::SerialError::NotOpen);
    EXPECT_TRUE(this->control.setPortOpen(true));
    EXPECT_TRUE(this->control.Output("y"));
}

} // namespace
