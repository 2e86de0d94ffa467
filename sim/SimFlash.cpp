/*
 * Plays a flash driver against the target's memory. install() hooks call() in as the routine at
 * the driver's entry address. Each call is tested first for a pending hang, then an injected
 * failure, then the password functions, and only then goes to the function table of the configured
 * mode. The cells themselves are bytes in the target; this object keeps just the locks, the read
 * protection, the pending faults and the call log. Erase and program therefore go through the
 * range and lock checks here before they touch target memory.
 */
#include "sim/SimFlash.h"

namespace sim {

namespace {

constexpr int R8 = 0, R9 = 1, R10 = 2, R11 = 3, R12 = 4, R13 = 5, R14 = 6, R15 = 7;

// Join(0x00C0, 0x1234) is 0x00C01234; the cast comes first so that the shift is unsigned.
quint32 Join(quint16 segment, quint16 offset) { return (quint32(segment) << 16) | offset; }

}  // namespace

SimFlash::SimFlash(FlashOptions options) : opt_(std::move(options)) {}

quint32 SimFlash::base() const { return opt_.sectors.isEmpty() ? 0 : opt_.sectors.first().start; }

// Takes the largest sector end, so sectors after the first may be listed in any order. The result
// is exclusive, and 0 without sectors.
quint32 SimFlash::end() const {
    quint32 e = base();
    for (const FlashSector &s : opt_.sectors)
        e = std::max(e, s.start + s.length);
    return e;
}

void SimFlash::install(SimTarget &target) {
    for (int s = 0; s < opt_.sectors.size(); ++s)
        eraseSector(target, s);
    // The routine captures this object, which must outlive the target's use of it.
    target.setRoutine(opt_.entry, [this](SimTarget &t, quint32, const Registers &in) { return call(t, in); });
}

// Stores the calls to let pass, n - 1, with n below 1 taken as 1. A second request for the same
// function replaces the first.
void SimFlash::failNext(quint16 function, int n) { failures_.insert(function, std::max(1, n) - 1); }

QList<quint16> SimFlash::functions() const {
    QList<quint16> codes;
    for (const FlashCall &c : calls_)
        codes << c.in[R8];
    return codes;
}

// The range must fit in a single sector; one that crosses into a neighbour is refused.
bool SimFlash::inFlash(quint32 start, quint32 length) const {
    for (const FlashSector &s : opt_.sectors)
        if (start >= s.start && start + length <= s.start + s.length)
            return true;
    return false;
}

// Half-open ranges: one that ends exactly where a locked sector starts does not touch it. Lock
// keys are valid sector indexes because passwordFunction() checks them before inserting.
bool SimFlash::touchesLocked(quint32 start, quint32 length) const {
    for (auto it = locks_.cbegin(); it != locks_.cend(); ++it) {
        const FlashSector &s = opt_.sectors[it.key()];
        if (start < s.start + s.length && s.start < start + length)
            return true;
    }
    return false;
}

// An index outside the configured list reads as 0. With protection on and sector 2 locked, word 0
// gains 0x8004.
quint16 SimFlash::statusWord(int index) const {
    quint16 word = opt_.statusWords.value(index);
    if (index == 0) {
        if (protected_)
            word |= 0x8000;
        for (auto it = locks_.cbegin(); it != locks_.cend(); ++it)
            if (it.key() < 15)
                word |= quint16(1u << it.key());
    }
    return word;
}

quint16 SimFlash::program(SimTarget &t, quint32 target, quint32 buffer, int length) {
    if (length < 1 || !inFlash(target, quint32(length)))
        return BadArguments;
    if (touchesLocked(target, quint32(length)))
        return SectorLocked;
    quint16 result = Ok;
    for (int i = 0; i < length; ++i) {
        const quint8 wanted = t.byte(buffer + quint32(i));
        // A cell of 0xF0 programmed with 0x3C becomes 0x30 and fails to verify; the rest of the
        // burst is still written.
        const quint8 cell = t.byte(target + quint32(i)) & wanted;   // programming only clears bits
        t.setByte(target + quint32(i), cell);
        if (cell != wanted)
            result = VerifyFailed;
    }
    return result;
}

// Checks nothing itself: callers must have settled range and locks.
quint16 SimFlash::eraseRange(SimTarget &t, quint32 start, quint32 length) {
    t.write(start, QByteArray(int(length), char(opt_.blank)));
    return Ok;
}

quint16 SimFlash::eraseSector(SimTarget &t, int sector) {
    if (sector < 0 || sector >= opt_.sectors.size())
        return BadArguments;
    if (locks_.contains(sector))
        return SectorLocked;
    return eraseRange(t, opt_.sectors[sector].start, opt_.sectors[sector].length);
}

// Returns int so that -1, meaning "not mine", stays distinct from every status code.
int SimFlash::passwordFunction(SimTarget &t, const Registers &in) {
    const quint16 function = in[R8];
    if (function != 0x10 && function != 0x11 && function != 0x20 && function != 0x21)
        return -1;
    if (in[R9] != 8)
        return BadArguments;
    const QByteArray password = t.read(Join(in[R11], in[R10]), 8);
    if (function == 0x20 || function == 0x21) {
        const bool on = function == 0x20;
        // Switching on again also needs the current password; while protection is off, any
        // password is accepted.
        if (protected_ && protection_ != password)
            return WrongPassword;
        protected_ = on;
        protection_ = on ? password : QByteArray();
        return Ok;
    }
    const int sector = in[R14];
    if (in[R13] != opt_.module || sector >= opt_.sectors.size())
        return BadArguments;
    const auto lock = locks_.constFind(sector);
    // Locking a locked sector again needs its password too; unlocking an unlocked one succeeds.
    if (lock != locks_.cend() && lock.value() != password)
        return WrongPassword;
    if (function == 0x10)
        locks_.insert(sector, password);
    else
        locks_.remove(sector);
    return Ok;
}

RoutineResult SimFlash::call(SimTarget &t, const Registers &in) {
    RoutineResult r;
    r.registers = in;
    Registers &out = r.registers;
    const quint16 function = in[R8];
    const quint16 baseSegment = quint16(base() >> 16);
    quint16 status = UnknownFunction;
    // remove() uses the request up, so only one call hangs. It leaves the register bank and any
    // failure countdown untouched.
    if (hangs_.remove(function)) {
        r.returns = false;
        calls_ << FlashCall{in, in};
        return r;
    }

    auto it = failures_.find(function);
    // With n = 2 the stored 1 lets one call pass and drops to 0; the next call finds 0 and fails
    // without touching the flash.
    if (it != failures_.end() && it.value()-- == 0) {
        failures_.erase(it);
        status = Injected;
    } else if (const int done = passwordFunction(t, in); done >= 0) {
        status = quint16(done);
    } else if (opt_.mode == 1) {
        switch (function) {
        case 0x00:   // initialise
            ++initialisations_;
            clockKhz_ = in[R10];
            status = in[R9] == baseSegment ? Ok : BadArguments;
            if (status == Ok) {
                out[R9] = opt_.initBufferSegment;
                out[R10] = opt_.initBufferOffset;
                out[R11] = opt_.initBurstBlank;
            }
            break;
        case 0x02: {   // erase one sector
            const int sector = in[R12];
            // Index and start address must name the same sector, and the bound is tested before
            // the lookup. This mode passes the segment in the lower register of a pair, the other
            // mode in the higher.
            const bool named = in[R9] == baseSegment && sector < opt_.sectors.size()
                               && Join(in[R10], in[R11]) == opt_.sectors[sector].start;
            status = named ? eraseSector(t, sector) : BadArguments;
            r.durationMs = opt_.eraseMs;
            break;
        }
        case 0x03:   // program one burst
            // The burst length is the high byte: 0x80FF gives 128 bytes.
            status = in[R9] == baseSegment && in[R12] == 1
                         ? program(t, Join(in[R10], in[R11]), Join(in[R13], in[R14]), opt_.initBurstBlank >> 8)
                         : BadArguments;
            r.durationMs = opt_.programMs;
            break;
        case 0x05:   // status word
            status = Ok;
            out[R9] = statusWord(0);
            break;
        default:
            break;
        }
    } else {
        switch (function) {
        case 0x00:
            // R15 selects the step on entry and carries the status on return.
            if (in[R15] == 1) {   // a page into the assembly buffer
                asbPage_ = t.read(Join(in[R11], in[R10]), in[R9]);
                asbAddress_ = Join(in[R14], in[R13]);
                status = in[R9] >= 2 && in[R9] % 2 == 0 ? Ok : BadArguments;
                break;
            }
            status = in[R15] == 0 ? program(t, Join(in[R14], in[R13]), Join(in[R11], in[R10]), in[R9]) : BadArguments;
            r.durationMs = opt_.programMs;
            break;
        case 0x01:   // erase one sector of a module
            status = in[R13] == opt_.module ? eraseSector(t, in[R14]) : BadArguments;
            r.durationMs = opt_.eraseMs;
            break;
        case 0x06:
            // Index 0 is valid even with no configured words, since it still reports locks and
            // protection.
            status = in[R14] < std::max<qsizetype>(1, opt_.statusWords.size()) ? Ok : BadArguments;
            out[R9] = statusWord(in[R14]);
            break;
        case 0x88: {   // erase one wordline
            const quint32 start = Join(in[R14], in[R13]);
            // The test for a positive wordline guards the modulo against division by zero.
            const bool aligned = opt_.wordline > 0 && start % opt_.wordline == 0 && inFlash(start, opt_.wordline);
            status = !aligned                              ? BadArguments
                     : touchesLocked(start, opt_.wordline) ? SectorLocked
                                                           : eraseRange(t, start, opt_.wordline);
            r.durationMs = opt_.eraseMs;
            break;
        }
        default:
            break;
        }
    }
    out[R15] = status;
    // The driver returns through the monitor, which leaves R8..R15 in the
    // bank as they were when the driver returned.
    const quint32 bank = t.word(opt_.cpAddress);
    // Registers are words, so R8 lands at bank + 16 and R15 at bank + 30. R15 must already hold
    // the status here.
    for (int i = 0; i < 8; ++i)
        t.setWord(bank + quint32(2 * (8 + i)), out[i]);
    calls_ << FlashCall{in, out};
    return r;
}

}  // namespace sim
