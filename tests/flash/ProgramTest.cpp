// Programming the selection burst by burst against the simulated flash:
// alignment and blank fill, overlapping selections, gaps and RAM, sector
// and wordline erases, module numbers, progress lines, the driver calls of
// both driver modes, and the stop at the first failure.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "tests/support/KernelFixture.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "flash/MFlashDriver.h"
#include "flash/MProgram.h"
#include "tests/support/FlashFixture.h"

#include <functional>

using namespace testing_support;
using MPreferences::MemUnits;

namespace {

// Image bytes that differ from their neighbours and from the blank value.
void FillImage(int32_t start, int32_t end) {
    // The end is inclusive. Masking with 0x7F keeps bit 7 clear, so no byte equals 0xFF. The value
    // rises by 7 per address, and the high part shifts it at each 256-byte boundary: 0x010005
    // gives 0x23, 0x0100FF gives 0x79 and 0x010100 gives 0x01. The bytes are also marked as
    // defined.
    for (int32_t a = start; a <= end; ++a) {
        MMemory::PutByte(a, uint8_t((a * 7 + (a >> 8)) & 0x7F));
        MMemory::SetDefined(a, true);
    }
}

// Takes a length, unlike FillImage with its inclusive end, so callers holding a selection pass end
// - start + 1.
QByteArray ImageBytes(int32_t start, int32_t length) {
    QByteArray bytes;
    for (int32_t a = start; a < start + length; ++a)
        bytes.append(char(MMemory::GetByte(a)));
    return bytes;
}

// The target addresses of the program calls, from their registers.
QList<quint32> Bursts(const sim::SimFlash &flash) {
    // The function number alone is not enough: 0x00 programs in mode 0 but initialises in mode 1,
    // where 0x03 programs. The address registers differ as well. In mode 0, R14 = 0x0001 and R13 =
    // 0x1080 give 0x011080; in mode 1 the same address is in R10 and R11.
    QList<quint32> bursts;
    for (const sim::FlashCall &c : flash.calls()) {
        if (flash.options().mode == 0 && c.in[0] == 0x00)
            bursts << ((quint32(c.in[6]) << 16) | c.in[5]);
        if (flash.options().mode == 1 && c.in[0] == 0x03)
            bursts << ((quint32(c.in[2]) << 16) | c.in[3]);
    }
    return bursts;
}

class Programming : public FlashTest {};

// The total counts whole bursts with their filler: 0x010005 to 0x010104 are 256 selected bytes but
// touch three bursts of 128, which makes 384. An empty burst list means that the addresses are not
// compared, as for the 64 bursts of the sector case.
struct WalkCase {
    const char *name;
    bool erase;   // IProgram
    FlashUnitShape shape;
    std::vector<std::pair<int32_t, int32_t>> selections;
    QList<quint32> bursts;
    int64_t total;
    QStringList erases;   // the erase lines, in order
};

// Starts from the default shape, so a case states just the settings in which it differs.
FlashUnitShape Shape(std::function<void(FlashUnitShape &)> change) {
    FlashUnitShape s;
    change(s);
    return s;
}

// Four sectors of 64 KB from address 0. A selection from 0x010000 to 0x02FFFF fills sectors 1 and
// 2 exactly, so sectors 0 and 3 must not be erased.
const FlashUnitShape kSectors64k = Shape([](FlashUnitShape &s) {
    s.base = 0;
    s.sectors = 4;
    s.sectorLength = 0x10000;
    s.burstSize = 0x800;
    s.buffer = 0x008000;   // clear of the flash and the register bank
});

const FlashUnitShape kWordlines = Shape([](FlashUnitShape &s) {
    s.base = 0;
    s.sectors = 1;
    s.sectorLength = 0x1000;
    // The unit offers both kinds of erase. With ERASEWL present the wordline erase is the one
    // used.
    s.features = {"PROGRAM", "ERASEWL", "ERASE"};
    // A wordline of 0x100 holds two bursts of 0x80, so an erase is due before every second burst.
    // Erasing before each one would wipe the first half again.
    s.eraseSize = 0x100;
});

// Bursts start at multiples of the burst size. When two selections share a burst, it is programmed
// once with the bytes of both: 0x010000 to 0x010010 and 0x010020 to 0x010090 need the bursts
// 0x010000 and 0x010080. Programming the shared burst a second time would write over flash that is
// no longer erased.
TEST_F(Programming, TheWalkProgramsAlignedBurstsWithTheBlankValueAroundTheSelection) {
    const WalkCase cases[] = {
        {"one selection inside three bursts", false, {}, {{0x010005, 0x010104}}, {0x010000, 0x010080, 0x010100}, 384,
         {}},
        {"a second selection that starts in the first one's last burst", false, {},
         {{0x010000, 0x010010}, {0x010020, 0x010090}}, {0x010000, 0x010080}, 256, {}},
        {"a second selection wholly in the first one's burst", false, {}, {{0x010000, 0x010010}, {0x010030, 0x010040}},
         {0x010000}, 128, {}},
        {"sector erases before the first burst of each sector", true, kSectors64k, {{0x010000, 0x02FFFF}}, {}, 0x20000,
         {"*IProgram: Erasing sector 1", "*IProgram: Erasing sector 2"}},
        {"wordline erases before the first of their bursts, never a sector", true, kWordlines, {{0x000000, 0x0001FF}},
         {0x000000, 0x000080, 0x000100, 0x000180}, 512,
         {"*IProgram: Erasing wordline 000000", "*IProgram: Erasing wordline 000100"}},
        // The second selection's first burst lies in sector 2: it is erased
        // before that burst, and never again after it.
        {"a selection ending in a sector's last burst and the next starting there", true,
         Shape([](FlashUnitShape &s) { s.sectorLength = 0x100; }),
         {{0x010000, 0x0100F0}, {0x0100F8, 0x010110}}, {0x010000, 0x010080, 0x010100}, 384,
         {"*IProgram: Erasing sector 0", "*IProgram: Erasing sector 1"}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        link_->target().setWord(0xFE10, 0xFC00);
        // With the count back at 0, the flash added below becomes unit 0 again instead of piling
        // up behind the units of earlier cases.
        MPreferences::MemUnitCount = 0;
        MMemory::InitMemory();
        MSelections::ClearSelections();
        TerminalLog::instance().ClearTerminal();
        sim::SimFlash &flash = AddFlash(c.shape);
        // Filling the selected ranges alone leaves the bytes around them to the blank value, which
        // the check further down relies on.
        for (const auto &[start, end] : c.selections) {
            MSelections::AddSelection(start, end);
            FillImage(start, end);
        }
        const QList<std::pair<int32_t, int32_t>> selected(c.selections.begin(), c.selections.end());

        EXPECT_EQ(c.erase ? MFlash::IProgram() : MFlash::Program(), 0) << Terminal().toStdString();
        const QString op = c.erase ? "*IProgram:" : "*Program:";
        // The summary must be the last line of the operation, after the load, erase and progress
        // lines.
        EXPECT_EQ(LinesStartingWith(op).last(), op + QString::number(c.total) + " bytes successfully programmed");
        if (!c.bursts.isEmpty()) {
            EXPECT_EQ(Bursts(flash), c.bursts);
        }
        EXPECT_EQ(LinesStartingWith("*IProgram: Erasing"), c.erases);
        // The flash holds the selected bytes and the blank value around them.
        const uint8_t blank = c.shape.blank;
        // In the first case the burst at 0x010000 must have the blank value in its first 5 bytes
        // and image bytes from 0x010005 on.
        for (quint32 burst : Bursts(flash))
            for (int32_t j = 0; j < c.shape.burstSize; ++j) {
                const int32_t a = int32_t(burst) + j;
                const uint8_t expected = MSelections::IsSelected(a) ? MMemory::GetByte(a) : blank;
                if (link_->target().byte(quint32(a)) != expected) {
                    ADD_FAILURE() << "flash byte " << std::hex << a;
                    // Leaves this burst after its first wrong byte, so one bad burst gives one
                    // failure instead of hundreds. The next burst is still checked.
                    break;
                }
            }
        // The loop above looks just at bursts that were programmed. This one starts from the
        // selections, so it also finds a burst that was left out.
        for (const auto &[start, end] : c.selections)
            EXPECT_EQ(link_->target().read(quint32(start), end - start + 1), ImageBytes(start, end - start + 1));
        EXPECT_EQ(MSelections::SavedSelections.SelectionCount, MSelections::SelectionList.SelectionCount);
    }
}

// The selection is exactly one burst, 0x011080 to 0x0110FF, in sector 1 of a flash based at
// 0x010000. Tamrik names the sector by number in R14, with the module in R13. Pravok names it by
// its start address, 0x0001:0x1000. The buffer at 0x00FC80 is passed as offset then segment in
// Tamrik mode, and as segment then offset in Pravok mode.
TEST_F(Programming, TheCallsCarryTheirArgumentsInEachDriverMode) {
    struct CallCase {
        const char *name;
        int16_t mode;
        std::function<int16_t()> run;
        QList<sim::Registers> calls;   // after the initialisation
    };
    const CallCase cases[] = {
        {"tamrik program", MPreferences::DriverModeTamrik, MFlash::Program,
         {{0x00, 0x80, 0xFC80, 0x0000, 0, 0x1080, 0x0001, 0}}},
        {"tamrik sector erase of the first module, then program", MPreferences::DriverModeTamrik, MFlash::IProgram,
         {{0x01, 0, 0, 0, 0, 0, 1, 0}, {0x00, 0x80, 0xFC80, 0x0000, 0, 0x1080, 0x0001, 0}}},
        {"pravok program", MPreferences::DriverModePravok, MFlash::Program,
         {{0x03, 0x0001, 0x0001, 0x1080, 1, 0x0000, 0xFC80, 0}}},
        {"pravok sector erase, then program", MPreferences::DriverModePravok, MFlash::IProgram,
         {{0x02, 0x0001, 0x0001, 0x1000, 1, 0, 0, 0}, {0x03, 0x0001, 0x0001, 0x1080, 1, 0x0000, 0xFC80, 0}}},
    };
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        link_->target().setWord(0xFE10, 0xFC00);
        MPreferences::MemUnitCount = 0;
        FlashUnitShape shape;
        shape.mode = c.mode;
        sim::SimFlash &flash = AddFlash(shape);
        MSelections::ClearSelections();
        // The image is not filled, because the registers are compared here and not the data.
        MSelections::AddSelection(0x011080, 0x0110FF);
        EXPECT_EQ(c.run(), 0) << Terminal().toStdString();
        QList<sim::Registers> calls;
        for (const sim::FlashCall &call : flash.calls())
            calls << call.in;
        // In Pravok mode the driver load adds a call of function 0x00 in front, which the expected
        // lists leave out.
        if (c.mode == MPreferences::DriverModePravok)
            calls.removeFirst();   // the initialisation
        EXPECT_EQ(calls, c.calls);
    }
}

// A Tamrik erase names its module by the position among the internal flash units, counted from 0.
// The second unit keeps the default type, so it is module 1. With 0 here, the erase would be aimed
// at the first flash.
TEST_F(Programming, TheSecondInternalFlashErasesWithModuleNumberOne) {
    AddFlash();
    FlashUnitShape second;
    second.name = "IFLASH2";
    second.base = 0x100000;
    second.entry = 0x00D000;
    second.driverPath = "drivers/second.hex";
    sim::SimFlash &flash = AddFlash(second);
    MSelections::AddSelection(0x100000, 0x10000F);
    EXPECT_EQ(MFlash::IProgram(), 0) << Terminal().toStdString();
    // This flash records just the calls to its own driver, so its first one is the erase that
    // comes before the burst.
    ASSERT_EQ(flash.functions().value(0), 0x01);
    EXPECT_EQ(flash.calls()[0].in[5], 1) << "R13";
    // R15 carries the driver's result, with 0 for success.
    EXPECT_EQ(flash.calls()[0].out[7], 0) << "the simulated module accepted it";
}

// The flash units cover 0x010000 to 0x0100FF and 0x010400 to 0x0104FF, and the RAM 0x010200 to
// 0x0102FF. Addresses without a unit are skipped without a word. The RAM gives one warning, at its
// first selected address, and does not end the run or change the result.
TEST_F(Programming, GapsArePassedSilentlyAndARamRegionWarnsOnceAndIsLeft) {
    FlashUnitShape low;
    low.sectors = 1;
    low.sectorLength = 0x100;
    sim::SimFlash &flash = AddFlash(low);
    AddRam(0x010200, 0x100);
    // Copies the small sector of the first unit. Name, base, entry and driver file are then
    // changed, so that the second unit has a driver of its own.
    FlashUnitShape high = low;
    high.name = "FLASH2";
    high.type = "FLASH";
    high.base = 0x010400;
    high.entry = 0x00D000;
    high.driverPath = "drivers/second.hex";
    sim::SimFlash &flash2 = AddFlash(high);
    // Flash, a gap, RAM, a gap and flash again.
    MSelections::AddSelection(0x010080, 0x01047F);
    FillImage(0x010080, 0x01047F);
    EXPECT_EQ(MFlash::Program(), 0);
    EXPECT_EQ(LinesStartingWith("Warning: "), QStringList{"Warning: No flash configured at address 010200"});
    EXPECT_EQ(Bursts(flash), (QList<quint32>{0x010080}));
    EXPECT_EQ(Bursts(flash2), (QList<quint32>{0x010400}));
    // One burst of 128 bytes in each flash. Neither the gaps nor the RAM count towards the total.
    EXPECT_EQ(LinesStartingWith("*Program:").last(), "*Program:256 bytes successfully programmed");
    EXPECT_EQ(LinesStartingWith("*Program: loading driver ").size(), 4) << "each driver loaded once";
}

TEST_F(Programming, ASelectionInsideRamOnlyWarns) {
    sim::SimFlash &flash = AddFlash();
    AddRam(0x00F000, 0x800);
    MSelections::AddSelection(0x00F100, 0x00F1FF);
    EXPECT_EQ(MFlash::Program(), 0);
    // The warning names the first selected address, 0x00F100, and not the start of the RAM at
    // 0x00F000.
    EXPECT_EQ(LinesStartingWith("Warning: "), QStringList{"Warning: No flash configured at address 00F100"});
    EXPECT_TRUE(flash.calls().isEmpty());
    // The summary is the only line of the operation, so no driver was loaded for a selection
    // without flash.
    EXPECT_EQ(LinesStartingWith("*Program:"), QStringList{"*Program:0 bytes successfully programmed"});
}

TEST_F(Programming, AProgressLineEachTimeTheTotalPassesAKilobyte) {
    FlashUnitShape shape;
    shape.burstSize = 0x100;
    AddFlash(shape);
    MSelections::AddSelection(0x010000, 0x010BFF);
    EXPECT_EQ(MFlash::Program(), 0);
    // The selection is 0xC00 bytes, 12 bursts of 256, so a line is due after every fourth. The
    // space after the colon keeps the summary out of the list, and mid(2) drops the two load
    // lines.
    EXPECT_EQ(LinesStartingWith("*Program: ").mid(2),
              (QStringList{"*Program: 1024 bytes programmed ", "*Program: 2048 bytes programmed ",
                           "*Program: 3072 bytes programmed "}));
}

// The fault is put in once the board is complete. The burst count covers calls the driver reported
// as successful, so the failing call is not in it.
struct FailureCase {
    const char *name;
    bool erase;
    std::function<void(sim::SimTarget &, sim::SimFlash &)> fault;
    int16_t result;
    QString line;
    int bursts;   // programmed before the stop
};

// The selection of 0x1400 bytes is 40 bursts over two sectors of 0x1000. A failing third program
// call leaves 2 bursts done. A failing second erase comes after the 32 bursts of sector 0. The
// zero byte at 0x010100 lies in the third burst, which cannot be programmed over it. A failed
// program call returns -2 from Program but -3 from IProgram, where -2 stands for the erase.
TEST_F(Programming, TheRunStopsAtTheFirstFailureWithItsLineAndNoSummary) {
    const FailureCase cases[] = {
        {"a program call", false, [](sim::SimTarget &, sim::SimFlash &f) { f.failNext(0x00, 3); }, -2,
         "*ERROR: Program not successful", 2},
        {"a program call of IProgram", true, [](sim::SimTarget &, sim::SimFlash &f) { f.failNext(0x00, 3); }, -3,
         "*ERROR: Program not successful", 2},
        {"a sector erase", true, [](sim::SimTarget &, sim::SimFlash &f) { f.failNext(0x01, 2); }, -2,
         "*ERROR: Erase not successful", 32},
        {"a burst over unerased flash", false,
         [](sim::SimTarget &t, sim::SimFlash &) { t.write(0x010100, QByteArray(1, '\0')); }, -2,
         "*ERROR: Program not successful", 2},
        {"the buffer write", false,
         [](sim::SimTarget &, sim::SimFlash &) { MPreferences::MemUnits[0].DriverBufferAddress = 0x00F600; /* over the monitor */ }, -2,
         "*ERROR: Program not successful", 0},
        {"the burst size", false, [](sim::SimTarget &, sim::SimFlash &) { MPreferences::MemUnits[0].BurstSize = 0; }, -2,
         "*ERROR: Program: memory unit IFLASH has no burst size", 0},
        {"the driver load", false,
         [](sim::SimTarget &, sim::SimFlash &) { MPreferences::MemUnits[0].DriverMode = MPreferences::DriverModePravok; },
         -1, "", 0},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        link_->target().setWord(0xFE10, 0xFC00);
        MPreferences::MemUnitCount = 0;
        TerminalLog::instance().ClearTerminal();
        MSelections::ClearSelections();
        sim::SimFlash &flash = AddFlash();
        MSelections::AddSelection(0x010000, 0x0113FF);
        FillImage(0x010000, 0x0113FF);
        // Has to follow AddFlash, because the faults change the finished unit or flash. In the
        // driver load case the unit is switched to Pravok while the simulated flash stays in the
        // mode it was built with.
        c.fault(link_->target(), flash);
        EXPECT_EQ(c.erase ? MFlash::IProgram() : MFlash::Program(), c.result);
        const QStringList errors = LinesStartingWith("*ERROR: ");
        if (!c.line.isEmpty()) {
            // The comparison is with the whole list, so a second error line after the first
            // failure would show up here.
            EXPECT_EQ(errors, QStringList{c.line});
        }
        EXPECT_TRUE(LinesStartingWith(c.erase ? "*IProgram:" : "*Program:").filter("successfully").isEmpty());
        int programmed = 0;
        // R8 selects the program function and R15 is the result, so erases and failed calls are
        // not counted.
        for (const sim::FlashCall &call : flash.calls())
            programmed += call.in[0] == 0x00 && call.out[7] == 0 && flash.options().mode == 0 ? 1 : 0;
        EXPECT_EQ(programmed, c.bursts);
    }
}

// The mask follows the largest power of two that divides the size, not the largest one below it:
// 0x180 is 3 * 0x80 and gives 0xFFFF80, and 7 is odd and gives no alignment. Zero and negative
// sizes give none either. The mask has 24 bits, so 0x1000000 leaves 0, which puts every address
// into one wordline.
TEST_F(Programming, TheWordlineMaskKeepsOnlyTheLargestPowerOfTwo) {
    const struct {
        int32_t size;
        uint32_t mask;
    } cases[] = {{0, 0xFFFFFF},      {-5, 0xFFFFFF},     {1, 0xFFFFFF},   {2, 0xFFFFFE},       {7, 0xFFFFFF},
                 {0x80, 0xFFFF80},   {0x180, 0xFFFF80},  {0x300, 0xFFFF00}, {0x1000, 0xFFF000}, {0x1000000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(MFlash::AlignmentMask(c.size), c.mask) << std::hex << c.size;
    EXPECT_TRUE(MFlash::WordlineSizeFits(0x1000000));
    EXPECT_FALSE(MFlash::WordlineSizeFits(0x1000001));
}

TEST_F(Programming, AnEraseSizeNoMaskCanExpressIsRefused) {
    FlashUnitShape shape = kWordlines;
    // Twice the 24-bit address space, above the limit of 0x1000000 that WordlineSizeFits accepts.
    // The size is refused before any driver call, so nothing has been erased or programmed by
    // then.
    shape.eraseSize = 0x2000000;
    sim::SimFlash &flash = AddFlash(shape);
    MSelections::AddSelection(0x000000, 0x00007F);
    EXPECT_EQ(MFlash::IProgram(), -2);
    EXPECT_EQ(LinesStartingWith("*ERROR: "),
              QStringList{"*ERROR: IProgram: the erase size 2000000 of memory unit IFLASH is no wordline size"});
    EXPECT_TRUE(flash.calls().isEmpty());
}

// The connection is checked before the kernel's features, so the target must be connected again
// before the second refusal can show. IProgram needs CALL to start the driver in the target.
TEST_F(Programming, NotConnectedOrAKernelWithoutCallRefusesBeforeAnything) {
    AddFlash();
    MSelections::AddSelection(0x010000, 0x01000F);
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(MFlash::Program(), -100);
    EXPECT_EQ(LinesStartingWith("*ERROR: "), QStringList{"*ERROR: Not Connected to Target"});
    MRunState::SetTargetState(MRunState::Connected);
    OneKernel({"WRITEBLOCK", "READBLOCK"});
    EXPECT_EQ(MFlash::IProgram(), -101);
    // Covers both attempts: neither sent a frame, so not even a driver download was begun.
    EXPECT_TRUE(link_->target().frames().isEmpty());
}

TEST_F(Programming, ASectorEnteredAgainAfterAGapIsNotErasedAgain) {
    // Sector 0 is two regions with a gap between them; the simulated sector
    // spans both, so a second erase would wipe the first region's bursts.
    FlashUnitShape shape;
    shape.sectors = 1;
    shape.sectorLength = 0x300;
    sim::SimFlash &flash = AddFlash(shape);
    // Changed after AddFlash, so the simulated flash keeps its single sector of 0x300 bytes. In
    // the unit, the sector becomes 0x010000 to 0x0100FF and 0x010200 to 0x0102FF, with a gap of
    // 0x100 bytes between them.
    MPreferences::MemUnit &u = MemUnits[0];
    u.Sections[0].RegionCount = 2;
    u.Sections[0].Regions[0].Length = 0x100;
    u.Sections[0].Regions[1].StartAddress = 0x010200;
    u.Sections[0].Regions[1].Length = 0x100;
    MSelections::AddSelection(0x010000, 0x0102FF);
    FillImage(0x010000, 0x0102FF);
    EXPECT_EQ(MFlash::IProgram(), 0) << Terminal().toStdString();
    EXPECT_EQ(LinesStartingWith("*IProgram: Erasing"), QStringList{"*IProgram: Erasing sector 0"});
    // The first region is the one a second erase would have wiped, since its bursts were
    // programmed before the gap.
    EXPECT_EQ(link_->target().read(0x010000, 0x100), ImageBytes(0x010000, 0x100));
    EXPECT_EQ(link_->target().read(0x010200, 0x100), ImageBytes(0x010200, 0x100));
    // Counted at the driver as well, so an erase without a terminal line would also be noticed.
    EXPECT_EQ(flash.functions().count(0x01), 1);
}

} // namespace
