// The bootstrap handshake and the download of loader and monitor.
#include "SimHost.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using namespace simtest;
using sim::SimTarget;

namespace {

// Drives the launch from the bootstrap to a running monitor and checks each stage's answer, the
// target's state and where the bytes land. The order is fixed: init byte, loader, monitor, then
// command frames. The parameterised test sends generated data in which each byte is 3 above the
// one before, modulo 256, so that a lost or swapped byte shows. The remaining tests cover a wrong
// first byte, a repeated init byte, a reset, and a start with the monitor already in place.
QByteArray pattern(int length, int seed) {
    QByteArray bytes(length, 0);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(seed + 3 * i);
    return bytes;
}

struct LaunchCase {
    const char *name;
    bool kline;
    bool loaderAck;
    int chunk;  // 0: each part in one piece
};

class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, HandshakeLoaderMonitorThenCommands) {
    const LaunchCase c = GetParam();
    sim::SimOptions o;
    o.kline = c.kline;
    o.loaderAck = c.loaderAck;
    o.identification = 0xC5;
    o.loaderLength = 32;
    o.monitorLength = 300;
    o.monitorAddress = 0x00E000;
    SimTarget target(o);
    SimHost host(target);
    const auto send = [&](const QByteArray &bytes) {
        // A chunk of 0 sends the part whole. With 5, the 32 loader bytes go out as six full pieces
        // and a last one of 2.
        const int chunk = c.chunk ? c.chunk : int(bytes.size());
        for (int i = 0; i < bytes.size(); i += chunk)
            host.send(bytes.mid(i, chunk));
    };
    const auto echo = [&](const QByteArray &bytes) { return c.kline ? bytes : QByteArray(); };
    const QByteArray loader = pattern(32, 7), monitor = pattern(300, 1);

    send(hex("00"));
    EXPECT_EQ(host.take(echo(hex("00")).size() + 1), echo(hex("00")) + hex("C5"));
    send(loader);
    // Without the acknowledge the loader stage ends in silence, yet the target must already have
    // moved on to the monitor.
    const QByteArray loaderAnswer = echo(loader) + (c.loaderAck ? hex("01") : QByteArray());
    EXPECT_EQ(host.take(loaderAnswer.size()), loaderAnswer);
    EXPECT_EQ(target.state(), SimTarget::State::LoadingMonitor);
    send(monitor);
    EXPECT_EQ(host.take(echo(monitor).size() + 1), echo(monitor) + hex("03"));
    EXPECT_TRUE(host.quietFor(30));

    EXPECT_EQ(target.state(), SimTarget::State::Monitor);
    EXPECT_EQ(target.loaderReceived(), loader);
    EXPECT_EQ(target.read(o.loaderAddress, 32), loader);
    EXPECT_EQ(target.read(0xE000, 300), monitor);
    EXPECT_EQ(target.monitorStart(), 0xE000u);
    EXPECT_EQ(target.monitorEnd(), 0xE000u + 299);
    send(hex("93"));
    EXPECT_EQ(host.take(echo(hex("93")).size() + 2), echo(hex("93")) + hex("AAEA"));
    EXPECT_TRUE(target.protocolErrors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Variants, Launch,
                         ::testing::Values(LaunchCase{"RS232", false, true, 0},
                                           LaunchCase{"RS232 without loader acknowledge", false, false, 0},
                                           LaunchCase{"K-line", true, true, 0},
                                           LaunchCase{"RS232 byte by byte", false, true, 1},
                                           LaunchCase{"K-line without loader acknowledge in pieces of 5", true,
                                                      false, 5}),
                         testing_support::CaseName());

TEST(Bootstrap, OnlyTheInitByteIsAnswered) {
    SimTarget target;
    SimHost host(target);
    QSignalSpy errors(&target, &SimTarget::protocolError);
    // A byte other than the init byte is reported and dropped, so the 00 after it still starts the
    // handshake.
    host.send(hex("93"));
    EXPECT_TRUE(host.quietFor(30));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(host.exchange(hex("00"), 1), hex("55"));
}

// The first 00 draws 55. The second counts towards the loader's 4 bytes, so 00 A1 A2 A3 completes
// it and draws 01; B1 B2 fill the monitor's 2 bytes and draw 03.
TEST(Bootstrap, RepeatedInitByteBecomesTheFirstLoaderByte) {
    sim::SimOptions o;
    o.loaderLength = 4;
    o.monitorLength = 2;
    SimTarget target(o);
    SimHost host(target);
    // A PC that sent the init byte again before the answer came.
    EXPECT_EQ(host.exchange(hex("00 00 A1 A2 A3 B1 B2"), 3), hex("55 01 03"));
    EXPECT_EQ(target.loaderReceived(), hex("00A1A2A3"));
}

TEST(Bootstrap, ResetBringsTheBootstrapLoaderBackAndKeepsMemory) {
    SimTarget target(running());
    // Written before the reset and read after the new handshake, so it shows that neither clears
    // memory.
    target.setWord(0x3000, 0xBEEF);
    SimHost host(target);
    target.resetBoard();
    EXPECT_EQ(target.state(), SimTarget::State::Bootstrap);
    EXPECT_EQ(host.exchange(hex("00"), 1), hex("55"));
    EXPECT_EQ(target.word(0x3000), 0xBEEF);
}

TEST(Bootstrap, RunningMonitorStartsWithItsCodeInPlace) {
    sim::SimOptions o = running();
    o.monitorAddress = 0x00F200;
    o.monitorImage = hex("0102030405");
    SimTarget target(o);
    EXPECT_EQ(target.read(0xF200, 5), o.monitorImage);
    // The address of the last byte: 0xF200 + 5 - 1.
    EXPECT_EQ(target.monitorEnd(), 0xF204u);
}

}  // namespace
