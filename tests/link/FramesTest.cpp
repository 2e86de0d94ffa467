// Monitor command frames, byte by byte against a scripted monitor: what the
// program sends, what it makes of each answer, and the image flags after.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "tests/link/ScriptedPeer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

using namespace testing_support;
using MPreferences::Timeout;

// Each test scripts peer_ with the bytes to send back once a given number of bytes has come in,
// runs one command through port(), then compares the result code, the bytes received and the flags
// in MMemory.
class Frames : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Both ends belong to the area: a block whose first byte is 0xF9FF already counts as
        // touching it.
        MRunState::KernelAreaStart = 0xF600;
        MRunState::KernelAreaEnd = 0xF9FF;
    }
    // The frame left the link as it found it.
    void ExpectIdle() {
        // A lock left set would make later connection tests return at once without sending, so
        // failed frames have to release it too.
        EXPECT_EQ(port().LockFlags, 0);
        EXPECT_EQ(port().XSerialInterface.RThreshold(), 1);
        EXPECT_FALSE(port().ExchangeRunning());
    }
    // Gives the image bytes to send and marks them defined. The in-sync mark is not set here; a
    // test that wants it set beforehand does so itself.
    static void Fill(int32_t adr, const QByteArray &bytes) {
        for (int i = 0; i < bytes.size(); ++i) {
            MMemory::PutByte(adr + i, uint8_t(bytes[i]));
            MMemory::SetDefined(adr + i, true);
        }
    }
    // True only if all n bytes carry the mark as asked, so passing false demands that it is clear
    // on every byte, not merely on one.
    static bool AllInSync(int32_t adr, int n, bool on) {
        for (int i = 0; i < n; ++i)
            if (MMemory::IsInSync(adr + i) != on)
                return false;
        return true;
    }
};

// A frame has two acknowledges, aa after the command byte and ea after the whole frame. Failure of
// the first gives -1, of the second -2, and when both fail the later one decides.
TEST_F(Frames, ShortFramesSendTheirBytesAndNameTheFailingStep) {
    struct Case {
        const char *name;
        std::function<int16_t()> run;
        const char *sent;   // hex, the whole frame from the PC
    };
    // Addresses go out as three bytes, low byte first: 0x0A1234 becomes 34 12 0a. Words do too,
    // 0xBEEF as ef be. SetProtection sends its third argument ahead of its second, hence 11 22 03.
    const Case cases[] = {
        {"Einit", [] { return FComPort::instance().Cmd_Einit(); }, "31"},
        {"Swreset", [] { return FComPort::instance().Cmd_Swreset(); }, "32"},
        {"reconnect", [] { return FComPort::instance().Cmd_reconnect(); }, "93"},
        {"Jmp", [] { return FComPort::instance().Cmd_Jmp(0x0A1234); }, "4134120a"},
        {"WriteWord", [] { return FComPort::instance().Cmd_WriteWord(0xFE12, 0xBEEF); }, "8212fe00efbe"},
        {"WriteWordSequence", [] { return FComPort::instance().Cmd_WriteWordSequence(0xFC80, 7); }, "ce80fc0007"},
        {"SetProtection", [] { return FComPort::instance().Cmd_SetProtection(0x11, 0x03, 0x22); }, "d1112203"},
    };
    struct Answers { const char *ack1, *ack2; int16_t result; };
    for (const Case &c : cases) {
        for (const Answers &a : {Answers{"aa", "ea", 0}, Answers{"55", "ea", -1}, Answers{"aa", "", -2},
                                 Answers{"", "", -2}}) {
            const QByteArray sent = Hex(c.sent);
            // A fresh peer starts with nothing received, so the byte counts in the script begin at
            // zero again for each case.
            peer_ = std::make_unique<ScriptedPeer>(pipe_);
            peer_->answer(1, Hex(a.ack1));
            // For one-byte commands sent.size() is 1, so both acknowledges are due after the same
            // byte.
            peer_->answer(sent.size(), Hex(a.ack2));
            EXPECT_EQ(c.run(), a.result) << c.name << " " << a.ack1 << "/" << a.ack2;
            // Every step runs even after a failure: the whole frame is sent.
            EXPECT_EQ(peer_->received.toHex(), sent.toHex()) << c.name;
            ExpectIdle();
        }
    }
}

// The frame is the command, three address bytes, two length bytes and the data, 1 + 3 + 2 + 4 = 10
// bytes; the eleventh, 33, asks the monitor for its checksum.
TEST_F(Frames, WriteSendsTheImageAndMarksItInSyncOnlyWhenConfirmed) {
    Fill(0x1000, Hex("01020408"));
    peer_->answer(1, Hex("aa"));
    peer_->answer(10, Hex("ea"));
    // The checksum is the XOR of the data: 01 ^ 02 ^ 04 ^ 08 = 0f. It comes between its own pair
    // of acknowledges.
    peer_->answer(11, Hex("aa0fea"));
    EXPECT_EQ(port().Cmd_Write(0x1000, 4), 0);
    EXPECT_EQ(peer_->received.toHex(), Hex("84001000040001020408" "33").toHex());
    EXPECT_TRUE(AllInSync(0x1000, 4, true));
    ExpectIdle();
}

// The mark depends on the checksum exchange being completed with a matching value and on the data
// being acknowledged. A bad first acknowledge of the checksum request alone yields -5 but leaves
// the block in sync.
TEST_F(Frames, WriteFailuresNameTheLastFailingStepAndTheirMarks) {
    struct Case { const char *afterData, *afterChecksum; int16_t result; bool inSync; };
    const Case cases[] = {
        {"ea", "aa0eea", -3, false},   // checksum differs
        {"ea", "550fea", -5, true},    // only the acknowledge of C_GETCHECKSUM is wrong
        {"", "aa0fea", -2, false},     // data not acknowledged
        {"ea", "aa0f", -4, false},
    };
    for (const Case &c : cases) {
        Fill(0x1000, Hex("01020408"));
        // Setting the marks first makes the false cases meaningful: the command itself must have
        // cleared them.
        for (int i = 0; i < 4; ++i)
            MMemory::SetInSync(0x1000 + i, true);
        peer_ = std::make_unique<ScriptedPeer>(pipe_);
        peer_->answer(1, Hex("aa"));
        peer_->answer(10, Hex(c.afterData));
        peer_->answer(11, Hex(c.afterChecksum));
        EXPECT_EQ(port().Cmd_Write(0x1000, 4), c.result) << c.afterData << " " << c.afterChecksum;
        EXPECT_TRUE(AllInSync(0x1000, 4, c.inSync)) << c.result;
        ExpectIdle();
    }
}

// With no answers, all steps are still carried out and the data are sent in full. The code is -4,
// from the final wait, and not that of the first failure.
TEST_F(Frames, WriteToASilentMonitorWaitsEveryAnswerAndClearsTheMarks) {
    Fill(0x2000, Hex("aabbccdd"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port().Cmd_Write(0x2000, 4), -4);
    // The five are the acknowledges of command and data, then the acknowledge, value and closing
    // acknowledge of the checksum. The subtraction leaves 5 ms of slack for timing.
    EXPECT_GE(t.elapsed(), 5 * Timeout - 5);   // five answer waits
    EXPECT_EQ(peer_->received.toHex(), Hex("840020000400aabbccdd33").toHex());
    EXPECT_TRUE(AllInSync(0x2000, 4, false));
    ExpectIdle();
}

// The check works on the block's last byte as well as its first: 0xF5FD with length 4 ends on
// 0xF600 and is refused, while 0xF5FC ends on 0xF5FF and passes.
TEST_F(Frames, BlocksTouchingTheKernelAreaAreRefusedBeforeAnythingIsSent) {
    struct Case { int32_t adr, length; bool refused; };
    const Case cases[] = {
        {0xF600 - 3, 4, true},    // ends at the area's start
        {0xF9FF, 4, true},        // starts at its end
        {0xF000, 0x1000, true},   // spans it
        {0xF600 - 4, 4, false},   // ends just below
        {0xFA00, 4, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FComPort::CheckKernelOverwrite(c.adr, c.length), c.refused) << std::hex << c.adr;
        if (c.refused) {
            // The refusal has its own code, -6, and must not leave the link locked.
            EXPECT_EQ(port().Cmd_Write(c.adr, c.length), -6);
            EXPECT_TRUE(peer_->received.isEmpty());
            EXPECT_EQ(port().LockFlags, 0);
        }
    }
}

// A length has to be 1 to 65535 to fit its two bytes, and the block must stay within 24-bit
// addresses: 0xFFFFFE plus 4 bytes would run to 0x1000001.
TEST_F(Frames, BlocksOutsideTheProtocolAreRefusedBeforeAnythingIsSent) {
    struct Case { int32_t adr, length; };
    for (const Case &c : {Case{0, 0}, Case{0, 65536}, Case{-1, 4}, Case{0xFFFFFE, 4}}) {
        EXPECT_EQ(port().Cmd_Write(c.adr, c.length), -1) << c.adr << " " << c.length;
        EXPECT_EQ(port().Cmd_Read(c.adr, c.length), -1) << c.adr << " " << c.length;
    }
    // A wrong first acknowledge also gives -1, so only the empty receive record shows that the
    // refusal came before sending.
    EXPECT_TRUE(peer_->received.isEmpty());
}

TEST_F(Frames, ReadStoresTheBlockDefinedAndInSync) {
    peer_->answer(1, Hex("aa"));
    // A read request is six bytes, command, address and length. The data follow with their ea, and
    // the checksum is then requested by the seventh byte.
    peer_->answer(6, Hex("1122334455" "ea"));
    peer_->answer(7, Hex("aa11ea"));   // 11^22^33^44^55 = 11
    EXPECT_EQ(port().Cmd_Read(0x123456, 5), 0);
    EXPECT_EQ(peer_->received.toHex(), Hex("855634120500" "33").toHex());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(MMemory::GetByte(0x123456 + i), 0x11 * (i + 1));
        // Only these two flags are compared; others in the same byte are masked out.
        EXPECT_EQ(MMemory::GetFlags(0x123456 + i) & (MMemory::Defined | MMemory::InSync),
                  MMemory::Defined | MMemory::InSync);
    }
    ExpectIdle();
}

// A block is stored as a whole or not at all: the two bytes that did arrive must not become
// defined. The old in-sync marks are cleared all the same.
TEST_F(Frames, ReadWhoseDataStopHalfwayStoresNothing) {
    for (int i = 0; i < 4; ++i)
        MMemory::SetInSync(0x3000 + i, true);
    peer_->answer(1, Hex("aa"));
    peer_->answer(6, Hex("1122"));
    // Nothing is scripted for the checksum request either, so the last step to fail is a silent
    // one and gives -4.
    EXPECT_EQ(port().Cmd_Read(0x3000, 4), -4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(MMemory::IsDefined(0x3000 + i));
        EXPECT_FALSE(MMemory::IsInSync(0x3000 + i));
    }
    ExpectIdle();
}

// The data XOR to 01 ^ 02 = 03 but the monitor reports 00. The block arrived complete, so it is
// stored and defined, yet it may not claim to match the target.
TEST_F(Frames, ReadWithAWrongChecksumKeepsTheDataButNotTheMark) {
    peer_->answer(1, Hex("aa"));
    peer_->answer(6, Hex("0102ea"));
    peer_->answer(7, Hex("aa00ea"));
    EXPECT_EQ(port().Cmd_Read(0x10, 2), -3);
    EXPECT_EQ(MMemory::GetByte(0x11), 0x02);
    EXPECT_TRUE(MMemory::IsDefined(0x10));
    EXPECT_FALSE(MMemory::IsInSync(0x10));
}

// Registers travel in both directions as eight words, low byte first: 0x0102 goes out as 02 01,
// and the returned bytes 10 11 become 0x1110.
TEST_F(Frames, CallSendsAddressAndRegistersAndTakesTheReturnedOnes) {
    FComPort::Registers r{0x0102, 0, 0, 0, 0, 0, 0, 0xFFFF};
    QByteArray answer;
    for (int i = 0; i < 16; ++i)
        answer += char(0x10 + i);
    peer_->answer(1, Hex("aa"));
    // The final 1 counts the extra 00 sent when the last argument is true; the monitor's answer
    // then also carries one byte after ea.
    peer_->answer(1 + 3 + 16 + 1, answer + Hex("ea00"));
    EXPECT_EQ(port().Cmd_Call(0x0A0200, r, true), 0);
    EXPECT_EQ(peer_->received.toHex(),
              Hex("9f00020a" "0201" "0000" "0000" "0000" "0000" "0000" "0000" "ffff" "00").toHex());
    EXPECT_EQ(r[0], 0x1110);
    EXPECT_EQ(r[7], 0x1F1E);
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);   // the trailing byte was taken
    ExpectIdle();
}

// The exchange goes on after the bad acknowledge, so a caller can receive -1 and still find its
// registers overwritten.
TEST_F(Frames, CallWithAWrongFirstAcknowledgeStillTakesTheRegisters) {
    FComPort::Registers r{};
    peer_->answer(1, Hex("00"));
    peer_->answer(20, QByteArray(16, '\x01') + Hex("ea"));
    EXPECT_EQ(port().Cmd_Call(0x200, r), -1);
    EXPECT_EQ(r[3], 0x0101);
}

TEST_F(Frames, CallWaitsTenLimitsForALongRoutine) {
    FComPort::Registers r{};
    peer_->answer(1, Hex("aa"));
    // The peer is the context object of both the connection and the timer, so neither can run
    // after the peer is destroyed.
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &) {
        if (peer_->received.size() == 20)   // the routine takes 9.5 limits
            QTimer::singleShot(Timeout * 19 / 2, peer_.get(), [&] { peer_->send(QByteArray(16, '\x02') + Hex("ea")); });
    });
    EXPECT_EQ(port().Cmd_Call(0x200, r), 0);
    EXPECT_EQ(r[0], 0x0202);
}

// Without an answer the registers keep the caller's values; the sevens would show a partial
// overwrite.
TEST_F(Frames, CallGivesUpAfterTenSilentLimitsAndLeavesLateBytesUnread) {
    FComPort::Registers r{7, 7, 7, 7, 7, 7, 7, 7};
    peer_->answer(1, Hex("aa"));
    EXPECT_EQ(port().Cmd_Call(0x200, r), -2);
    EXPECT_EQ(r[0], 7);
    ExpectIdle();
}

// 0x10000 needs 17 bits, so sending it as a word would drop the top bit. The call fails before the
// first byte goes out.
TEST_F(Frames, CallRefusesARegisterThatDoesNotFitSixteenBits) {
    FComPort::Registers r{0x10000, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(port().Cmd_Call(0x200, r), -1);
    EXPECT_TRUE(peer_->received.isEmpty());
}

TEST_F(Frames, ReadWordValueCodes) {
    // The result is 32 bits wide so that each word from 0 to 0xFFFF stays distinct from the
    // negative codes.
    struct Case { const char *answers; int32_t result; };
    // Missing data give -3 and a missing closing ea gives -2, which also replaces the -1 of a
    // wrong first acknowledge.
    const Case cases[] = {
        {"aa3412ea", 0x1234}, {"aa34", -3}, {"aa3412", -2}, {"003412ea", -1}, {"003412", -2},
    };
    for (const Case &c : cases) {
        peer_ = std::make_unique<ScriptedPeer>(pipe_);
        const QByteArray a = Hex(c.answers);
        peer_->answer(1, a.left(1));
        peer_->answer(4, a.mid(1));
        EXPECT_EQ(port().Cmd_ReadWord_Value(0xFF10), c.result) << c.answers;
        EXPECT_EQ(peer_->received.toHex(), "cd10ff00");
        // This variant only returns the word; the memory image stays as it was.
        EXPECT_FALSE(MMemory::IsDefined(0xFF10));
        // Drops bytes a failed case may have left behind, which the next case would otherwise take
        // as its answer.
        port().XSerialInterface.setInBufferCount(0);
    }
}

// Unlike a block read, a word read keeps a lone first byte: 34 is stored in sync although the
// result is -3, and the second address stays undefined.
TEST_F(Frames, ReadWordStoresWhatArrived) {
    peer_->answer(1, Hex("aa"));
    peer_->answer(4, Hex("34"));
    EXPECT_EQ(port().Cmd_ReadWord(0xFF10), -3);
    EXPECT_EQ(MMemory::GetByte(0xFF10), 0x34);
    EXPECT_TRUE(MMemory::IsInSync(0xFF10));
    EXPECT_FALSE(MMemory::IsDefined(0xFF11));

    peer_ = std::make_unique<ScriptedPeer>(pipe_);
    peer_->answer(1, Hex("aa"));
    peer_->answer(4, Hex("7856ea"));
    EXPECT_EQ(port().Cmd_ReadWord(0xFF20), 0);
    EXPECT_EQ(MMemory::GetByte(0xFF21), 0x56);
    EXPECT_TRUE(MMemory::IsDefined(0xFF21));
}

TEST_F(Frames, ConnectionTestAnswersAndFailures) {
    struct Case { const char *answers; int16_t result; };
    for (const Case &c : {Case{"aaea", 0}, Case{"55ea", -1}, Case{"aa", -2}, Case{"", -2}}) {
        peer_ = std::make_unique<ScriptedPeer>(pipe_);
        peer_->answer(1, Hex(c.answers));
        EXPECT_EQ(port().Cmd_testconnection(), c.result) << c.answers;
        EXPECT_EQ(peer_->received.toHex(), "93");
        ExpectIdle();
    }
}

// The wait for an answer lets events run, so the timer can start a second command inside it. Both
// must succeed, and both command bytes go out.
TEST_F(Frames, ConnectionTestYieldsToACommandStartedDuringItsWait) {
    // The monitor answers the test late; meanwhile the user starts EINIT.
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &bytes) {
        if (bytes == Hex("93"))
            QTimer::singleShot(5, peer_.get(), [&] { peer_->send(Hex("aaea")); });
        if (bytes == Hex("31"))
            peer_->send(Hex("aaea"));
    });
    // The value 99 survives if the timer never fires, which the later check for 0 would catch.
    int16_t einit = 99;
    QTimer::singleShot(1, [&] { einit = port().Cmd_Einit(); });
    EXPECT_EQ(port().Cmd_testconnection(), 0);
    EXPECT_EQ(einit, 0);
    EXPECT_EQ(peer_->received.toHex(), "9331");
    EXPECT_EQ(port().TestAborted, 0);
    ExpectIdle();
}

TEST_F(Frames, ACommandStartedWhileTheTestAwaitsItsKLineEchoTakesThatToo) {
    MPreferences::KLine = 1;
    // The interface echoes the test command late; the user starts EINIT
    // while the test still waits for that echo.
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &bytes) {
        if (bytes == Hex("93")) {
            QTimer::singleShot(10, peer_.get(), [&] { peer_->send(Hex("93")); });
            QTimer::singleShot(15, peer_.get(), [&] { peer_->send(Hex("aaea")); });
        }
        // With KLine set the sent bytes come back first, so this answer begins with the echo 31
        // before its two acknowledges.
        if (bytes == Hex("31"))
            peer_->send(Hex("31aaea"));
    });
    int16_t einit = 99;
    QTimer::singleShot(2, [&] { einit = port().Cmd_Einit(); });
    EXPECT_EQ(port().Cmd_testconnection(), 0);
    EXPECT_EQ(einit, 0);
    // An empty buffer shows that both echoes and both answers were consumed, although the test's
    // own bytes arrived after EINIT had started.
    EXPECT_EQ(port().XSerialInterface.InBufferCount(), 0);
    ExpectIdle();
}

// A connection test that finds the link busy returns 0, the same as success, and neither sends nor
// changes the lock flags.
TEST_F(Frames, OneConnectionTestAtATimeAndNoneDuringAnExchange) {
    for (int16_t flags : {1, 2, 3}) {
        port().LockFlags = flags;
        EXPECT_EQ(port().Cmd_testconnection(), 0);
        EXPECT_EQ(port().LockFlags, flags);
    }
    EXPECT_TRUE(peer_->received.isEmpty());
}

// An ordinary command does not yield as the connection test does. The second one gets -1 at once,
// its 32 is not sent, and the first still completes.
TEST_F(Frames, ACommandStartedDuringAnotherFrameIsRefused) {
    QObject::connect(pipe_, &platform::SerialPipe::written, peer_.get(), [&](const QByteArray &bytes) {
        if (bytes == Hex("31"))
            QTimer::singleShot(Timeout / 2, peer_.get(), [&] { peer_->send(Hex("aaea")); });
    });
    int16_t nested = 99;
    QTimer::singleShot(Timeout / 4, [&] { nested = port().Cmd_Swreset(); });
    EXPECT_EQ(port().Cmd_Einit(), 0);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(peer_->received.toHex(), "31");
    ExpectIdle();
}
