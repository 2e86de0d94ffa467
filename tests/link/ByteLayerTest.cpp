// The byte layer over the in-memory pipe: time limits, K-line echo, locks,
// modem lines and the receive event's effect on a pending wait.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "tests/link/ScriptedPeer.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace testing_support;
using MPreferences::ConnectTimeout;
using MPreferences::Timeout;

// Adds nothing to LinkTest; the port, pipe, peer and dialog recorder used below come from there.
class ByteLayer : public LinkTest {};

// The byte is sent from a timer at two thirds of the limit, so it can arrive only if SSReceive
// keeps the event loop running while it waits. The second call gets nothing and must use up the
// whole limit before it returns -1.
TEST_F(ByteLayer, ReceiveTakesALateByteAndTimesOutOnSilence) {
    // A threshold of 0 switches the receive event off. Otherwise its handler would take the byte
    // for the terminal before SSReceive could read it.
    port().XSerialInterface.setRThreshold(0);
    QTimer::singleShot(Timeout * 2 / 3, [this] { peer_->send(Hex("5a")); });
    EXPECT_EQ(port().SSReceive(Timeout), 0x5A);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port().SSReceive(Timeout), -1);
    // elapsed() counts whole milliseconds, so one is allowed for rounding.
    EXPECT_GE(t.elapsed(), Timeout - 1);
}

// A block is taken whole or not at all: with 10 of 16 bytes there the call returns -1, the
// caller's buffer keeps its text and the 10 bytes stay queued.
TEST_F(ByteLayer, ReceiveNReadsExactlyItsLengthOrLeavesAPartialBlock) {
    port().XSerialInterface.setRThreshold(0);
    QByteArray buffer("untouched");
    peer_->send(QByteArray(10, 'x'));
    EXPECT_EQ(port().SSReceiveN(buffer, 16, Timeout), -1);
    EXPECT_EQ(buffer, "untouched");
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 10);
    // A failed block read must also leave the read length at 1, the value that initialize() sets.
    EXPECT_EQ(port().XSerialInterface.InputLen(), 1);

    // Empties the input; the ten left over would otherwise be the start of the next block.
    port().XSerialInterface.setInBufferCount(0);
    QByteArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty += char(i);
    peer_->send(twenty);
    // 0 means success. Of the 20 bytes the first 16 are taken and 4 stay for the next read.
    EXPECT_EQ(port().SSReceiveN(buffer, 16, Timeout), 0);
    EXPECT_EQ(buffer, twenty.left(16));
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 4);
}

TEST_F(ByteLayer, KLineBlockEchoInPiecesIsAwaitedWholeAndReplacesTheBuffer) {
    MPreferences::KLine = 1;
    port().XSerialInterface.setRThreshold(0);
    // The interface echoes 100 bytes in ten pieces, each gap shorter than the
    // limit but all together far longer: an inactivity limit waits for all.
    QByteArray echo(100, 'e');
    // The pieces leave at Timeout / 2, 2 * Timeout / 2 and so on, the last at 5 * Timeout. The
    // lambdas refer to the local echo, which holds because SSSendN does not return before the last
    // piece is in.
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &) {
        for (int i = 0; i < 10; ++i)
            QTimer::singleShot((i + 1) * Timeout / 2, peer_.get(), [&, i] { peer_->send(echo.mid(i * 10, 10)); });
    });
    // Filled with another letter than the echo, so the comparison shows that the buffer was
    // overwritten with what came back.
    QByteArray buffer(100, 's');
    port().SSSendN(buffer, 100);
    EXPECT_EQ(buffer, echo);
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);
}

// A missing echo is no error for a single byte: the byte has gone out, the wait ends with the
// limit, and neither a box nor a terminal line appears.
TEST_F(ByteLayer, KLineSingleSendWithoutEchoReturnsSilentlyAfterTheLimit) {
    MPreferences::KLine = 1;
    QElapsedTimer t;
    t.start();
    port().SSSend(0x31);
    EXPECT_GE(t.elapsed(), Timeout - 1);
    EXPECT_EQ(peer_->received, Hex("31"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(Terminal().isEmpty());
}

TEST_F(ByteLayer, OnlyKLineOneMakesSingleSendsWaitForTheirEcho) {
    // A hand-edited 2 is not 1 for single bytes, and not 0 for blocks.
    MPreferences::KLine = 2;
    port().XSerialInterface.setRThreshold(0);
    peer_->echo = true;
    port().SSSend(0x41);
    // The echo is still in the input, which shows that SSSend did not read it. It is then dropped
    // so that the block send starts with an empty input.
    ASSERT_TRUE(WaitUntil([&] { return port().XSerialInterface.InBufferCount() == 1; }));
    port().XSerialInterface.setInBufferCount(0);
    QByteArray block = Hex("010203");
    port().SSSendN(block, 3);
    EXPECT_EQ(block, Hex("010203"));
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);   // the echo was consumed
}

// LockFlags has bit 2 for the foreground and bit 1 for the background. With bit 2 set, alone or as
// 3, SSReceive2 gives -1 and leaves the byte to the foreground; with 1 it reads normally.
TEST_F(ByteLayer, BackgroundReceiveYieldsToAForegroundExchange) {
    port().XSerialInterface.setRThreshold(0);
    for (int16_t flags : {2, 3}) {
        port().LockFlags = flags;
        peer_->send(Hex("aa"));
        EXPECT_EQ(port().SSReceive2(ConnectTimeout), -1) << flags;
        EXPECT_EQ(port().XSerialInterface.InBufferCount(), 1) << flags;
        port().XSerialInterface.setInBufferCount(0);
    }
    port().LockFlags = 1;
    peer_->send(Hex("aa"));
    EXPECT_EQ(port().SSReceive2(ConnectTimeout), 0xAA);
}

// Cmd_P sets bit 2. If it finds bit 1 alone, it also sets TestAborted and removes two bytes, the
// pending answer of the test, so 3 waiting bytes become 1. From 0 or 2 the input is untouched.
TEST_F(ByteLayer, ForegroundLockConsumesTheSuspendedTestsAnswersOnly) {
    port().XSerialInterface.setRThreshold(0);
    struct Case { int16_t before, after, aborted; int left; };
    for (const Case &c : {Case{0, 2, 0, 3}, Case{2, 2, 0, 3}, Case{1, 3, 1, 1}}) {
        port().LockFlags = c.before;
        port().TestAborted = 0;
        port().XSerialInterface.setInBufferCount(0);
        peer_->send(Hex("aaea55"));
        // All three bytes must have arrived, or the count after Cmd_P would depend on timing.
        ASSERT_TRUE(WaitUntil([&] { return port().XSerialInterface.InBufferCount() == 3; }));
        port().Cmd_P();
        EXPECT_EQ(port().LockFlags, c.after) << c.before;
        EXPECT_EQ(port().TestAborted, c.aborted) << c.before;
        EXPECT_EQ(port().XSerialInterface.InBufferCount(), c.left) << c.before;
    }
}

// Cmd_V clears bit 2 (3 becomes 1) and Cmd_V2 clears bit 1 (3 becomes 2); releasing a bit that is
// not set changes nothing. Cmd_P2 at the end sets bit 1 beside a held bit 2.
TEST_F(ByteLayer, ReleasesClearOnlyTheirOwnBit) {
    struct Case { int16_t before; void (FComPort::*release)(); int16_t after; };
    for (const Case &c : {Case{3, &FComPort::Cmd_V, 1}, Case{3, &FComPort::Cmd_V2, 2}, Case{2, &FComPort::Cmd_V2, 2},
                          Case{1, &FComPort::Cmd_V, 1}, Case{0, &FComPort::Cmd_V, 0}}) {
        port().LockFlags = c.before;
        (port().*c.release)();
        EXPECT_EQ(port().LockFlags, c.after) << c.before;
    }
    port().LockFlags = 2;
    port().Cmd_P2();
    EXPECT_EQ(port().LockFlags, 3);
}

TEST_F(ByteLayer, SetPortDrivesRtsAndDtrAndIgnoresOtherNumbers) {
    port().setPort(0, 1);
    EXPECT_TRUE(pipe_->rts());
    port().setPort(1, 1);
    EXPECT_TRUE(pipe_->dtr());
    port().setPort(0, 5);   // only 1 means on
    EXPECT_FALSE(pipe_->rts());
    // DTR is on here, so a wrong number that fell through to it with 0 would switch it off.
    port().setPort(2, 0);
    port().setPort(-1, 0);
    EXPECT_TRUE(pipe_->dtr());
    port().setPort(1, 0);
    EXPECT_FALSE(pipe_->dtr());
}

TEST_F(ByteLayer, ReceiveEventEndsAPendingWaitAndItsHandlerTakesTheBytes) {
    // Receive event left on: the handler shows what arrives in the terminal.
    QTimer::singleShot(Timeout / 4, [this] { peer_->send(Hex("48")); });
    QElapsedTimer t;
    t.start();
    // The limit is ten times the usual one, so a return below it can come only from the event. The
    // result is -1 although a byte came, because the handler has already written it to the
    // terminal.
    EXPECT_EQ(port().SSReceive(10 * Timeout), -1);
    EXPECT_LT(t.elapsed(), 10 * Timeout);
    EXPECT_EQ(Terminal(), "H");
}

TEST_F(ByteLayer, SendingOnAClosedPortShowsTheBoxOncePerCall) {
    port().XSerialInterface.setPortOpen(false);
    QByteArray block = Hex("0102");
    port().SSSend(1);
    port().SSSend(2);
    port().SSSendN(block, 2);
    // Three calls give three boxes; the two-byte block counts once, not per byte.
    EXPECT_EQ(dialogs.shown, QStringList(3, FComPort::PortMessage()));
    EXPECT_TRUE(peer_->received.isEmpty());
}

// The length given is an upper bound: 5 with a buffer of 2 bytes sends 2 and reads nothing beyond
// the buffer.
TEST_F(ByteLayer, ABlockSendLongerThanTheBufferSendsOnlyTheBuffer) {
    QByteArray block = Hex("0102");
    port().SSSendN(block, 5);
    EXPECT_EQ(peer_->received, Hex("0102"));
}

TEST_F(ByteLayer, ADeviceLostWhileOpenIsClosedNamedAndReopenedOnceBack) {
    MRunState::SetTargetState(MRunState::Connected);
    // Drops the calls recorded so far, so that RefreshStatus below stems from the loss.
    view.calls.clear();
    TerminalLog::instance().ClearTerminal();
    emit pipe_->failed({platform::SerialError::Io, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("the device is gone")});
    EXPECT_FALSE(port().XSerialInterface.PortOpen());
    EXPECT_EQ(Terminal(), "*ERROR: Serial port /dev/ttyUSB0 lost: the device is gone - port closed\r\n");
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    port().SSSend(0x93);
    EXPECT_EQ(dialogs.shown, QStringList{FComPort::PortMessage()});

    // A second report of the same loss says nothing more.
    TerminalLog::instance().ClearTerminal();
    emit pipe_->failed({platform::SerialError::Io, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("again")});
    EXPECT_EQ(Terminal(), "");

    // Opening again uses the port number of the preferences, hence ttyS0 here, while the loss
    // named the device given in the error.
    ASSERT_TRUE(port().OpenPort());
    EXPECT_TRUE(Terminal().startsWith("*Serial port /dev/ttyS0 opened (port 1, ")) << Terminal().toStdString();
    port().SSSend(0x93);
    EXPECT_EQ(peer_->received, Hex("93"));
}
