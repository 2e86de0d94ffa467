// Sector erase, lock and unlock, read protection and status words against
// the simulated flash driver: the registers each operation sends in both
// driver modes, how it judges the answer and the line it writes, the
// password block and where the password is left, and the refusals before
// anything is sent.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "flash/MSectors.h"
#include "tests/support/FlashFixture.h"
#include "tests/support/KernelFixture.h"

#include <functional>

using namespace testing_support;
using MPreferences::MemUnits;

namespace {

// Runs the MFlash operations on sectors, read protection and status words against a simulated
// driver and compares the return code, the registers sent and the terminal text. Most tests walk a
// table: Fresh builds a new board, an optional step prepares it, the operation runs, and Sent and
// OperationLines filter what it left behind. The memory units, the run state, the terminal and
// statusValue are global, so a case has to reset what an earlier one or its own preparation
// changed before it compares anything. Two further tests put several flash units side by side to
// check module numbers and the reloading of the driver.
constexpr quint16 Tamrik = MPreferences::DriverModeTamrik;
constexpr quint16 Pravok = MPreferences::DriverModePravok;

// An IFLASH unit of four 0x1000-byte sectors at 0x010000, its buffer at
// 0x00FC80, two status words.
FlashUnitShape Board(int16_t mode) {
    // Name, base, sectors, entry and buffer come from the defaults of FlashUnitShape; tests that
    // add a second unit override them so that the units do not collide.
    FlashUnitShape s;
    s.mode = mode;
    // The two values differ so that reading the wrong index shows up in the result.
    s.statusWords = {{"FSR0", 0x1234}, {"FSR1", 0x5678}};
    return s;
}

class Sectors : public FlashTest {
protected:
    // A fresh board in the driver mode; the first call loads the driver.
    sim::SimFlash &Fresh(int16_t mode) {
        // The old board goes first, so the new unit is number 0, the number the operations in the
        // tables use.
        NextBoard();
        return AddFlash(Board(mode));
    }
    // The calls but the Pravok initialisation.
    static QList<sim::Registers> Sent(const sim::SimFlash &flash) {
        QList<sim::Registers> sent;
        // The first register holds the function code. Code 0x00 is dropped only when the mode is
        // not 0, so a stray 0x00 call in mode 0 would still fail the comparison.
        for (const sim::FlashCall &c : flash.calls())
            if (flash.options().mode == 0 || c.in[0] != 0x00)
                sent << c.in;
        return sent;
    }
    // Lines the operations write (the driver load's aside).
    QStringList OperationLines() const {
        // Error lines start with an asterisk too and are kept, so comparing with a single expected
        // line also proves that no success line stands beside an error and no second line was
        // written.
        QStringList lines;
        for (const QString &line : Terminal().split("\r\n"))
            if (line.startsWith('*') && !line.contains("loading driver") && !line.startsWith("*Download"))
                lines << line;
        return lines;
    }
};

// One operation that must succeed. The functions before and check may be null; run has to return 0
// and cause exactly one driver call besides the initialisation.
struct OperationCase {
    const char *name;
    int16_t mode;
    std::function<void(sim::SimFlash &)> before;   // on the board, before the operation
    std::function<int16_t()> run;
    // The eight registers in order, function code first. A 24-bit address takes two of them: the
    // buffer 0x00FC80 goes out as 0xFC80 and then 0x0000.
    sim::Registers sent;
    QString line;
    // Looks at the simulated memory or flash after the run, for effects that registers and text do
    // not show.
    std::function<void(sim::SimTarget &, sim::SimFlash &)> check;
};

// Receives the word kStatus reads. It is global because the lambdas below capture nothing, and -1
// lies outside the 16-bit range, so it marks a value that was not set.
int32_t statusValue = -1;

// Sector 2 of unit 0 starts at 0x010000 + 2 * 0x1000 = 0x012000, the address the erase checks
// read.
const auto kErase = [] { return MFlash::EraseSector(0, 2); };
// Lock and unlock must use the same password and sector, since the unlock cases prepare their
// board with kLock. Six characters also make the padding to eight visible.
const auto kLock = [] { return MFlash::LockSector(0, 2, "Secret", 6); };
const auto kUnlock = [] { return MFlash::UnlockSector(0, 2, "Secret", 6); };
const auto kProtect = [] { return MFlash::Protect(0, "Secret", 6); };
const auto kUnprotect = [] { return MFlash::Unprotect(0, "Secret", 6); };
const auto kStatus = [] { return MFlash::ReadStatus(0, 1, statusValue); };

// What the lock, unlock, protect and unprotect calls leave in the driver's
// buffer in target RAM.
QByteArray SecretBlock() { return QByteArray("Secret  "); }

// The two modes differ in erase and status. Tamrik erases with code 0x01 and the sector in the
// seventh register. Pravok uses 0x02 with the upper word of the base, 0x0001, the sector start
// 0x012000 split into 0x0001 and 0x2000, and then sector 2. The password operations send identical
// registers in both modes.
TEST_F(Sectors, EachOperationSendsItsRegistersAndWritesItsLineInEachDriverMode) {
    const OperationCase cases[] = {
        {"tamrik erase: module and sector", Tamrik, nullptr, kErase, {0x01, 0, 0, 0, 0, 0, 2, 0},
         "*Erase: Sector 2 in IFLASH successfully erased",
         [](sim::SimTarget &t, sim::SimFlash &) { EXPECT_EQ(t.read(0x012000, 2), QByteArray(2, '\xFF')); }},
        {"pravok erase: flash base, sector start and sector", Pravok, nullptr, kErase,
         {0x02, 0x0001, 0x0001, 0x2000, 2, 0, 0, 0}, "*Erase: Sector 2 in IFLASH successfully erased",
         [](sim::SimTarget &t, sim::SimFlash &) { EXPECT_EQ(t.read(0x012000, 2), QByteArray(2, '\xFF')); }},
        {"tamrik lock", Tamrik, nullptr, kLock, {0x10, 8, 0xFC80, 0x0000, 0, 0, 2, 0},
         "*Lock: IFLASH successfully locked",
         [](sim::SimTarget &t, sim::SimFlash &f) {
             EXPECT_TRUE(f.isLocked(2));
             EXPECT_EQ(t.read(0x00FC80, 8), SecretBlock());
         }},
        {"pravok lock keeps the code of the other mode", Pravok, nullptr, kLock,
         {0x10, 8, 0xFC80, 0x0000, 0, 0, 2, 0}, "*Lock: IFLASH successfully locked",
         [](sim::SimTarget &, sim::SimFlash &f) { EXPECT_TRUE(f.isLocked(2)); }},
        {"tamrik unlock", Tamrik, [](sim::SimFlash &) { kLock(); }, kUnlock, {0x11, 8, 0xFC80, 0x0000, 0, 0, 2, 0},
         "*Unlock: Sector 2 in IFLASH successfully unlocked",
         [](sim::SimTarget &, sim::SimFlash &f) { EXPECT_FALSE(f.isLocked(2)); }},
        {"pravok unlock", Pravok, [](sim::SimFlash &) { kLock(); }, kUnlock, {0x11, 8, 0xFC80, 0x0000, 0, 0, 2, 0},
         "*Unlock: Sector 2 in IFLASH successfully unlocked",
         [](sim::SimTarget &, sim::SimFlash &f) { EXPECT_FALSE(f.isLocked(2)); }},
        {"tamrik protect", Tamrik, nullptr, kProtect, {0x20, 8, 0xFC80, 0x0000, 0, 0, 0, 0},
         "*Protect: IFLASH successfully protected",
         [](sim::SimTarget &t, sim::SimFlash &f) {
             EXPECT_TRUE(f.isProtected());
             EXPECT_EQ(t.read(0x00FC80, 8), SecretBlock());
         }},
        {"pravok protect", Pravok, nullptr, kProtect, {0x20, 8, 0xFC80, 0x0000, 0, 0, 0, 0},
         "*Protect: IFLASH successfully protected",
         [](sim::SimTarget &, sim::SimFlash &f) { EXPECT_TRUE(f.isProtected()); }},
        {"tamrik unprotect", Tamrik, [](sim::SimFlash &) { kProtect(); }, kUnprotect,
         {0x21, 8, 0xFC80, 0x0000, 0, 0, 0, 0}, "*Unprotect: Read protection of IFLASH successfully removed",
         [](sim::SimTarget &, sim::SimFlash &f) { EXPECT_FALSE(f.isProtected()); }},
        {"pravok unprotect", Pravok, [](sim::SimFlash &) { kProtect(); }, kUnprotect,
         {0x21, 8, 0xFC80, 0x0000, 0, 0, 0, 0}, "*Unprotect: Read protection of IFLASH successfully removed",
         [](sim::SimTarget &, sim::SimFlash &f) { EXPECT_FALSE(f.isProtected()); }},
        {"tamrik status word by index", Tamrik, nullptr, kStatus, {0x06, 0, 0, 0, 0, 0, 1, 0},
         "*Status: Statusword 1 in IFLASH read: FSR1=5678",
         [](sim::SimTarget &, sim::SimFlash &) { EXPECT_EQ(statusValue, 0x5678); }},
        // The Pravok driver has one status word; the line names the one asked for.
        {"pravok status: the flash base, no index", Pravok, nullptr, kStatus, {0x05, 0x0001, 0, 0, 0, 0, 0, 0},
         "*Status: Statusword 1 in IFLASH read: FSR1=1234",
         [](sim::SimTarget &, sim::SimFlash &) { EXPECT_EQ(statusValue, 0x1234); }},
        {"a status word below 0x1000 keeps four digits", Tamrik, nullptr,
         [] { MemUnits[0].StatusCount = 3; MemUnits[0].StatusWords[2].Name = "LOCKS"; return MFlash::ReadStatus(0, 0, statusValue); },
         {0x06, 0, 0, 0, 0, 0, 0, 0}, "*Status: Statusword 0 in IFLASH read: FSR0=1234", nullptr},
    };
    for (const OperationCase &c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimFlash &flash = Fresh(c.mode);
        // Zeros at the start of sector 2 make the erase visible: reading FF FF there afterwards
        // can then only come from the operation.
        link_->target().write(0x012000, QByteArray(2, '\0'));
        // Unlock and unprotect need a board that is already locked or protected. That preparation
        // calls the driver and writes lines itself, so both records are emptied before the tested
        // call.
        if (c.before) {
            c.before(flash);
            flash.clearCalls();
            TerminalLog::instance().ClearTerminal();
        }
        // An earlier status case leaves its word here, which could hide a read that sets nothing.
        statusValue = -1;
        EXPECT_EQ(c.run(), 0) << Terminal().toStdString();
        // Comparing whole lists also catches a call sent twice or an extra one before it.
        EXPECT_EQ(Sent(flash), QList<sim::Registers>{c.sent});
        EXPECT_EQ(OperationLines(), QStringList{c.line});
        if (c.check)
            c.check(link_->target(), flash);
        // A successful operation must not drop the connection.
        EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    }
}

// One way to fail, run in both driver modes. The fault function is told the mode because the code
// to spoil differs: erase is 0x02 in Pravok and 0x01 in Tamrik, status 0x05 and 0x06.
struct FailureCase {
    const char *name;
    std::function<void(sim::SimFlash &, bool pravok)> fault;
    std::function<int16_t()> run;
    QString line;
};

// The causes are a failure answered by the driver, a driver that hangs and a password block that
// cannot be written. They all end in the same way: result -2 and one error line naming the
// operation. The password cases lock or protect with "Other" and then try "Secret".
TEST_F(Sectors, AFailureTheDriverAnswersOrACallThatFailsIsNeverReportedAsDone) {
    const FailureCase cases[] = {
        {"erase answered with a failure", [](sim::SimFlash &f, bool pravok) { f.failNext(pravok ? 0x02 : 0x01); },
         kErase, "*ERROR: Erase not successful"},
        {"erase of a locked sector", [](sim::SimFlash &, bool) { kLock(); }, kErase, "*ERROR: Erase not successful"},
        {"lock answered with a failure", [](sim::SimFlash &f, bool) { f.failNext(0x10); }, kLock,
         "*ERROR: Lock not successful"},
        {"unlock with another password", [](sim::SimFlash &, bool) { MFlash::LockSector(0, 2, "Other", 5); },
         kUnlock, "*ERROR: Unlock not successful"},
        {"protect answered with a failure", [](sim::SimFlash &f, bool) { f.failNext(0x20); }, kProtect,
         "*ERROR: Protect not successful"},
        {"unprotect with another password", [](sim::SimFlash &, bool) { MFlash::Protect(0, "Other", 5); },
         kUnprotect, "*ERROR: Unprotect not successful"},
        {"status answered with a failure", [](sim::SimFlash &f, bool pravok) { f.failNext(pravok ? 0x05 : 0x06); },
         kStatus, "*ERROR: Read Status not successful"},
        {"a driver that never returns", [](sim::SimFlash &f, bool) { f.hangNext(0x10); }, kLock,
         "*ERROR: Lock not successful"},
        {"a password block that cannot be written",
         [](sim::SimFlash &, bool) { MemUnits[0].DriverBufferAddress = 0x00F600; /* over the monitor */ }, kProtect,
         "*ERROR: Protect not successful"},
    };
    // Nine cases in two modes give eighteen fresh boards.
    for (const int16_t mode : {Tamrik, Pravok})
        for (const FailureCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == Pravok ? ", pravok" : ", tamrik"));
            sim::SimFlash &flash = Fresh(mode);
            // Loading the driver now keeps the fault from hitting the load instead of the tested
            // operation. Sector 3 is used so that sector 2 stays untouched. A failure here ends
            // the whole test, not just this case.
            ASSERT_EQ(MFlash::EraseSector(0, 3), 0);   // the driver is loaded
            c.fault(flash, mode == Pravok);
            // Some faults are set by a lock or protect that succeeds and writes its own line; only
            // the output of the tested call may remain.
            TerminalLog::instance().ClearTerminal();
            statusValue = -1;
            EXPECT_EQ(c.run(), -2);
            EXPECT_EQ(OperationLines(), QStringList{c.line});
            // ReadStatus returns its value through the reference, so a caller's variable must keep
            // its old content when the result is negative.
            EXPECT_EQ(statusValue, -1) << "a failed read sets no value";
        }
}

// The length limits the text first, then the block is cut or filled to eight bytes: "abcdef" with
// length 3 gives "abc" and five blanks, ten digits give the first eight. In the Latin-1 case the
// second character is the single byte E4, where UTF-8 would take two and shift the padding.
TEST_F(Sectors, ThePasswordBlockIsEightBytesPaddedWithBlanksOrCut) {
    const struct {
        const char *name;
        QString password;
        int16_t length;
        QByteArray block;
    } cases[] = {
        {"empty", "", 0, "        "},
        {"short", "ab", 2, "ab      "},
        {"eight", "12345678", 8, "12345678"},
        {"ten characters send their first eight", "0123456789", 10, "01234567"},
        {"a length shorter than the text", "abcdef", 3, "abc     "},
        {"Latin-1", QString::fromUtf8("pä"), 2, QByteArray("p\xE4      ", 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MFlash::PasswordBlock(c.password, c.length), c.block);
    }
    // The block reaches the driver's buffer, and the image keeps no trace of it.
    Fresh(Tamrik);
    // This is the last byte of the block, 0x00FC80 + 7, defined in the image beforehand. The loop
    // below therefore also proves that existing content of the buffer range is cleared.
    MMemory::PutByte(0x00FC87, 0x55);
    ASSERT_EQ(MFlash::Protect(0, "0123456789", 10), 0);
    EXPECT_EQ(link_->target().read(0x00FC80, 8), QByteArray("01234567"));
    // Value and defined mark are both checked, since a byte set to 0 but still marked as defined
    // would remain part of the image.
    for (int32_t a = 0x00FC80; a < 0x00FC88; ++a) {
        EXPECT_EQ(MMemory::GetByte(a), 0) << std::hex << a;
        EXPECT_FALSE(MMemory::IsDefined(a)) << std::hex << a;
    }
}

// The units stand in the order FLASH, IFLASH, IFLASH and get the modules 0xFF, 0 and 1. The unit
// index and the module number therefore differ: unit 2 is module 1.
TEST_F(Sectors, ModuleNumbersFollowTheInternalFlashUnitsBeforeTheUnit) {
    // A FLASH unit first has no IFLASH unit at or before it: module 0x00FF.
    FlashUnitShape external = Board(Tamrik);
    external.name = "XFLASH";
    external.type = "FLASH";
    sim::SimFlash &first = AddFlash(external);
    FlashUnitShape internal = Board(Tamrik);   // module 0
    // Base, driver entry and driver file must be its own, because three units exist on this board
    // at once.
    internal.base = 0x100000;
    internal.entry = 0x00D000;
    internal.driverPath = "drivers/second.hex";
    AddFlash(internal);
    FlashUnitShape second = Board(Tamrik);   // module 1
    second.name = "IFLASH2";
    second.base = 0x200000;
    second.entry = 0x00C000;
    second.driverPath = "drivers/third.hex";
    sim::SimFlash &last = AddFlash(second);

    EXPECT_EQ(MFlash::EraseSector(0, 1), 0) << Terminal().toStdString();
    EXPECT_EQ(MFlash::LockSector(0, 1, "x", 1), 0);
    // The sixth register carries the module, in the erase and in the lock call alike.
    EXPECT_EQ(first.calls()[0].in[5], 0xFF);
    EXPECT_EQ(first.calls()[1].in[5], 0xFF);
    EXPECT_EQ(MFlash::EraseSector(2, 3), 0) << Terminal().toStdString();
    // Module 1 and sector 3 sit next to each other, so the full comparison would reveal them
    // swapped.
    EXPECT_EQ(last.calls()[0].in, (sim::Registers{0x01, 0, 0, 0, 0, 1, 3, 0}));
    EXPECT_EQ(LinesStartingWith("*Erase: Sector"), (QStringList{"*Erase: Sector 1 in XFLASH successfully erased",
                                                          "*Erase: Sector 3 in IFLASH2 successfully erased"}));
}

// Unit 0 loads for its erase and not again for its lock. The erase in unit 1 loads the second
// driver, so the unlock in unit 0 has to load the first one once more. That makes three loads,
// each writing two lines, the second with the path.
TEST_F(Sectors, TheDriverIsLoadedOnceAndAgainAfterAnotherUnitsOperation) {
    AddFlash(Board(Tamrik));
    FlashUnitShape other = Board(Tamrik);
    other.name = "IFLASH2";
    other.base = 0x100000;
    other.entry = 0x00D000;
    other.driverPath = "drivers/second.hex";
    AddFlash(other);
    // A selection made before the operations, outside both flash units' drivers, shows whether
    // loading disturbs the user's list.
    MSelections::AddSelection(0x020000, 0x02000F);
    EXPECT_EQ(MFlash::EraseSector(0, 0), 0);
    EXPECT_EQ(MFlash::LockSector(0, 0, "pw", 2), 0);
    EXPECT_EQ(MFlash::EraseSector(1, 0), 0);
    EXPECT_EQ(MFlash::UnlockSector(0, 0, "pw", 2), 0);
    // The prefix names the operation that caused the load, so the last pair starts with Unlock and
    // no pair starts with Lock.
    EXPECT_EQ(LinesStartingWith("*").filter("loading driver "),
              (QStringList{"*Erase: loading driver ", "*Erase: loading driver drivers/flash.hex",
                           "*Erase: loading driver ", "*Erase: loading driver drivers/second.hex",
                           "*Unlock: loading driver ", "*Unlock: loading driver drivers/flash.hex"}));
    // The count is asserted first because the next line reads entry 0.
    ASSERT_EQ(MSelections::SelectionList.SelectionCount, 1) << "the selection list is given back";
    EXPECT_EQ(MSelections::SelectionList.SelectionStart[0], 0x020000);
    EXPECT_EQ(MSelections::SavedSelections.SelectionCount, 1);
}

// The result tells the reasons apart: -100 without a connection, -101 for a kernel lacking a
// command, -2 for a unit, sector or status word out of range, -1 for a driver file not found. The
// limits are tested at their edge: four sectors make 4 the first bad number, two status words make
// it 2. A status read needs WRITEBLOCK as well, though it sends no password.
TEST_F(Sectors, RefusalsBeforeAnythingIsSent) {
    const struct {
        const char *name;
        std::function<void()> setUp;
        std::function<int16_t()> run;
        int16_t result;
        QStringList lines;
    } cases[] = {
        {"not connected", [] { MRunState::SetTargetState(MRunState::NotConnected); }, kLock, -100,
         {"*ERROR: Not Connected to Target"}},
        {"a kernel without CALL", [] { OneKernel({"WRITEBLOCK", "READBLOCK"}); }, kErase, -101,
         {"*ERROR: Kernel feature not supported "}},
        {"a kernel without WRITEBLOCK", [] { OneKernel({"CALL", "READBLOCK"}); }, kStatus, -101,
         {"*ERROR: Kernel feature not supported "}},
        {"a sector the unit does not have", nullptr, [] { return MFlash::EraseSector(0, 4); }, -2,
         {"*ERROR: Erase: memory unit IFLASH has no sector 4"}},
        {"a negative sector", nullptr, [] { return MFlash::UnlockSector(0, -1, "x", 1); }, -2,
         {"*ERROR: Unlock: memory unit IFLASH has no sector -1"}},
        {"a status word the unit does not have", nullptr, [] { return MFlash::ReadStatus(0, 2, statusValue); }, -2,
         {"*ERROR: Status: memory unit IFLASH has no status word 2"}},
        {"no such unit", nullptr, [] { return MFlash::Protect(5, "x", 1); }, -2,
         {"*ERROR: Protect: no memory unit 5"}},
        {"a negative unit for a status word", nullptr, [] { return MFlash::ReadStatus(-1, 0, statusValue); }, -2,
         {"*ERROR: Status: no memory unit -1"}},
        {"a driver file that is missing", [] { MemUnits[0].DriverPath = "drivers/none.hex"; }, kProtect, -1,
         {"*ERROR: file drivers/none.hex not found !"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimFlash &flash = Fresh(Tamrik);
        // Emptied after the board is built, so that view calls from building it do not count.
        view.calls.clear();
        if (c.setUp)
            c.setUp();
        EXPECT_EQ(c.run(), c.result);
        // Only error lines are compared here; other output does not matter for a refusal.
        EXPECT_EQ(LinesStartingWith("*ERROR: "), c.lines);
        EXPECT_TRUE(flash.calls().isEmpty());
        // Without a connection the check goes further than the driver calls: no frame at all may
        // have reached the target, and the view must have been told to refresh its status.
        if (c.result == -100) {
            EXPECT_TRUE(view.calls.contains("RefreshStatus"));
            EXPECT_TRUE(link_->target().frames().isEmpty());
        }
    }
}

} // namespace
