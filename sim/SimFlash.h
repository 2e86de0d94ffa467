#pragma once
// A flash memory with its driver program in target RAM, as the board runs
// them: the driver is a routine at its entry address that takes a function
// code in R8 and arguments in R9..R15, works on the target's memory and
// answers in the registers, which it also leaves in the register bank that
// CP points at. Flash bits can only be cleared by programming and set by an
// erase, so a burst programmed without its erase fails to verify. A sector
// locked with a password refuses erase and program until it is unlocked
// with the same password; the read protection is switched off only with
// the password it was switched on with.
#include "sim/SimTarget.h"

#include <QList>
#include <QSet>

namespace sim {

struct FlashSector {
    quint32 start = 0;
    quint32 length = 0;
};

struct FlashOptions {
    int mode = 0;                   // 0: function codes of the Tamrik mode, 1: of the Pravok mode
    quint32 entry = 0x00E000;       // where the driver is called
    QList<FlashSector> sectors;     // sector n is sectors[n]; the first starts at the flash base
    quint32 wordline = 0x100;       // bytes of one wordline (function 0x88)
    quint8 blank = 0xFF;            // value of an erased byte
    int module = 0;                 // module number the Tamrik mode's erase expects in R13
    // What the Pravok initialisation answers: buffer segment and offset, and
    // burst size (high byte) with blank value (low byte).
    quint16 initBufferSegment = 0;
    quint16 initBufferOffset = 0xFC80;
    quint16 initBurstBlank = 0x80FF;
    // Returned in R9 by the status reads, by index. The first word also
    // shows the driver's state: bit 15 the read protection, bit s (below
    // 15) sector s locked.
    QList<quint16> statusWords;
    quint32 cpAddress = 0xFE10;     // the context pointer: R0 of the register bank
    // Driver time per call, in ms, on the target.
    int programMs = 0;
    int eraseMs = 0;
};

// One call the driver served.
struct FlashCall {
    Registers in{};
    Registers out{};
};

class SimFlash {
public:
    // R15 codes the driver answers a failure with.
    static constexpr quint16 Ok = 0;
    static constexpr quint16 VerifyFailed = 1;     // a bit to be programmed was not erased
    static constexpr quint16 BadArguments = 2;     // an address, sector or module the flash does not have
    static constexpr quint16 Injected = 3;         // a failure set by failNext
    static constexpr quint16 SectorLocked = 4;     // an erase or program of a locked sector
    static constexpr quint16 WrongPassword = 5;    // an unlock or unprotect with another password
    static constexpr quint16 UnknownFunction = 0xFF;

    explicit SimFlash(FlashOptions options);

    // Installs the driver at its entry address and erases the flash.
    void install(SimTarget &target);
    // The driver's routine: what the call does to `target` and answers.
    RoutineResult call(SimTarget &target, const Registers &in);

    // The n-th coming call (1: the next) with function code `function`
    // fails with Injected in R15.
    void failNext(quint16 function, int n = 1);
    // The next call with function code `function` never returns to the
    // monitor, so the call itself fails.
    void hangNext(quint16 function) { hangs_.insert(function); }

    const FlashOptions &options() const { return opt_; }
    const QList<FlashCall> &calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Function codes of the calls served, in order.
    QList<quint16> functions() const;
    int initialisations() const { return initialisations_; }
    quint16 lastClockKhz() const { return clockKhz_; }
    bool isLocked(int sector) const { return locks_.contains(sector); }
    bool isProtected() const { return protected_; }
    // The last page taken into the assembly buffer, and its page address.
    const QByteArray &assemblyPage() const { return asbPage_; }
    quint32 assemblyAddress() const { return asbAddress_; }
    // The first status word as the driver answers it.
    quint16 statusWord(int index) const;
    // The flash's range, from the first sector's start to the last one's end.
    quint32 base() const;
    quint32 end() const;

private:
    quint16 program(SimTarget &t, quint32 target, quint32 buffer, int length);
    quint16 eraseSector(SimTarget &t, int sector);
    quint16 eraseRange(SimTarget &t, quint32 start, quint32 length);
    bool inFlash(quint32 start, quint32 length) const;
    bool touchesLocked(quint32 start, quint32 length) const;
    // The password functions, the same codes in both modes; -1 when
    // `function` is none of them.
    int passwordFunction(SimTarget &t, const Registers &in);


    FlashOptions opt_;
    QList<FlashCall> calls_;
    QHash<quint16, int> failures_;   // function code: calls to let pass before failing
    QSet<quint16> hangs_;
    QHash<int, QByteArray> locks_;   // sector: the password it was locked with
    bool protected_ = false;
    QByteArray asbPage_;
    quint32 asbAddress_ = 0;
    QByteArray protection_;          // the password of the read protection
    int initialisations_ = 0;
    quint16 clockKhz_ = 0;
};

}  // namespace sim
