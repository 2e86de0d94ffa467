// The simulated flash driver: its function codes in both driver modes, bits
// that programming can only clear, sector and wordline erases, status words,
// failures set by a test, sector locks and the read protection with their
// passwords, and the answer left in the register bank at CP.
#include "SimHost.h"
#include "sim/SimFlash.h"

#include <functional>
#include <gtest/gtest.h>

using namespace simtest;
using sim::FlashOptions;
using sim::Registers;
using sim::SimFlash;
using sim::SimTarget;

namespace {

// Two 0x100-byte sectors at 0x010000; the buffer at 0x00FC80.
FlashOptions TwoSectors(int mode) {
    FlashOptions o;
    o.mode = mode;
    // The sectors adjoin, so the flash ends at 0x0101FF. Calls name them by their index here, 0 or
    // 1.
    o.sectors = {{0x010000, 0x100}, {0x010100, 0x100}};
    // Gives two wordlines per sector, starting at offsets 0x00 and 0x80.
    o.wordline = 0x80;
    o.blank = 0xFF;
    o.module = 1;
    o.initBurstBlank = 0x10FF;   // Pravok: 16-byte bursts
    o.statusWords = {0x1234, 0x5678};
    return o;
}

// A target with the driver installed, a register bank and a filled buffer, built afresh for a
// test. The target is declared before the flash, so it is constructed first and destroyed last.
// Registers holds R8 to R15 in order: index 1 is R9 and index 7 is R15.
struct Board {
    explicit Board(int mode) : flash(TwoSectors(mode)) {
        flash.install(target);
        target.setWord(0xFE10, 0xFC00);   // CP: the bank at 0xFC00
        // The bank takes up 0xFC00 to 0xFC1F, so the buffer does not overlap it. The first 8 bytes
        // double as the password in the lock and protection tests.
        target.write(0x00FC80, hex("0102040810204080F0E0C0A0FFFE0000"));
    }
    // Keeps the registers and drops the returns flag, so a test about hanging has to use
    // flash.call itself.
    Registers call(Registers in) { return flash.call(target, in).registers; }
    SimTarget target;
    SimFlash flash;
};

// One driver call: before prepares the installed board, r15 is compared in all cases, and check
// looks at side effects. A null before or check is skipped.
struct CallCase {
    const char *name;
    int mode;
    std::function<void(Board &)> before;
    Registers in;
    quint16 r15;
    std::function<void(Board &, const Registers &)> check;
};

// Addresses are segment and offset: 0x0001 and 0x0010 mean 0x010010. Programming ANDs into the
// flash, so 01 over 0E leaves 00, which differs from the buffer and fails to verify. The call
// outside the flash starts inside at 0x0101F8, but its 16 bytes would run to 0x010207, past the
// end. The wordline case clears 0x01007F to 0x010081 and erases from 0x010080, so the first of the
// three bytes stays 00.
const CallCase kCalls[] = {
    {"tamrik program: buffer offset/segment in R10/R11, target in R13/R14", 0, nullptr,
     {0x00, 16, 0xFC80, 0x0000, 0, 0x0010, 0x0001, 0}, SimFlash::Ok,
     [](Board &b, const Registers &) {
         EXPECT_EQ(b.target.read(0x010010, 16), hex("0102040810204080F0E0C0A0FFFE0000"));
         // The byte right behind the 16 programmed ones must still be blank.
         EXPECT_EQ(b.target.byte(0x010020), 0xFF);
     }},
    {"tamrik program over unerased bits fails to verify and keeps the AND", 0,
     [](Board &b) { b.target.write(0x010010, hex("0E")); }, {0x00, 1, 0xFC80, 0, 0, 0x0010, 0x0001, 0},
     SimFlash::VerifyFailed, [](Board &b, const Registers &) { EXPECT_EQ(b.target.byte(0x010010), 0x00); }},
    {"tamrik program outside the flash", 0, nullptr, {0x00, 16, 0xFC80, 0, 0, 0x01F8, 0x0001, 0},
     SimFlash::BadArguments, nullptr},
    {"tamrik sector erase of module 1", 0, [](Board &b) { b.target.write(0x010100, hex("0000")); },
     {0x01, 0, 0, 0, 0, 1, 1, 0}, SimFlash::Ok,
     [](Board &b, const Registers &) { EXPECT_EQ(b.target.read(0x010100, 2), hex("FFFF")); }},
    {"tamrik sector erase of another module", 0, [](Board &b) { b.target.write(0x010100, hex("00")); },
     {0x01, 0, 0, 0, 0, 0, 1, 0}, SimFlash::BadArguments,
     [](Board &b, const Registers &) { EXPECT_EQ(b.target.byte(0x010100), 0x00); }},
    {"tamrik wordline erase takes the wordline's offset and segment", 0,
     [](Board &b) { b.target.write(0x01007F, hex("000000")); }, {0x88, 0, 0, 0, 0, 0x0080, 0x0001, 0},
     SimFlash::Ok, [](Board &b, const Registers &) { EXPECT_EQ(b.target.read(0x01007F, 3), hex("00FFFF")); }},
    {"tamrik wordline erase off a wordline start", 0, nullptr, {0x88, 0, 0, 0, 0, 0x0040, 0x0001, 0},
     SimFlash::BadArguments, nullptr},
    {"tamrik status word by index in R14, returned in R9", 0, nullptr, {0x06, 0, 0, 0, 0, 0, 1, 0}, SimFlash::Ok,
     [](Board &, const Registers &out) { EXPECT_EQ(out[1], 0x5678); }},
    {"tamrik assembly-buffer page: R15 1, taken from the buffer, nothing programmed", 0, nullptr,
     {0x00, 4, 0xFC80, 0x0000, 0, 0x0010, 0x0001, 1}, SimFlash::Ok,
     [](Board &b, const Registers &) {
         EXPECT_EQ(b.flash.assemblyPage(), hex("01020408"));
         EXPECT_EQ(b.flash.assemblyAddress(), 0x010010u);
         // With R15 set to 1 the page is held by the driver, and the flash itself stays blank.
         EXPECT_EQ(b.target.byte(0x010010), 0xFF);
     }},
    {"tamrik assembly-buffer page of an odd count", 0, nullptr, {0x00, 3, 0xFC80, 0x0000, 0, 0x0010, 0x0001, 1},
     SimFlash::BadArguments, nullptr},
    {"tamrik function it does not know", 0, nullptr, {0x42, 0, 0, 0, 0, 0, 0, 0}, SimFlash::UnknownFunction, nullptr},
    {"pravok initialisation answers buffer, burst size and blank", 1, nullptr, {0x00, 0x0001, 20000, 0, 0, 0, 0, 0},
     SimFlash::Ok,
     [](Board &b, const Registers &out) {
         // R9 and R10 together give the buffer's segment and offset, 0x00FC80.
         EXPECT_EQ(out[1], 0x0000);
         EXPECT_EQ(out[2], 0xFC80);
         EXPECT_EQ(out[3], 0x10FF);
         // The 20000 passed in R10 is the clock in kHz.
         EXPECT_EQ(b.flash.lastClockKhz(), 20000);
     }},
    {"pravok initialisation with another flash base", 1, nullptr, {0x00, 0x0002, 20000, 0, 0, 0, 0, 0},
     SimFlash::BadArguments, nullptr},
    {"pravok program: target segment/offset in R10/R11, buffer in R13/R14", 1, nullptr,
     {0x03, 0x0001, 0x0001, 0x0100, 1, 0x0000, 0xFC80, 0}, SimFlash::Ok,
     [](Board &b, const Registers &) {
         // No register carries a length here; the 16 bytes come from the burst size.
         EXPECT_EQ(b.target.read(0x010100, 16), hex("0102040810204080F0E0C0A0FFFE0000"));
     }},
    {"pravok sector erase names the sector's start and index", 1, [](Board &b) { b.target.write(0x010100, hex("00")); },
     {0x02, 0x0001, 0x0001, 0x0100, 1, 0, 0, 0}, SimFlash::Ok,
     [](Board &b, const Registers &) { EXPECT_EQ(b.target.byte(0x010100), 0xFF); }},
    {"pravok sector erase whose start is not the sector's", 1, nullptr, {0x02, 0x0001, 0x0001, 0x0000, 1, 0, 0, 0},
     SimFlash::BadArguments, nullptr},
    {"pravok status word in R9", 1, nullptr, {0x05, 0x0001, 0, 0, 0, 0, 0, 0}, SimFlash::Ok,
     [](Board &, const Registers &out) { EXPECT_EQ(out[1], 0x1234); }},
    {"pravok does not know the tamrik wordline erase", 1, nullptr, {0x88, 0, 0, 0, 0, 0x0080, 0x0001, 0},
     SimFlash::UnknownFunction, nullptr},
};

TEST(SimFlashDriver, EachFunctionCodeWorksOnTheFlashAndAnswersInR15AndTheBank) {
    for (const CallCase &c : kCalls) {
        SCOPED_TRACE(c.name);
        // A new board per case keeps programmed bytes and register values from reaching the next
        // one.
        Board b(c.mode);
        if (c.before)
            c.before(b);
        const Registers out = b.call(c.in);
        EXPECT_EQ(out[7], c.r15);
        // The bank must hold the answer after refused calls too. With CP at 0xFC00, R8 lies at
        // 0xFC10 and R15 at 0xFC1E.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(b.target.word(0xFC00 + 2 * (8 + i)), out[i]) << "R" << 8 + i << " in the bank";
        if (c.check)
            c.check(b, out);
    }
}

TEST(SimFlashDriver, InstallErasesTheFlashToItsBlankValue) {
    FlashOptions o = TwoSectors(0);
    o.blank = 0x00;
    SimFlash flash(o);
    SimTarget target;
    // Puts a non-blank value in the last flash byte before install, so an erase that stopped short
    // of the end would show.
    target.write(0x0101FF, hex("55"));
    flash.install(target);
    EXPECT_EQ(target.read(0x010000, 0x200), QByteArray(0x200, '\0'));
}

TEST(SimFlashDriver, AFailureSetForTheNthCallOfAFunctionHitsOnlyThatCall) {
    Board b(0);
    // The second argument counts calls of this function code alone: the status read in between
    // does not use up the count, and the failure is gone after it has struck once.
    b.flash.failNext(0x01, 2);
    const Registers erase{0x01, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(b.call(erase)[7], SimFlash::Ok);
    EXPECT_EQ(b.call({0x06, 0, 0, 0, 0, 0, 0, 0})[7], SimFlash::Ok) << "other functions do not count";
    EXPECT_EQ(b.call(erase)[7], SimFlash::Injected);
    EXPECT_EQ(b.call(erase)[7], SimFlash::Ok);
    // The call that was made to fail is logged like the others.
    EXPECT_EQ(b.flash.functions(), (QList<quint16>{0x01, 0x06, 0x01, 0x01}));
}

TEST(SimFlashDriver, TheMonitorsCallFrameReachesTheDriverAndReturnsItsRegisters) {
    sim::SimOptions options;
    // Starts with the monitor already running, so the frame can be sent without the launch
    // sequence.
    options.monitorRunning = true;
    SimTarget target(options);
    SimFlash flash(TwoSectors(0));
    flash.install(target);
    SimHost host(target);
    // C_CALL at 0x00E000 with R8..R15: a status read of word 0.
    host.send(hex("9F 00 E0 00") + hex("0600") + QByteArray(14, 0));
    // One byte, then the eight registers as 16 bytes, then one closing byte. R8 therefore starts
    // at offset 1 and R15 at 1 + 14 = 15. Low bytes come first, so 06 00 34 12 is function 0x0006
    // and status word 0x1234.
    const QByteArray answer = host.take(1 + 16 + 1);
    ASSERT_EQ(answer.size(), 18);
    EXPECT_EQ(answer.mid(1, 4), hex("06003412"));
    EXPECT_EQ(answer.mid(15, 2), hex("0000")) << "R15";
}

// Lock, unlock, protect and unprotect take the same codes in both modes:
// the password's 8 bytes at R11:R10; R13 the module, R14 the sector.
Registers Password(quint16 function, quint16 bufferOffset, quint16 sector = 0) {
    // The sector lock codes 0x10 and 0x11 pass module 1, the one the flash is set up with. The
    // read protection codes 0x20 and 0x21 pass 0, and callers leave the sector at 0.
    return {function, 8, bufferOffset, 0x0000, 0, quint16(function < 0x20 ? 1 : 0), sector, 0};
}

TEST(SimFlashDriver, ALockedSectorRefusesEraseAndProgramUntilUnlockedWithItsPassword) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Board b(mode);
        // Lies directly behind the 16-byte buffer, so both passwords are in memory at once.
        b.target.write(0x00FC90, hex("4F74686572202020"));   // another password
        // The same sector and addresses are written in the register layout of the mode, so one
        // list of steps serves both.
        const Registers erase1 = mode == 0 ? Registers{0x01, 0, 0, 0, 0, 1, 1, 0}
                                           : Registers{0x02, 0x0001, 0x0001, 0x0100, 1, 0, 0, 0};
        const Registers program1 = mode == 0 ? Registers{0x00, 16, 0xFC80, 0, 0, 0x0100, 0x0001, 0}
                                             : Registers{0x03, 0x0001, 0x0001, 0x0100, 1, 0x0000, 0xFC80, 0};
        // The steps share one board and their order matters: the refusals depend on the lock set
        // first, and the erase succeeds after the right unlock. Locking a locked sector with
        // another password is refused rather than replacing the password. Unlocking sector 0,
        // which was never locked, gives Ok even with the other password.
        const struct {
            const char *name;
            Registers in;
            quint16 r15;
        } steps[] = {
            {"lock sector 1", Password(0x10, 0xFC80, 1), SimFlash::Ok},
            {"erase it", erase1, SimFlash::SectorLocked},
            {"program it", program1, SimFlash::SectorLocked},
            {"lock it again with another password", Password(0x10, 0xFC90, 1), SimFlash::WrongPassword},
            {"unlock with another password", Password(0x11, 0xFC90, 1), SimFlash::WrongPassword},
            {"lock with the wrong module", {0x10, 8, 0xFC80, 0, 0, 0, 0, 0}, SimFlash::BadArguments},
            {"a password that is not 8 bytes", {0x11, 6, 0xFC80, 0, 0, 1, 1, 0}, SimFlash::BadArguments},
            {"unlock with its password", Password(0x11, 0xFC80, 1), SimFlash::Ok},
            {"erase it now", erase1, SimFlash::Ok},
            {"unlock a sector that is not locked", Password(0x11, 0xFC90, 0), SimFlash::Ok},
        };
        for (const auto &step : steps)
            EXPECT_EQ(b.call(step.in)[7], step.r15) << step.name;
        EXPECT_FALSE(b.flash.isLocked(1));
    }
}

TEST(SimFlashDriver, TheReadProtectionComesOffOnlyWithItsPasswordAndTheFirstStatusWordShowsTheState) {
    Board b(0);
    b.target.write(0x00FC90, hex("4F74686572202020"));
    EXPECT_EQ(b.call(Password(0x10, 0xFC80, 1))[7], SimFlash::Ok);
    EXPECT_EQ(b.call(Password(0x20, 0xFC80))[7], SimFlash::Ok);
    EXPECT_TRUE(b.flash.isProtected());
    // Bit 15 shows the read protection and bit 1 the lock of sector 1. Neither is set in 0x1234,
    // so the word reads 0x9236.
    EXPECT_EQ(b.call({0x06, 0, 0, 0, 0, 0, 0, 0})[1], 0x1234 | 0x8000 | 0x0002) << "protection and sector 1";
    EXPECT_EQ(b.call({0x06, 0, 0, 0, 0, 0, 1, 0})[1], 0x5678) << "the other words keep their values";
    EXPECT_EQ(b.call(Password(0x21, 0xFC90))[7], SimFlash::WrongPassword);
    EXPECT_TRUE(b.flash.isProtected());
    EXPECT_EQ(b.call(Password(0x21, 0xFC80))[7], SimFlash::Ok);
    EXPECT_FALSE(b.flash.isProtected());
    // Removing the protection clears bit 15 and leaves the sector lock, so 0x1236 remains.
    EXPECT_EQ(b.call({0x06, 0, 0, 0, 0, 0, 0, 0})[1], 0x1234 | 0x0002);
}

TEST(SimFlashDriver, ADriverSetToHangNeverReturnsFromThatOneCall) {
    Board b(0);
    b.flash.hangNext(0x20);
    SimTarget &t = b.target;
    // Called on the flash directly because the returns flag is needed here.
    EXPECT_FALSE(b.flash.call(t, Password(0x20, 0xFC80)).returns);
    // The hanging call must leave the protection off, although its password and registers are the
    // ones that succeed next.
    EXPECT_FALSE(b.flash.isProtected());
    EXPECT_TRUE(b.flash.call(t, Password(0x20, 0xFC80)).returns);
    EXPECT_TRUE(b.flash.isProtected());
}

}  // namespace
