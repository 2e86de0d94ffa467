// The monitor's command frames over simulated memory, with the monitor
// already running.
#include "SimHost.h"
#include "tests/support/CaseName.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace simtest;
using sim::SimTarget;

namespace {

// Exercises the command protocol on a target whose monitor is already running. The usual frame is
// a command byte answered by AA, then parameters with multi-byte values low byte first, then any
// data and a closing EA. The target keeps its place in the stream between bytes, so several tests
// end with the test command 93 to show that it is still in step. The table holds single frames
// with an optional setup and check, either of which may be null. The later tests cover chunking,
// echo, called routines, jumps, the channel switch and the baud rate.
struct FrameCase {
    const char *name;
    std::function<void(SimTarget &)> setup;
    const char *sent;
    const char *answer;
    std::function<void(const SimTarget &)> check;
};

// Addresses take three bytes and block lengths two: 10 20 01 03 00 means 3 bytes at 0x012010.
// Command 33 after a block returns the XOR of its data, for a write as for a read: 01^02^04 = 07
// and DE^AD^BE = CD.
const FrameCase kFrames[] = {
    {"write block stores the data, checksum is their XOR", nullptr,
     "84 10 20 01 03 00 01 02 04 33", "AA EA AA 07 EA",
     [](const SimTarget &t) {
         EXPECT_EQ(t.read(0x012010, 3), hex("010204"));
         EXPECT_EQ(t.byte(0x012013), 0xCC) << "the byte after the block is untouched";
     }},
    {"read block sends memory, then its checksum",
     [](SimTarget &t) { t.write(0x1234, hex("DEADBE")); }, "85 34 12 00 03 00 33",
     "AA DE AD BE EA AA CD EA", nullptr},
    {"read block crosses a 64 KB page", [](SimTarget &t) { t.write(0x00FFFF, hex("1122")); },
     "85 FF FF 00 02 00", "AA 11 22 EA", nullptr},
    {"write word is little-endian", nullptr, "82 00 FE 00 34 12", "AA EA",
     [](const SimTarget &t) { EXPECT_EQ(t.word(0xFE00), 0x1234); }},
    {"read word sends low then high byte", [](SimTarget &t) { t.setWord(0xF07E, 0x1823); },
     "CD 7E F0 00", "AA 23 18 EA", nullptr},
    {"EINIT", nullptr, "31", "AA EA", [](const SimTarget &t) { EXPECT_EQ(t.einitCount(), 1); }},
    {"test command", nullptr, "93", "AA EA", nullptr},
    {"write word sequence writes each 6-byte entry",
     [](SimTarget &t) { t.write(0xFC80, hex("10FF00003412" "02E00000CDAB")); }, "CE 80 FC 00 02", "AA EA",
     [](const SimTarget &t) {
         // An entry is a 4-byte address and a 2-byte value: 10 FF 00 00 34 12 puts 0x1234 at
         // 0xFF10. The 02 that ends the frame is the number of entries.
         EXPECT_EQ(t.word(0xFF10), 0x1234);
         EXPECT_EQ(t.word(0xE002), 0xABCD);
     }},
    {"set protection with the right password", nullptr, "D1 00 5A 02", "AA EA",
     [](const SimTarget &t) {
         // D1 carries the current password, the new one and the level, here 00, 5A and 02.
         EXPECT_EQ(t.protectionLevel(), 2);
         EXPECT_EQ(t.password(), 0x5A);
     }},
    {"set protection with a wrong password changes nothing", nullptr, "D1 77 5A 02", "AA EA",
     [](const SimTarget &t) {
         // A wrong password is answered AA EA like a right one, so the refusal shows in the
         // target's state and not on the line.
         EXPECT_EQ(t.protectionLevel(), 0);
         EXPECT_EQ(t.password(), 0x00);
     }},
    {"init byte to a running monitor: it runs already", nullptr, "00", "04 03", nullptr},
    {"address bits 16 to 23 are used", [](SimTarget &t) { t.setByte(0xAB0000, 0x42); }, "85 00 00 AB 01 00",
     "AA 42 EA", nullptr},
};

class MonitorFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MonitorFrames, AnswerAndEffect) {
    const FrameCase &c = GetParam();
    sim::SimOptions o = running();
    // Memory that nothing has written reads CC, which makes an overlong write visible.
    o.fill = 0xCC;
    SimTarget target(o);
    if (c.setup)
        c.setup(target);
    SimHost host(target);
    const QByteArray expected = hex(c.answer);
    EXPECT_EQ(host.exchange(hex(c.sent), expected.size()), expected);
    EXPECT_TRUE(host.quietFor(30)) << "no byte beyond the frame";
    if (c.check)
        c.check(target);
    EXPECT_TRUE(target.protocolErrors().isEmpty()) << target.protocolErrors().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, MonitorFrames, ::testing::ValuesIn(kFrames), testing_support::CaseName());

TEST(MonitorInput, AnyChunkingGivesTheSameAnswer) {
    // Five frames back to back, 27 bytes. The word write puts FF EE over 0C 0E at 0x3002, so the
    // last read is right only if the frames before it were served in order. Small pieces separate
    // commands from their parameters and split words in the middle.
    const QByteArray frame = hex("84 00 30 00 04 00 0A 0B 0C 0E 33 85 00 30 00 04 00 82 02 30 00 FF EE CD 02 30 00");
    const QByteArray expected = hex("AA EA AA 03 EA AA 0A 0B 0C 0E EA AA EA AA FF EE EA");
    for (int chunk : {1, 2, 3, 7, int(frame.size())}) {
        SimTarget target(running());
        SimHost host(target);
        for (int i = 0; i < frame.size(); i += chunk)
            host.send(frame.mid(i, chunk));
        EXPECT_EQ(host.take(expected.size()), expected) << "chunk " << chunk;
    }
}

TEST(MonitorInput, AnswersNeverInsideFromHost) {
    SimTarget target(running());
    int emitted = 0;
    QObject::connect(&target, &SimTarget::toHost, [&] { ++emitted; });
    target.fromHost(hex("93"));
    // Answers leave later, not from within the call, so a host attached afterwards still receives
    // both bytes.
    EXPECT_EQ(emitted, 0);
    SimHost host(target);
    EXPECT_EQ(host.take(2), hex("AAEA"));
}

TEST(MonitorInput, UnknownCommandIsReportedAndIgnored) {
    SimTarget target(running());
    SimHost host(target);
    QSignalSpy errors(&target, &SimTarget::protocolError);
    // The monitor waits for no parameters after an unknown command, so the 93 that follows is read
    // as a command again.
    host.send(hex("77"));
    EXPECT_TRUE(host.quietFor(30));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA")) << "still in step";
}

TEST(MonitorInput, ConfiguredCommandBytesAreUsed) {
    sim::SimOptions o = running();
    o.bytes.testComm = 0x55;
    o.bytes.ack1 = 0x11;
    o.bytes.ack2 = 0x22;
    SimTarget target(o);
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("55"), 2), hex("1122"));
}

TEST(KLine, EveryByteIsEchoedBeforeItsAnswer) {
    sim::SimOptions o = running();
    o.kline = true;
    SimTarget target(o);
    target.write(0x4000, hex("5A"));
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("93"), 3), hex("93AAEA"));
    // The command byte's echo, ACK1, then the parameters' echoes and the data.
    host.sendBytewise(hex("85"));
    EXPECT_EQ(host.take(2), hex("85AA"));
    host.send(hex("00400001 00"));
    // The fifth parameter byte completes address 0x004000 and length 1, so the data byte and ACK2
    // come after all five echoes.
    EXPECT_EQ(host.take(7), hex("00 40 00 01 00 5A EA"));
}

TEST(MonitorInput, WriteIntoTheMonitorsOwnCodeIsReported) {
    sim::SimOptions o = running();
    o.monitorAddress = 0xF600;
    o.monitorImage = hex("01020304");
    SimTarget target(o);
    SimHost host(target);
    // What counts is a changed byte inside the monitor: 0xF5FE and 0xF5FF lie below it, and 0xF602
    // already holds 03. The word at 0xF5FF also covers 0xF600, where 00 replaces 01. All three
    // writes are acknowledged alike.
    QSignalSpy errors(&target, &SimTarget::protocolError);
    EXPECT_EQ(host.exchange(hex("84 FE F5 00 02 00 99 99"), 2), hex("AAEA"));  // ends below it
    EXPECT_EQ(host.exchange(hex("84 02 F6 00 01 00 03"), 2), hex("AAEA"));     // same byte again
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(host.exchange(hex("82 FF F5 00 00 00"), 2), hex("AAEA"));        // its high byte hits F600
    EXPECT_EQ(errors.count(), 1);
}

// ---- call ----

TEST(Call, RoutineGetsTheRegistersAndItsResultComesBack) {
    SimTarget target(running());
    sim::Registers seen{};
    target.setRoutine(0x021000, [&](SimTarget &, quint32, const sim::Registers &in) {
        seen = in;
        sim::RoutineResult r;
        for (int i = 0; i < 8; ++i)
            r.registers[i] = quint16(0x1111 * (i + 1));
        return r;
    });
    SimHost host(target);
    const QByteArray regs = hex("0100 0200 0300 0400 0500 0600 0700 08FF");
    // ACK1 answers the command byte alone, before the address and registers are sent. The 17 bytes
    // after those are 8 result words and ACK2.
    EXPECT_EQ(host.exchange(hex("9F") , 1), hex("AA"));
    const QByteArray answer = host.exchange(hex("00 10 02") + regs, 17);
    EXPECT_EQ(answer,
              hex("1111 2222 3333 4444 5555 6666 7777 8888 EA"));
    // Registers travel low byte first: 01 00 arrives as 0x0001 and 08 FF as 0xFF08.
    EXPECT_EQ(seen[0], 0x0001);
    EXPECT_EQ(seen[7], 0xFF08);
}

TEST(Call, WithoutRoutineReturnsTheRegistersUnchanged) {
    SimTarget target(running());
    SimHost host(target);
    const QByteArray regs = hex("0102 0304 0506 0708 090A 0B0C 0D0E 0F10");
    EXPECT_EQ(host.exchange(hex("9F 00 20 00") + regs, 18), hex("AA") + regs + hex("EA"));
}

TEST(Call, AnswerComesWhenTheRoutineReturns) {
    SimTarget target(running());
    target.setRoutine(0x3000, [](SimTarget &, quint32, const sim::Registers &in) {
        // A result holds the registers, the run time in milliseconds, and whether the routine
        // returns at all.
        return sim::RoutineResult{in, 150, true};
    });
    SimHost host(target);
    QElapsedTimer clock;
    clock.start();
    host.send(hex("9F 00 30 00") + QByteArray(16, 0));
    EXPECT_EQ(host.take(1), hex("AA"));
    EXPECT_EQ(host.take(17).size(), 17);
    // The limit sits 5 ms below the routine's 150, which leaves room for a timer that fires
    // slightly early.
    EXPECT_GE(clock.elapsed(), 145);
    EXPECT_EQ(target.state(), SimTarget::State::Monitor);
}

TEST(Call, TrailingZeroGetsOneByteAndKeepsTheMonitorInStep) {
    SimTarget target(running());
    SimHost host(target);
    host.send(hex("9F 00 30 00") + QByteArray(16, 0) + hex("00"));
    // Right after a call a 00 gets 04 alone, not the 04 03 it draws from an idle monitor. The 93
    // below shows that it opened no frame.
    EXPECT_EQ(host.take(19), hex("AA") + QByteArray(16, 0) + hex("EA 04"));
    EXPECT_TRUE(host.quietFor(30));
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
}

TEST(Call, RoutineThatNeverReturnsLeavesTheMonitorSilent) {
    SimTarget target(running());
    target.setRoutine(0x3000, [](SimTarget &, quint32, const sim::Registers &) {
        return sim::RoutineResult{{}, 0, false};
    });
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("9F 00 30 00") + QByteArray(16, 0), 1), hex("AA"));
    host.send(hex("93"));
    EXPECT_TRUE(host.quietFor(50));
    EXPECT_EQ(target.state(), SimTarget::State::RoutineRunning);
}

// ---- jump, reset ----

TEST(Jump, ProgramThatReturnsIsReportedByAck2) {
    SimTarget target(running());
    target.setRoutine(0x2000, [](SimTarget &, quint32, const sim::Registers &) {
        return sim::RoutineResult{{}, 40, true};
    });
    SimHost host(target);
    // A jump is acknowledged in full before the program ends; a second EA then marks its return
    // after 40 ms.
    EXPECT_EQ(host.exchange(hex("41 00 20 00"), 2), hex("AAEA"));
    EXPECT_EQ(target.state(), SimTarget::State::ProgramRunning);
    host.send(hex("93"));  // nobody listens while the program runs
    EXPECT_EQ(host.take(1), hex("EA"));
    EXPECT_EQ(target.state(), SimTarget::State::Monitor);
    // The 93 sent during the run was lost, not queued: no answer to it follows the return.
    EXPECT_TRUE(host.quietFor(30));
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
}

TEST(Jump, ProgramWithoutRoutineRunsOn) {
    SimTarget target(running());
    SimHost host(target);
    // A call without a routine hands the registers straight back, but a jump without one counts as
    // a program that keeps running.
    EXPECT_EQ(host.exchange(hex("41 00 50 00"), 2), hex("AAEA"));
    EXPECT_TRUE(host.quietFor(50));
    EXPECT_EQ(target.state(), SimTarget::State::ProgramRunning);
    EXPECT_EQ(target.lastRunAddress(), 0x5000u);
}

TEST(Jump, IntoACopyOfTheMonitorMovesIt) {
    sim::SimOptions o = running();
    o.monitorImage = hex("DEADBEEF0102");
    o.monitorAddress = 0xF600;
    SimTarget target(o);
    SimHost host(target);
    host.send(hex("84 00 80 00 06 00") + o.monitorImage);
    EXPECT_EQ(host.take(2), hex("AAEA"));
    // The 6 bytes at 0x8000 equal the monitor image, so the jump starts a monitor there: 03
    // follows the acknowledge, as at the end of a launch, and the range becomes 0x8000 to 0x8000 +
    // 6 - 1.
    EXPECT_EQ(host.exchange(hex("41 00 80 00"), 3), hex("AAEA03"));
    EXPECT_EQ(target.monitorStart(), 0x8000u);
    EXPECT_EQ(target.monitorEnd(), 0x8005u);
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
}

TEST(Jump, SoftwareResetRunsTheCodeAtZero) {
    SimTarget target(running());
    target.setRoutine(0, [](SimTarget &, quint32, const sim::Registers &) {
        return sim::RoutineResult{{}, 10, true};
    });
    SimHost host(target);
    // AA EA acknowledges the reset command; the second EA comes when the routine at address 0
    // returns.
    EXPECT_EQ(host.exchange(hex("32"), 3), hex("AAEAEA"));
    EXPECT_EQ(target.resetCount(), 1);
    EXPECT_EQ(target.lastRunAddress(), 0u);
}

// ---- second channel ----

TEST(SecondChannel, MonitorAnswersThereAfterTheSwitch) {
    SimTarget target(running());
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("CC"), 2), hex("AAEA"));
    EXPECT_EQ(target.monitorChannel(), 1);
    // After the switch the init byte draws AA D5 instead of 04 03.
    EXPECT_EQ(host.exchange(hex("00"), 2), hex("AAD5"));
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
}

TEST(SecondChannel, CableLeftOnTheFirstChannelHearsNothing) {
    sim::SimOptions o = running();
    o.cableFollowsSwitch = false;
    SimTarget target(o);
    SimHost host(target);
    EXPECT_EQ(host.exchange(hex("CC"), 2), hex("AAEA"));
    host.send(hex("00"));
    EXPECT_TRUE(host.quietFor(50));
    target.setCableChannel(1);
    EXPECT_EQ(host.exchange(hex("00"), 2), hex("AAD5"));
}

// ---- baud rate ----

struct BaudCase {
    int family;
    // Words placed in memory before the target starts, because the rate depends on them as well as
    // on the divider.
    QMap<quint32, quint16> preset;
    const char *write;  // the word write that sets the divider
    int expected;
};

TEST(BaudRate, DividerWriteSetsTheTargetRate) {
    // The divider counts as one more than its value: 64 gives 20000000 / (32 * 65), rounded to
    // 9615. With 0x2000 at 0xFFB0 two thirds of that remain before dividing, so 42 gives 20000000
    // * 2 / 3 / (32 * 43), rounded to 9690.
    const BaudCase cases[] = {
        {0, {}, "82 B4 FE 00 40 00", 9615},                              // S0BG 64
        {0, {{0xFFB0, 0x2000}}, "82 B4 FE 00 2A 00", 9690},               // S0BRS set, S0BG 42
        {1, {{0xFEB6, 0x01FE}}, "82 B4 FE 00 81 00", 9578},               // ASC0FDV, ASC0BG 129
        {2, {{0x204004, 0x4000}, {0x20401C, 0x0000}}, "82 1E 40 20 01 00", 9766},  // PDIV 1
    };
    for (const BaudCase &c : cases) {
        sim::SimOptions o = running();
        o.family = c.family;
        o.words = c.preset;
        SimTarget target(o);
        SimHost host(target);
        EXPECT_EQ(host.exchange(hex(c.write), 2), hex("AAEA")) << "the acknowledge still at the old rate";
        EXPECT_EQ(target.targetBaudRate(), c.expected) << "family " << c.family;
    }
}

TEST(BaudRate, HostAtAnotherRateIsNotUnderstood) {
    SimTarget target(running());
    target.setHostBaudRate(19200);
    SimHost host(target);
    // This frame still gets through with the host at 19200. Once it has set the target to 9615,
    // the 93 below goes unanswered until the host moves to 9600, less than 0.2 percent away.
    EXPECT_EQ(host.exchange(hex("82 B4 FE 00 40 00"), 2), hex("AAEA"));
    host.send(hex("93"));
    EXPECT_TRUE(host.quietFor(50));
    target.setHostBaudRate(9600);  // within the tolerance of 9615
    EXPECT_EQ(host.exchange(hex("93"), 2), hex("AAEA"));
}

}  // namespace
