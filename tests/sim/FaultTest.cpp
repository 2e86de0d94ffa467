// Faults the simulator can play: lost, flipped and late bytes, wrong
// acknowledges, silence, writes that store nothing.
#include "SimHost.h"
#include "tests/support/CaseName.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace simtest;
using sim::SimTarget;

namespace {

// One row of a table that plays faults on a simulated target and compares the raw bytes a host
// gets back. The fault edits the options before the target is built from them; the host then sends
// its bytes, takes the answer and checks that nothing follows. The separate tests after the table
// cover what a row can't express: timing, silence switched on and off while running, and a wrong
// acknowledge during launch.
struct FaultCase {
    const char *name;
    std::function<void(sim::SimOptions &)> fault;
    const char *sent;
    const char *answer;                          // all that comes, then nothing
    // Null skips the memory check. It is set where the answer alone would not show what was
    // stored.
    const char *memoryAt3000 = nullptr;          // two bytes, when it matters
};

// Counters start at 1, and a corrupted byte comes out inverted: AA as 55, EA as 15, 11 as EE.
// Sending 33 asks for the XOR of the last block, taken over the bytes as received: EE ^ 22 = CC
// for the flipped byte, and 11 ^ 22 = 33 for the lying write, although memory still holds CC CC.
const FaultCase kFaults[] = {
    {"drop the second byte sent", [](auto &o) { o.dropToHost = 2; }, "93", "AA"},
    {"corrupt the first byte sent", [](auto &o) { o.corruptToHost = 1; }, "93", "55 EA"},
    {"wrong second acknowledge", [](auto &o) { o.wrongAck = 2; }, "93", "AA 15"},
    {"wrong acknowledge counts only acknowledges", [](auto &o) { o.wrongAck = 3; }, "85 00 30 00 01 00 33",
     "AA CC EA 55 CC EA"},
    {"silent after one byte", [](auto &o) { o.silentAfter = 1; }, "93 93", "AA"},
    {"silent from the start, K-line still echoes",
     [](auto &o) {
         // The 93 that still arrives is the line's echo of the host's own byte, not an answer.
         o.silentAfter = 0;
         o.kline = true;
     },
     "93", "93"},
    {"a missed data byte leaves the write waiting", [](auto &o) { o.dropFromHost = 7; },
     "84 00 30 00 02 00 11 22", "AA"},
    {"a flipped data byte is stored and checksummed as received", [](auto &o) { o.corruptFromHost = 7; },
     "84 00 30 00 02 00 11 22 33", "AA EA AA CC EA", "EE 22"},
    {"a lying write acknowledges and stores nothing", [](auto &o) { o.lyingWrites = true; },
     "84 00 30 00 02 00 11 22 33", "AA EA AA 33 EA", "CC CC"},
    {"wrong second checksum", [](auto &o) { o.wrongChecksum = 2; }, "85 00 30 00 01 00 33 33",
     "AA CC EA AA CC EA AA 33 EA"},
    {"K-line: one echo missing",
     [](auto &o) {
         o.kline = true;
         // The AA answering the command byte comes between the first and second echo, so the lost
         // echo is the 00 right after AA.
         o.dropEcho = 2;
     },
     "85 00 30 00 01 00", "85 AA 30 00 01 00 CC EA"},
    {"K-line: a short echo, two missing",
     [](auto &o) {
         o.kline = true;
         o.dropEcho = 4;
         // Echoes 4 and 5, the bytes 00 and 01, are lost; the sixth arrives again.
         o.dropEchoCount = 2;
     },
     "85 00 30 00 01 00", "85 AA 00 30 00 CC EA"},
    {"K-line: a wrong echo, the target reads what was sent",
     [](auto &o) {
         o.kline = true;
         o.corruptEcho = 3;
     },
     "85 00 30 00 01 00", "85 AA 00 CF 00 01 00 CC EA"},
    {"K-line: no echo from the second byte on",
     [](auto &o) {
         o.kline = true;
         o.dropEcho = 2;
         // A count of -1 drops all further echoes, so the later 93 shows up just through its
         // answer AA EA.
         o.dropEchoCount = -1;
     },
     "85 00 30 00 01 00 93", "85 AA CC EA AA EA"},
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, PlayOutOnTheLine) {
    const FaultCase &c = GetParam();
    sim::SimOptions o = running();
    // Memory nobody wrote reads as CC, which is the data byte in the read answers above.
    o.fill = 0xCC;
    c.fault(o);
    SimTarget target(o);
    SimHost host(target);
    const QByteArray expected = hex(c.answer);
    host.send(hex(c.sent));
    EXPECT_EQ(host.take(expected.size()), expected) << c.name;
    // take stops at the expected length, so surplus bytes would go unnoticed without this wait.
    EXPECT_TRUE(host.quietFor(50)) << c.name;
    if (c.memoryAt3000) {
        EXPECT_EQ(target.read(0x3000, 2), hex(c.memoryAt3000)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(kFaults), testing_support::CaseName());

TEST(SlowAnswers, AnswerIsLateButTheEchoIsNot) {
    sim::SimOptions o = running();
    o.kline = true;
    o.answerDelayMs = 150;
    SimTarget target(o);
    SimHost host(target);
    QElapsedTimer clock;
    clock.start();
    host.send(hex("93"));
    EXPECT_EQ(host.take(1), hex("93"));
    const qint64 echoAt = clock.elapsed();
    EXPECT_EQ(host.take(2), hex("AAEA"));
    // The bound sits 5 ms under the delay to allow for timer granularity.
    EXPECT_GE(clock.elapsed(), 145);
    EXPECT_LT(echoAt, clock.elapsed());
    EXPECT_EQ(host.chunks(), 2) << "the echo came alone";
}

TEST(SlowAnswers, ByteGapSendsTheBytesOneByOne) {
    sim::SimOptions o = running();
    o.byteGapMs = 25;
    SimTarget target(o);
    SimHost host(target);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(host.exchange(hex("85 00 30 00 04 00"), 6).size(), 6);
    // Six bytes, AA, four of data and EA, have five gaps between them: 125 ms less 5 ms of slack.
    EXPECT_GE(clock.elapsed(), 5 * 25 - 5);
    EXPECT_EQ(host.chunks(), 6);
}

TEST(Silence, BoardThatStopsAndComesBack) {
    SimTarget target(running());
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
    target.setSilent(true);
    host.send(hex("93"));
    EXPECT_TRUE(host.quietFor(50));
    target.setSilent(false);
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
}

TEST(LaunchFaults, WrongMonitorAcknowledge) {
    sim::SimOptions o;
    o.loaderLength = 2;
    o.monitorLength = 2;
    // The opening 55 is not counted as an acknowledge. The monitor's comes out as FC, the inverse
    // of 03.
    o.wrongAck = 2;  // the loader's is the first
    SimTarget target(o);
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("00 01 02 03 04"), 3), hex("55 01 FC"));
}

}  // namespace
