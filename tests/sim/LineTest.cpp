// The line itself: pacing at the baud rate, bytes injected by the target,
// and the trace of the frames the monitor served.
#include "SimHost.h"
#include "tests/support/CaseName.h"

#include <QElapsedTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace simtest;
using sim::SimTarget;

namespace {

QByteArray counting(int length) {
    QByteArray bytes(length, 0);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i);
    return bytes;
}

struct PaceCase {
    const char *name;
    int baud;
    bool kline;
    int turnaroundUs;
    bool severalPieces;  // the answer arrives over time, not at once
};

const PaceCase kPaces[] = {
    {"unpaced", 0, false, 0, false},
    {"paced", 115200, false, 0, true},
    {"paced K-line", 115200, true, 0, true},
    {"paced slow line with turnaround", 9600, false, 2000, true},
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

// A block write then its read-back: every byte in order, the echo included.
TEST_P(Pacing, BytesInOrderAndOverTime) {
    const PaceCase &c = GetParam();
    sim::SimOptions o = running();
    o.pacedBaud = c.baud;
    o.kline = c.kline;
    o.turnaroundUs = c.turnaroundUs;
    SimTarget target(o);
    SimHost host(target);
    const auto echo = [&](const QByteArray &b) { return c.kline ? b : QByteArray(); };
    const QByteArray data = counting(120);
    const QByteArray write = hex("84 00 30 00 78 00") + data;
    host.send(write);
    EXPECT_EQ(target.frames().isEmpty(), c.severalPieces) << c.name << ": the PC's bytes are still on the wire";
    const QByteArray written = echo(write.left(1)) + hex("AA") + echo(write.mid(1)) + hex("EA");
    EXPECT_EQ(host.take(int(written.size())), written) << c.name;
    const int chunksBefore = host.chunks();
    const QByteArray read = hex("85 00 30 00 78 00");
    host.send(read);
    const QByteArray answer = echo(read.left(1)) + hex("AA") + echo(read.mid(1)) + data + hex("EA");
    EXPECT_EQ(host.take(int(answer.size())), answer) << c.name;
    EXPECT_EQ(host.chunks() - chunksBefore > 2, c.severalPieces) << c.name;
    EXPECT_EQ(target.read(0x3000, 120), data) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Pacing, ::testing::ValuesIn(kPaces), testing_support::CaseName());

TEST(Pacing, TurnaroundKeepsTheAnswerApartFromTheEcho) {
    sim::SimOptions o = running();
    o.kline = true;
    o.turnaroundUs = 20000;
    SimTarget target(o);
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("93"), 3), hex("93 AAEA"));
    EXPECT_EQ(host.chunks(), 2);
}

// A board that wakes late (a loaded machine) does not make the line idle: the
// reply to its late answer is timed from when that answer was due. At 300
// baud the reply and its two answer bytes take 100 ms of line time, long
// used up by the time the late answer leaves.
TEST(Pacing, AReplyToALateAnswerIsTimedFromWhenTheAnswerWasDue) {
    sim::SimOptions o = running();
    o.pacedBaud = 300;
    SimTarget target(o);
    SimHost host(target);
    host.send(hex("93"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the board's wake-up comes late
    EXPECT_EQ(host.take(2), hex("AAEA"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
    EXPECT_LT(clock.elapsed(), 100) << "the reply waited for line time the late answer had used already";
}

TEST(Inject, UnsolicitedBytesQueueBehindTheAnswerAndLeaveTheMonitorInStep) {
    SimTarget target(running());
    SimHost host(target);
    host.send(hex("93"));
    target.inject("Hello\r\n");
    EXPECT_EQ(host.take(9), hex("AAEA") + QByteArray("Hello\r\n"));
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
    EXPECT_EQ(target.frames().size(), 2) << "injected bytes are no frame";
}

TEST(Inject, PacedTextArrivesWhole) {
    sim::SimOptions o = running();
    o.pacedBaud = 115200;
    SimTarget target(o);
    SimHost host(target);
    const QByteArray text(200, 'x');
    target.inject(text);
    EXPECT_EQ(host.take(200), text);
    EXPECT_GT(host.chunks(), 1);
}

TEST(FrameTrace, EachFrameWithCommandAddressLengthAndResult) {
    sim::SimOptions o = running();
    o.wrongAck = 2;  // the first frame's ACK2
    SimTarget target(o);
    SimHost host(target);
    host.send(hex("93"));
    host.send(hex("84 00 30 00 02 00 11 22"));
    host.send(hex("85 10 20 01 03 00"));
    host.send(hex("82 00 FE 00 34 12"));
    host.send(hex("CD 7E F0 00"));
    host.send(hex("33"));
    host.send(hex("77"));
    host.send(hex("00"));
    host.send(hex("9F 00 30 00") + QByteArray(16, 0));
    EXPECT_EQ(host.take(38).size(), 38);
    const struct {
        quint8 command;
        quint32 address;
        int length, result;
    } expected[] = {
        {0x93, 0, 0, 0x15},         {0x84, 0x3000, 2, 0xEA}, {0x85, 0x012010, 3, 0xEA}, {0x82, 0xFE00, 2, 0xEA},
        {0xCD, 0xF07E, 2, 0xEA},    {0x33, 0, 0, 0xEA},      {0x77, 0, 0, -1},          {0x00, 0, 0, 0x03},
        {0x9F, 0x3000, 0, 0xEA},
    };
    const QList<sim::Frame> frames = target.frames();
    ASSERT_EQ(frames.size(), int(std::size(expected)));
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].command, expected[i].command) << "frame " << i;
        EXPECT_EQ(frames[i].address, expected[i].address) << "frame " << i;
        EXPECT_EQ(frames[i].length, expected[i].length) << "frame " << i;
        EXPECT_EQ(frames[i].result, expected[i].result) << "frame " << i;
    }
    target.clearFrames();
    EXPECT_TRUE(target.frames().isEmpty());
}

}  // namespace
