// The monitor command frames. Every step runs even after a failure, so that
// PC and monitor stay in step; the result is the code of the last failing
// step. Frames never retry, log or show anything.
#include "link/FComPort.h"

#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "link/BreakpointTable.h"

namespace {

// The common frame: foreground lock and receive event off for its lifetime.
// It opens with the command byte and the first acknowledge (-1) and keeps
// the code of the last failing step. No byte that was not sent in answer to
// it is taken for an answer, and no answer of it is left for the next frame.
class Frame {
public:
    Frame(FComPort &p, uint8_t command, int32_t limit = MPreferences::Timeout) : p_(p), exchange_(p), limit_(limit) {
        p_.HandOverWaiting();
        p_.Cmd_P();
        p_.XSerialInterface.setRThreshold(0);
        p_.XSerialInterface.setInBufferCount(0);
        p_.SSSend(command);
        Expect(MPreferences::MessageBytes.A_ACK1, -1);
    }
    ~Frame() {
        if (result_ != 0)
            p_.DiscardLateAnswers(limit_);
        p_.XSerialInterface.setRThreshold(1);
        p_.Cmd_V();
    }
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    // False, with `code` as the result, when another byte or none arrives.
    bool Expect(uint8_t answer, int16_t code) {
        if (p_.SSReceive(limit_) == answer)
            return true;
        result_ = code;
        return false;
    }
    int16_t Fail(int16_t code) { return result_ = code; }
    int16_t Result() const { return result_; }
    // The second acknowledge closes the frame (-2).
    int16_t Finish() {
        Expect(MPreferences::MessageBytes.A_ACK2, -2);
        return result_;
    }
    // The monitor acknowledges the block moved, then sends its checksum of
    // it. False when a step leaves the target's copy in doubt.
    bool ConfirmBlock(uint8_t checksum) {
        const bool acknowledged = Expect(MPreferences::MessageBytes.A_ACK2, -2);
        p_.SSSend(MPreferences::MessageBytes.C_GETCHECKSUM);
        Expect(MPreferences::MessageBytes.A_ACK1, -5);
        const bool matches = Expect(checksum, -3);
        const bool closed = Expect(MPreferences::MessageBytes.A_ACK2, -4);
        return acknowledged && matches && closed;
    }

private:
    FComPort &p_;
    FComPort::Exchange exchange_;
    int32_t limit_;
    int16_t result_ = 0;
};

bool BlockInTargetSpace(int32_t adr, int32_t length) {
    return length >= 1 && length <= FComPort::MaxBlockLength && adr >= 0 &&
           int64_t(adr) + length - 1 <= FComPort::MaxTargetAddress;
}

void SetInSyncRange(int32_t adr, int32_t length, bool on) {
    MMemory::ChangeFlags(adr, length, on ? MMemory::InSync : 0, on ? 0 : MMemory::InSync);
}

// A block frame's address (three bytes) and length (two), low bytes first.
QByteArray BlockHeader(int32_t adr, int32_t length) {
    QByteArray header(5, Qt::Uninitialized);
    header[0] = char(adr & 0xFF);
    header[1] = char((adr >> 8) & 0xFF);
    header[2] = char((adr >> 16) & 0xFF);
    header[3] = char(length & 0xFF);
    header[4] = char((length >> 8) & 0xFF);
    return header;
}

uint8_t XorOf(const QByteArray &data) {
    uint8_t checksum = 0;
    for (const char b : data)
        checksum ^= uint8_t(b);
    return checksum;
}

void StoreRead(int32_t address, uint8_t value) {
    MMemory::PutByte(address, value);
    MMemory::SetDefined(address, true);
    MMemory::SetInSync(address, true);
}

} // namespace

void FComPort::SendAddress(int32_t address) {
    SSSend(uint8_t(address & 0xFF));
    SSSend(uint8_t((address >> 8) & 0xFF));
    SSSend(uint8_t((address >> 16) & 0xFF));
}

void FComPort::SendWord(int32_t value) {
    SSSend(uint8_t(value & 0xFF));
    SSSend(uint8_t((value >> 8) & 0xFF));
}

// Bytes that single sends would put on the wire one after another, in one
// send: on K-line one wait for all their echoes instead of a wait for each,
// so an echo that does not come costs the one limit, as it cost its own
// wait. When the monitor answers the moment the last byte reaches it
// (`answered`), a lost echo before it would be made up by the first byte of
// the answer: on K-line that byte then goes out alone, once the others have
// echoed. A KLINE other than 0 and 1 waits for the echo of no single send,
// so there they all go out one by one.
void FComPort::SendTogether(QByteArray bytes, bool answered) {
    if (MPreferences::KLine != 0 && MPreferences::KLine != 1) {
        for (const char b : std::as_const(bytes))
            SSSend(uint8_t(b));
        return;
    }
    if (answered && MPreferences::KLine == 1 && bytes.size() > 1) {
        const uint8_t last = uint8_t(bytes.back());
        bytes.chop(1);
        SSSendN(bytes, int32_t(bytes.size()));
        SSSend(last);
        return;
    }
    SSSendN(bytes, int32_t(bytes.size()));
}

int32_t FComPort::ImageWord(int32_t address) {
    return MMemory::GetByte(address) | (MMemory::GetByte(address + 1) << 8);
}

// The command byte, the first acknowledge, what `parameters` sends and the
// second acknowledge. The foreground test of a reconnect waits with the
// connect time limit, every other command with the answer limit.
int16_t FComPort::ShortFrame(uint8_t command, int32_t limit, const std::function<void()> &parameters) {
    if (ExchangeRunning())
        return -1;
    Frame frame(*this, command, limit);
    if (parameters)
        parameters();
    return frame.Finish();
}

int16_t FComPort::Cmd_Einit() { return ShortFrame(MPreferences::MessageBytes.C_EINIT, MPreferences::Timeout); }
int16_t FComPort::Cmd_Swreset() {
    // The reset starts the user's program, which may use the driver's RAM.
    MPreferences::ForgetLoadedDrivers();
    return ShortFrame(MPreferences::MessageBytes.C_SWRESET, MPreferences::Timeout);
}
int16_t FComPort::Cmd_reconnect() {
    return ShortFrame(MPreferences::MessageBytes.C_TEST_COMM, MPreferences::ConnectTimeout);
}

int16_t FComPort::Cmd_testconnection() {
    // One test at a time, and none while a foreground exchange holds the
    // link: a timer tick that arrives during a wait finds the link busy.
    if (LockFlags != 0 || ExchangeRunning())
        return 0;
    HandOverWaiting();
    Cmd_P2();
    XSerialInterface.setRThreshold(0);
    int16_t result = 0;
    const auto abandoned = [this] {
        // A foreground command took over the link and consumed our answers.
        testAwaiting_ = -1;
        Cmd_V2();
        TestAborted = 0;
        return int16_t(0);
    };
    if (TestAborted == 1)
        return abandoned();
    testAwaiting_ = MPreferences::KLine == 1 ? 3 : 2;
    SSSend(MPreferences::MessageBytes.C_TEST_COMM);
    if (TestAborted == 1)
        return abandoned();
    testAwaiting_ = 2;
    if (SSReceive2(MPreferences::ConnectTimeout) != MPreferences::MessageBytes.A_ACK1)
        result = -1;
    if (TestAborted == 1)
        return abandoned();
    testAwaiting_ = 1;
    if (SSReceive2(MPreferences::ConnectTimeout) != MPreferences::MessageBytes.A_ACK2)
        result = -2;
    if (TestAborted == 1)
        return abandoned();
    testAwaiting_ = -1;
    XSerialInterface.setRThreshold(1);
    Cmd_V2();
    return result;
}

int16_t FComPort::Cmd_Jmp(int32_t absadr1) {
    MPreferences::ForgetLoadedDrivers();   // the program jumped to may use the driver's RAM
    return ShortFrame(MPreferences::MessageBytes.C_GO, MPreferences::Timeout, [&] { SendAddress(absadr1); });
}

int16_t FComPort::Cmd_Call(int32_t absadr1) {
    Registers r{};
    return Cmd_Call(absadr1, r, false);
}

int16_t FComPort::Cmd_Call(int32_t absadr1, Registers &r, bool sendZero) {
    // A register that does not fit 16 bits would start the routine with
    // other parameters than asked: refused before anything is sent.
    for (int32_t v : r)
        if (v < -32768 || v > 65535)
            return -1;
    if (ExchangeRunning())
        return -1;
    Frame frame(*this, MPreferences::MessageBytes.C_CALL);
    SendAddress(absadr1);
    for (int32_t v : r)
        SendWord(v);
    if (sendZero)
        SSSend(0x00);
    // The routine runs now: up to ten waits for its first answer byte.
    int16_t first = -1;
    for (int i = 0; i < 10 && first < 0; ++i)
        first = SSReceive(MPreferences::Timeout);
    if (first < 0)
        return frame.Fail(-2);
    std::array<uint8_t, 16> bytes{};
    bytes[0] = uint8_t(first);
    for (int i = 1; i < 16; ++i) {
        const int16_t b = SSReceive(MPreferences::Timeout);
        bytes[i] = b < 0 ? 0 : uint8_t(b);
    }
    if (frame.Expect(MPreferences::MessageBytes.A_ACK2, -1)) {
        for (int i = 0; i < 8; ++i)
            r[i] = bytes[2 * i + 1] * 256 + bytes[2 * i];
    }
    if (sendZero)
        SSReceive(MPreferences::Timeout);
    return frame.Result();
}

bool FComPort::CheckKernelOverwrite(int32_t address1, int32_t length1) {
    const int64_t first = address1;
    const int64_t last = int64_t(address1) + length1 - 1;
    const int64_t start = MRunState::KernelAreaStart, end = MRunState::KernelAreaEnd;
    return (first >= start && first <= end) || (last >= start && last <= end) || (first < start && last > end);
}

int16_t FComPort::Cmd_Write(int32_t adr, int32_t length) {
    if (!BlockInTargetSpace(adr, length))
        return -1;
    if (CheckKernelOverwrite(adr, length))
        return -6;
    if (ExchangeRunning())
        return -1;
    MPreferences::ForgetDriverUnder(adr, length);
    int16_t result;
    bool confirmed;
    {
        Frame frame(*this, MPreferences::MessageBytes.C_WRITE_BLOCK);
        // The monitor answers nothing before the data: address and length
        // go out together.
        SendTogether(BlockHeader(adr, length), false);
        QByteArray data(length, Qt::Uninitialized);
        MMemory::GetBytes(adr, {reinterpret_cast<uint8_t *>(data.data()), size_t(length)});
        breakpointTable().PatchOutgoing(adr, data);
        const uint8_t checksum = XorOf(data);
        SSSendN(data, length);
        confirmed = frame.ConfirmBlock(checksum);
        result = frame.Result();
    }
    // Marked in sync only once the monitor has confirmed the block; a failed
    // step clears the marks of the whole range.
    SetInSyncRange(adr, length, confirmed);
    return result;
}

int16_t FComPort::Cmd_Read(int32_t adr, int32_t length) {
    if (!BlockInTargetSpace(adr, length))
        return -1;
    if (ExchangeRunning())
        return -1;
    int16_t result;
    bool stored = false, confirmed;
    {
        Frame frame(*this, MPreferences::MessageBytes.C_READ_BLOCK);
        SendTogether(BlockHeader(adr, length), true);   // the data follows the length at once
        QByteArray data;
        uint8_t checksum = 0;
        if (SSReceiveN(data, length, MPreferences::Timeout) != 0) {
            frame.Fail(-3);   // nothing of a partial block is stored
        } else {
            checksum = XorOf(data);
            breakpointTable().UnpatchIncoming(adr, data);
            MMemory::PutBytes(adr, {reinterpret_cast<const uint8_t *>(data.constData()), size_t(length)});
            MMemory::ChangeFlags(adr, length, MMemory::Defined, 0);
            stored = true;
        }
        confirmed = frame.ConfirmBlock(checksum);
        result = frame.Result();
    }
    if (!confirmed)
        SetInSyncRange(adr, length, false);
    else if (stored)
        SetInSyncRange(adr, length, true);
    return result;
}

int16_t FComPort::Cmd_WriteWord(int32_t adr1, int32_t val1) {
    return ShortFrame(MPreferences::MessageBytes.C_WRITE_WORD, MPreferences::Timeout, [&] {
        SendAddress(adr1);
        SendWord(val1);
    });
}

int16_t FComPort::Cmd_WriteWordSequence(int32_t BufferStartaddress, int32_t SeqCount) {
    // The count travels as one byte; a larger one would be cut short.
    if (SeqCount < 0 || SeqCount > 255)
        return -1;
    return ShortFrame(MPreferences::C_WRITE_WORD_SEQUENCE, MPreferences::Timeout, [&] {
        SendAddress(BufferStartaddress);
        SSSend(uint8_t(SeqCount));
    });
}

int16_t FComPort::Cmd_SetProtection(uint8_t password, uint8_t level, uint8_t newpassword) {
    return ShortFrame(MPreferences::C_SET_PROTECTION, MPreferences::Timeout, [&] {
        SSSend(password);
        SSSend(newpassword);
        SSSend(level);
    });
}

int16_t FComPort::Cmd_ReadWord(int32_t adr) {
    if (adr < 0 || adr > MaxTargetAddress || ExchangeRunning())
        return -1;
    Frame frame(*this, MPreferences::C_READ_WORD);
    SendAddress(adr);
    const int16_t lo = SSReceive(MPreferences::Timeout);
    const int16_t hi = lo >= 0 ? SSReceive(MPreferences::Timeout) : int16_t(-1);
    if (lo >= 0) {
        QByteArray word(1, char(lo));
        if (hi >= 0)
            word += char(hi);
        breakpointTable().UnpatchIncoming(adr, word);
        for (qsizetype i = 0; i < word.size(); ++i)
            StoreRead(adr + int32_t(i), uint8_t(word.at(i)));
    }
    if (lo < 0 || hi < 0)
        return frame.Fail(-3);   // the second acknowledge is not read
    return frame.Finish();
}

int32_t FComPort::Cmd_ReadWord_Value(int32_t adr1) {
    if (ExchangeRunning())
        return -1;
    Frame frame(*this, MPreferences::C_READ_WORD);
    SendAddress(adr1);
    const int16_t lo = SSReceive(MPreferences::Timeout);
    const int16_t hi = lo >= 0 ? SSReceive(MPreferences::Timeout) : int16_t(-1);
    if (lo < 0 || hi < 0)
        return frame.Fail(-3);
    // A missing second acknowledge (-2) outweighs a wrong first one (-1).
    if (const int16_t failed = frame.Finish())
        return failed;
    return hi * 256 + lo;
}

int16_t FComPort::cmd_readsfr(const QString &name) {
    const int32_t address = MPreferences::GetSfrAddress(name);
    if (address < 0)
        return -1;
    if (MRunState::TargetState() != MRunState::Connected)
        return -2;
    // A failed read is passed up (-3): callers that decode the register
    // must not take stale image bytes for the target's value.
    int16_t read;
    if (MKernel::HasFeature(QStringLiteral("READWORD"))) {
        read = Cmd_ReadWord(address);
    } else {
        read = Cmd_Read(address, 1);
        if (const int16_t high = Cmd_Read(address + 1, 1))
            read = high;
    }
    return read == 0 ? 0 : -3;
}

int32_t FComPort::cmd_readgpr(int16_t number, bool *ok) {
    if (ok)
        *ok = false;
    const int32_t cpAddress = MPreferences::GetSfrAddress(QStringLiteral("CP"));
    if (cpAddress < 0)
        return 0;   // no such register in the table: nothing to read
    const bool cpRead = Cmd_Read(cpAddress, 2) == 0;
    const int32_t cp = ImageWord(cpAddress);
    const bool registerRead = Cmd_Read(cp + 2 * number, 2) == 0;
    if (ok)
        *ok = cpRead && registerRead;
    return ImageWord(cp + 2 * number);
}

// The word `offset` bytes above the stack pointer; with changeStackpointer
// the stack pointer then moves up one word.
int32_t FComPort::StackWord(int32_t offset, bool changeStackpointer, bool *ok) {
    if (ok)
        *ok = false;
    const int32_t spAddress = MPreferences::GetSfrAddress(QStringLiteral("SP"));
    if (spAddress < 0)
        return 0;   // no such register: never write a stack pointer elsewhere
    // A caller that asks goes no further than the first failed frame.
    bool failed = Cmd_Read(spAddress, 2) != 0;
    const int32_t sp = ImageWord(spAddress);
    if (!(ok && failed))
        failed = Cmd_Read(sp + offset, 2) != 0 || failed;
    const int32_t value = ImageWord(sp + offset);
    if (changeStackpointer && !(ok && failed))
        failed = Cmd_WriteWord(spAddress, sp + 2) != 0 || failed;
    if (ok)
        *ok = !failed;
    return value;
}

int32_t FComPort::cmd_pop(bool changeStackpointer, bool *ok) { return StackWord(0, changeStackpointer, ok); }
int32_t FComPort::cmd_pop2nd(bool changeStackpointer, bool *ok) { return StackWord(2, changeStackpointer, ok); }
