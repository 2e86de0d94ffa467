// The monitor frames against the simulated target: memory really moves, the
// image flags follow what the target confirmed, and the faults of a bad line
// end in the codes of their steps.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "link/FComPort.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace testing_support;

namespace {

FComPort &port() { return FComPort::instance(); }

// Steps of 7 modulo 256 repeat only after 256 bytes, so a shifted or swapped byte shows. Seed 9
// gives 9, 16, 23 and so on; different seeds keep two blocks apart.
QByteArray Pattern(int n, int seed) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// Stores the bytes and marks them as defined, as PutByte is not relied on to do the second.
void FillImage(int32_t adr, const QByteArray &bytes) {
    for (int i = 0; i < bytes.size(); ++i) {
        MMemory::PutByte(adr + i, uint8_t(bytes[i]));
        MMemory::SetDefined(adr + i, true);
    }
}

QByteArray ImageBytes(int32_t adr, int n) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(MMemory::GetByte(adr + i));
    return b;
}

// Gives a count and not a yes or no, so a block marked only in part fails with its number.
int InSyncCount(int32_t adr, int n) {
    int c = 0;
    for (int i = 0; i < n; ++i)
        c += MMemory::IsInSync(adr + i) ? 1 : 0;
    return c;
}

} // namespace

class SimFrames : public SimLinkTest {
protected:
    // What a finished command must leave behind: no lock held, the receive event on again at
    // threshold 1, and no frame the target found malformed.
    void ExpectCleanLink() {
        EXPECT_EQ(port().LockFlags, 0);
        EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
        EXPECT_TRUE(link_->target().protocolErrors().isEmpty()) << link_->target().protocolErrors().join("; ").toStdString();
    }
};

TEST_F(SimFrames, BlocksGoToTheTargetAndComeBackOnPlainAndKLineLinks) {
    for (bool kline : {false, true}) {
        sim::SimOptions o = Running();
        o.kline = kline;
        Start(o);
        // The image outlives a new link, so bytes and flags from the plain pass are cleared before
        // the K-line pass; the seed differs for the same reason.
        MMemory::InitMemory();
        const QByteArray data = Pattern(1024, kline ? 3 : 1);
        FillImage(0x10000, data);
        EXPECT_EQ(port().Cmd_Write(0x10000, 1024), 0) << kline;
        EXPECT_EQ(link_->target().read(0x10000, 1024), data) << kline;
        EXPECT_EQ(InSyncCount(0x10000, 1024), 1024);

        // 300 is 0x012C, so both length bytes are in use, and the target's data reaches the image
        // only through the read.
        link_->target().write(0x20000, data.left(300));
        EXPECT_EQ(port().Cmd_Read(0x20000, 300), 0) << kline;
        EXPECT_EQ(ImageBytes(0x20000, 300), data.left(300));
        EXPECT_EQ(InSyncCount(0x20000, 300), 300);
        ExpectCleanLink();
    }
}

TEST_F(SimFrames, WordsCallsAndControlCommands) {
    sim::SimOptions o = Running();
    o.words = {{0xF07E, 0x1823}};
    Start(o);
    // This form returns the word itself; the next one returns a status and puts the word in the
    // image, low byte first, so 0x18 of 0x1823 lands at 0xF07F.
    EXPECT_EQ(port().Cmd_ReadWord_Value(0xF07E), 0x1823);
    EXPECT_EQ(port().Cmd_ReadWord(0xF07E), 0);
    EXPECT_EQ(MMemory::GetByte(0xF07F), 0x18);
    EXPECT_EQ(port().Cmd_WriteWord(0xFE12, 0xBEEF), 0);
    EXPECT_EQ(link_->target().word(0xFE12), 0xBEEF);
    EXPECT_EQ(port().Cmd_Einit(), 0);
    EXPECT_EQ(link_->target().einitCount(), 1);
    EXPECT_EQ(port().Cmd_SetProtection(0x00, 0x02, 0x5A), 0);
    EXPECT_EQ(link_->target().protectionLevel(), 0x02);
    EXPECT_EQ(link_->target().password(), 0x5A);
    EXPECT_EQ(port().Cmd_testconnection(), 0);
    EXPECT_EQ(port().Cmd_reconnect(), 0);

    // The routine adds the first two registers and hands the others back unchanged, so the test
    // sees the registers travel both ways: 0x1000 + 0x0234 = 0x1234.
    link_->target().setRoutine(0x0A0200, [](sim::SimTarget &, quint32, const sim::Registers &in) {
        sim::RoutineResult r;
        r.registers = in;
        r.registers[0] = quint16(in[0] + in[1]);
        // With a limit of 100 ms this is 950 ms, so the call has to wait well beyond the limit of
        // an ordinary answer.
        r.durationMs = int(MPreferences::Timeout * 19 / 2);   // longer than one limit, within ten
        return r;
    });
    FComPort::Registers regs{0x1000, 0x0234, 3, 4, 5, 6, 7, 0xFFFF};
    EXPECT_EQ(port().Cmd_Call(0x0A0200, regs), 0);
    EXPECT_EQ(regs[0], 0x1234);
    EXPECT_EQ(regs[7], 0xFFFF);
    ExpectCleanLink();
}

// Each step of a block write has its own negative code, and in these cases the lock is released
// whatever the outcome. The bytes count as in sync after a wrong ack to the checksum command, but
// not after a wrong checksum, so a negative result alone does not tell how the flags stand.
TEST_F(SimFrames, LineFaultsEndInTheCodeOfTheirStep) {
    struct Case {
        const char *fault;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each
        // changes one option on a fresh copy.
        void (*set)(sim::SimOptions &);
        int16_t result;
        int inSync;   // of 16 bytes written
    };
    const Case cases[] = {
        {"wrong ack after the checksum command", [](sim::SimOptions &o) { o.wrongAck = 3; }, -5, 16},
        {"checksum byte corrupted", [](sim::SimOptions &o) { o.corruptToHost = 4; }, -3, 0},
        {"data not acknowledged", [](sim::SimOptions &o) { o.wrongAck = 2; }, -2, 0},
        {"target falls silent after ACK1", [](sim::SimOptions &o) { o.silentAfter = 1; }, -4, 0},
        {"slow answers within the limit", [](sim::SimOptions &o) { o.answerDelayMs = int(MPreferences::Timeout / 2); }, 0, 16},
    };
    for (const Case &c : cases) {
        sim::SimOptions o = Running();
        c.set(o);
        Start(o);
        // Clears the in sync flags of the previous case, which wrote the same 16 bytes.
        MMemory::InitMemory();
        FillImage(0x4000, Pattern(16, 9));
        EXPECT_EQ(port().Cmd_Write(0x4000, 16), c.result) << c.fault;
        EXPECT_EQ(InSyncCount(0x4000, 16), c.inSync) << c.fault;
        EXPECT_EQ(port().LockFlags, 0) << c.fault;
    }
}

// The block read's address and length on K-line, echoes counted from the
// command's: the same bytes go out whatever comes back, and a missing or
// wrong echo ends as it always has. An echo missing before the last header
// byte only costs a wait; without the last one the first data byte is taken
// for it and the block comes out one byte short.
TEST_F(SimFrames, AKLineBlockReadHeaderSendsTheSameBytesAndEndsAsItAlwaysHas) {
    struct Case {
        const char *name;
        // Echo numbers start at 1 with the command, so 2 to 4 are the address, 5 and 6 the length,
        // and 0 means no fault. Starting at 2 with a count of 4 loses echoes 2 to 5; a count of -1
        // loses all from there on.
        int dropEcho, dropEchoCount, corruptEcho;
        int16_t result;
        bool inSync;
    };
    const Case cases[] = {
        {"every echo", 0, 1, 0, 0, true},
        {"wrong echo of the middle address byte", 0, 1, 3, 0, true},
        {"wrong echo of the last length byte", 0, 1, 6, 0, true},
        {"lost echo of the middle address byte", 3, 1, 0, 0, true},
        {"lost echoes of the address and the first length byte", 2, 4, 0, 0, true},
        {"lost echo of the last length byte", 6, 1, 0, -3, false},
        {"no echo from the address on", 2, -1, 0, -4, false},
    };
    const QByteArray data = Pattern(16, 21);
    for (const Case &c : cases) {
        sim::SimOptions o = Running();
        // Echoes exist only on a K-line link, so the three echo options have no meaning without
        // this.
        o.kline = true;
        o.dropEcho = c.dropEcho;
        o.dropEchoCount = c.dropEchoCount;
        o.corruptEcho = c.corruptEcho;
        Start(o);
        MMemory::InitMemory();
        link_->target().write(0x23456, data);
        EXPECT_EQ(port().Cmd_Read(0x23456, 16), c.result) << c.name;
        // After the command 85 the address 0x23456 goes out low byte first as 56 34 02, then the
        // length 16 as 10 00. The bytes are the same in every row, including the two that fail.
        EXPECT_EQ(link_->sent().toHex(' '), "85 56 34 02 10 00 33") << c.name;
        EXPECT_EQ(InSyncCount(0x23456, 16), c.inSync ? 16 : 0) << c.name;
        if (c.inSync) {
            EXPECT_EQ(ImageBytes(0x23456, 16), data) << c.name;
        }
        EXPECT_EQ(port().LockFlags, 0) << c.name;
        EXPECT_TRUE(link_->target().protocolErrors().isEmpty()) << c.name;
    }
}

TEST_F(SimFrames, ABlockTricklingInSlowerThanTheLimitAsAWholeStillArrives) {
    MPreferences::Timeout = 200;   // gaps of a quarter limit, with room for a busy machine
    sim::SimOptions o = Running();
    // With a limit of 200 ms each gap is 50 ms and 12 bytes take about 600 ms. The read succeeds
    // only if the limit runs anew for each byte and not for the whole block.
    o.byteGapMs = int(MPreferences::Timeout / 4);
    Start(o);
    link_->target().write(0x30000, Pattern(12, 5));   // 12 gaps: three limits in all
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port().Cmd_Read(0x30000, 12), 0);
    // Proves that the block really took longer than one limit; without it a simulator that ignored
    // the gap would pass unnoticed.
    EXPECT_GT(t.elapsed(), MPreferences::Timeout);
    EXPECT_EQ(ImageBytes(0x30000, 12), Pattern(12, 5));
    ExpectCleanLink();
}

TEST_F(SimFrames, ATruncatedReadStoresNothing) {
    sim::SimOptions o = Running();
    o.silentAfter = 1 + 8;   // ACK1 and half of 16 data bytes
    Start(o);
    // The 8 bytes that did arrive are dropped as well: a block goes into the image whole or not at
    // all.
    EXPECT_EQ(port().Cmd_Read(0x5000, 16), -4);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(MMemory::IsDefined(0x5000 + i));
    EXPECT_EQ(port().LockFlags, 0);
}

TEST_F(SimFrames, AJumpedProgramsReturnArrivesAsAReceiveEvent) {
    sim::SimOptions o = Running();
    o.programRunMs = 5;
    Start(o);
    EXPECT_EQ(port().Cmd_Jmp(0x0A0000), 0);
    EXPECT_EQ(link_->target().lastRunAddress(), 0x0A0000u);
    // Set before the event loop runs again, so the return report meets the state of a running
    // program and can take it back to Connected.
    MRunState::SetTargetState(MRunState::UserProgramRunning);
    // The return report arrives while the link is idle, receive event on.
    EXPECT_TRUE(WaitUntil([] { return MRunState::TargetState() == MRunState::Connected; }));
    EXPECT_EQ(Terminal(), "\r\n*Call: Successful returned to monitor\r\n");
}

// The command byte comes from the table, here 92, followed by the address 0xFE00 as 00 fe 00 and
// the value 0x0102 as 02 01. The result 0 also needs both ends to agree on the changed A_ACK1.
TEST_F(SimFrames, SettingsOfTheProtocolByteTableAreWhatGoesOnTheWire) {
    MPreferences::MessageBytes.C_WRITE_WORD = 0x92;
    MPreferences::MessageBytes.A_ACK1 = 0xA5;
    Start();
    EXPECT_EQ(port().Cmd_WriteWord(0xFE00, 0x0102), 0);
    EXPECT_EQ(link_->sent().toHex(), "9200fe000201");
    EXPECT_EQ(link_->target().word(0xFE00), 0x0102);
}

TEST_F(SimFrames, AWriteStartedDuringTheConnectionTestTakesOverTheLink) {
    sim::SimOptions o = Running();
    // The answer to the connection test takes longer than the 2 ms timer, so the write starts
    // while the test is still waiting in the event loop.
    o.answerDelayMs = 10;
    Start(o);
    const QByteArray data = Pattern(64, 11);
    FillImage(0x6000, data);
    // Neither success nor one of the error codes, so a timer that did not fire cannot pass for a
    // good write.
    int16_t written = 99;
    QTimer::singleShot(2, [&] { written = port().Cmd_Write(0x6000, 64); });
    EXPECT_EQ(port().Cmd_testconnection(), 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(link_->target().read(0x6000, 64), data);
    // A late answer to the interrupted test must not stay behind, since the next command would
    // take it for its own.
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);
    EXPECT_EQ(port().TestAborted, 0);
    ExpectCleanLink();
}

// Adds the registers that the stack and register commands look up by name: SP for the pops, CP for
// the general registers, and S0CON as an ordinary one.
class SimSfrFrames : public SimFrames {
protected:
    void SetUp() override {
        SimFrames::SetUp();
        AddSfr("CP", 0xFE10);
        AddSfr("SP", 0xFE12);
        AddSfr("S0CON", 0xFFB0);
        testing_support::OneKernel();
        MRunState::SetTargetState(MRunState::Connected);
    }
    static void AddSfr(const char *name, int32_t address) {
        MPreferences::SfrTable[MPreferences::SfrCount].Name = QString::fromLatin1(name);
        MPreferences::SfrTable[MPreferences::SfrCount].Address = address;
        ++MPreferences::SfrCount;
    }
};

TEST_F(SimSfrFrames, AnSfrIsReadByWordWhenTheKernelCanElseByTwoBlocks) {
    for (bool readWord : {true, false}) {
        sim::SimOptions o = Running();
        o.words = {{0xFFB0, 0x8011}};
        Start(o);
        MMemory::InitMemory();
        // Set or removed in each pass, so neither depends on the features the other left.
        if (readWord)
            MKernel::AddFeature("READWORD", -1);
        else
            MKernel::RemoveFeature("READWORD", -1);
        // The lower case name finds the entry S0CON, so the lookup does not depend on letter case.
        EXPECT_EQ(port().cmd_readsfr(QStringLiteral("s0con")), 0);
        EXPECT_EQ(MMemory::GetByte(0xFFB0), 0x11);
        EXPECT_EQ(MMemory::GetByte(0xFFB1), 0x80);
        // One 4 byte frame cd with address 00FFB0, or two block reads of length 1 at FFB0 and
        // FFB1, each 7 bytes long. Both ways leave the same two bytes in the image.
        EXPECT_EQ(link_->sent().toHex(), readWord ? "cdb0ff00" : "85b0ff0001003385b1ff00010033");
        ExpectCleanLink();
    }
}

// The codes keep the causes apart: -2 for a target that is not connected, -1 for a name not in the
// table. Both are found before anything is sent.
TEST_F(SimSfrFrames, AnSfrIsNotReadWhileNotConnectedOrUnknown) {
    Start();
    MRunState::SetTargetState(MRunState::UserProgramRunning);
    EXPECT_EQ(port().cmd_readsfr(QStringLiteral("S0CON")), -2);
    MRunState::SetTargetState(MRunState::Connected);
    EXPECT_EQ(port().cmd_readsfr(QStringLiteral("NOSUCH")), -1);
    EXPECT_TRUE(link_->sent().isEmpty());
}

// The flag decides whether SP moves. From 0xFC00, pop2nd(false) looks at 0xFC02 and leaves SP
// alone; two pops with true return 0x0204 and 0x0002 and raise SP by 2 each; pop(false) then only
// looks at 0xFC04.
TEST_F(SimSfrFrames, PopsTakeTheStackWordsAndMoveTheStackPointer) {
    sim::SimOptions o = Running();
    o.words = {{0xFE12, 0xFC00}, {0xFC00, 0x0204}, {0xFC02, 0x0002}, {0xFC04, 0x7777}};
    Start(o);
    EXPECT_EQ(port().cmd_pop2nd(false), 0x0002);
    EXPECT_EQ(link_->target().word(0xFE12), 0xFC00);
    EXPECT_EQ(port().cmd_pop(true), 0x0204);
    EXPECT_EQ(port().cmd_pop(true), 0x0002);
    EXPECT_EQ(link_->target().word(0xFE12), 0xFC04);   // 4 higher than at the stop
    EXPECT_EQ(port().cmd_pop(false), 0x7777);
    ExpectCleanLink();
}

// Although the word comes from 0xFC02, SP rises by one word and not two, from 0xFC00 to 0xFC02,
// and the word passed over stays in memory.
TEST_F(SimSfrFrames, TheSecondStackWordIsTakenAndTheStackPointerMovesOneWord) {
    sim::SimOptions o = Running();
    o.words = {{0xFE12, 0xFC00}, {0xFC00, 0x0204}, {0xFC02, 0x0002}};
    Start(o);
    EXPECT_EQ(port().cmd_pop2nd(true), 0x0002);
    EXPECT_EQ(link_->target().word(0xFE12), 0xFC02);
    EXPECT_EQ(link_->target().word(0xFC00), 0x0204);
    ExpectCleanLink();
}

// The registers are words in memory starting at CP, so number 3 lies at 0xFC40 + 2 * 3 = 0xFC46.
TEST_F(SimSfrFrames, AGeneralRegisterIsReadThroughTheContextPointer) {
    sim::SimOptions o = Running();
    o.words = {{0xFE10, 0xFC40}, {0xFC46, 0xBEEF}};
    Start(o);
    EXPECT_EQ(port().cmd_readgpr(3), 0xBEEF);
    ExpectCleanLink();
}

// 0 is also a possible stack word or register value, so the result alone does not show that the
// lookup failed; the empty byte log does.
TEST_F(SimSfrFrames, WithoutTheStackPointerInTheTableNothingIsReadOrWritten) {
    MPreferences::SfrCount = 0;
    Start();
    EXPECT_EQ(port().cmd_pop(true), 0);
    EXPECT_EQ(port().cmd_pop2nd(true), 0);
    EXPECT_EQ(port().cmd_readgpr(1), 0);
    EXPECT_TRUE(link_->sent().isEmpty());
}
