/*
 * Programs the selected bytes into flash burst by burst, for IProgram with an erase before the
 * first burst of each sector or wordline. Run merges the selections and moves walk_ through them;
 * each Walk finds the memory unit, makes sure its driver is loaded, aligns to a burst, erases if
 * asked and programs. A failure sets result_ and ends the run, leaving earlier bursts in place.
 * The walk depends on a sorted list and on driver loading putting that list back, as its bounds
 * are read again at each step.
 */
#include "flash/MProgram.h"

#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "flash/MFlashDriver.h"
#include "platform/Platform.h"

#include <QSet>

namespace MFlash {

namespace {

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

using MPreferences::MemUnit;

constexpr int32_t AddressSpace = 0x1000000;

// One run of Program or IProgram over the selection list.
class ProgramRun {
public:
    explicit ProgramRun(bool erase) : erase_(erase), op_(erase ? QStringLiteral("IProgram") : QStringLiteral("Program")) {}

    int16_t Run();

private:
    enum class Step { Next, SelectionDone, Failed };
    Step Walk(int i);
    bool Erase(int16_t unit, int16_t section);
    bool ProgramBurst(int16_t unit);
    // IProgram uses -2 for a failed erase, so its programming failures need a code of their own.
    int16_t ProgramFailure() const { return erase_ ? -3 : -2; }

    const bool erase_;
    const QString op_;
    // Address the next step starts from. Each step that returns Next must move it forward, or the
    // loop in Run would not end.
    int32_t walk_ = 0;
    // Counts whole bursts, including the blank bytes that pad them, so it can exceed the number of
    // selected bytes.
    int64_t total_ = 0;
    int16_t result_ = 0;
    // What this run has erased: a sector as (unit, section), a wordline as
    // (unit, first address); each at most once, before its first burst.
    QSet<QPair<int, int32_t>> erasedSectors_, erasedWordlines_;
};

int16_t ProgramRun::Run() {
    if (const int16_t refused = GuardFlashOperation())
        return refused;
    platform::BusyCursor busy;
    // Walk compares a burst with the end of the selection before it, which works only on a list in
    // ascending order.
    MSelections::SortAndMerge();
    MSelections::SaveSelections();
    const MSelections::Selections &list = MSelections::SelectionList;
    const int count = list.SelectionCount;
    for (int i = 0; i < count; ++i) {
        walk_ = list.SelectionStart[i];
        while (walk_ <= list.SelectionEnd[i]) {
            const Step step = Walk(i);
            if (step == Step::Failed)
                return result_;
            if (step == Step::SelectionDone)
                break;
        }
    }
    mainView().GotoPage(list.SelectionStart[0] / 16);
    mainView().RefreshMemory();
    Line(QStringLiteral("*") + op_ + QStringLiteral(":") + QString::number(total_) +
         QStringLiteral(" bytes successfully programmed"));
    return 0;
}

ProgramRun::Step ProgramRun::Walk(int i) {
    const MSelections::Selections &list = MSelections::SelectionList;
    int16_t unit, section, region;
    MPreferences::FindMemorySection(walk_, unit, section, region);
    // Outside all units there is no region length to skip by, so the walk goes on one byte at a
    // time.
    if (unit < 0) {
        ++walk_;
        return Step::Next;
    }
    MemUnit &u = MPreferences::MemUnits[unit];
    if (!u.Type.contains(QStringLiteral("FLASH")) || !MMisc::FileExists(MMisc::AppPath(u.DriverPath), false)) {
        Line(QStringLiteral("Warning: No flash configured at address ") + MMisc::HexPad(walk_, 6));
        // On at the region's end: selected flash bytes after it are still walked.
        const MPreferences::MemRegion &r = u.Sections[section].Regions[region];
        // At least 1 is added so that a region of length 0 cannot hold the walk in place.
        walk_ = (r.Mapped ? r.MapAddress : r.StartAddress) + std::max<int32_t>(r.Length, 1);
        return Step::Next;
    }
    if (EnsureDriver(op_, unit) != 0) {
        result_ = DriverNotLoaded;
        return Step::Failed;
    }
    // Tested after the driver load, which may set the burst size, and before the modulo below,
    // which would divide by zero.
    if (u.BurstSize < 1) {
        Line(QStringLiteral("*ERROR: ") + op_ + QStringLiteral(": memory unit ") + u.Name +
             QStringLiteral(" has no burst size"));
        result_ = ProgramFailure();
        return Step::Failed;
    }
    const int32_t burst = u.BurstSize;
    // Back to the start of the burst: with 128-byte bursts, 0x10085 becomes 0x10080.
    walk_ -= walk_ % burst;
    // Take 0x100 to 0x110 and 0x120 to 0x130 with bursts of 0x80. The first selection's burst
    // covers 0x100 to 0x17F, including the second's bytes, since ProgramBurst picks up whatever is
    // selected. The second aligns to 0x100, moves on to 0x180 and is done.
    if (i > 0 && walk_ <= list.SelectionEnd[i - 1]) {
        // The walk of the selection before has programmed this burst.
        walk_ += burst;
        if (walk_ > list.SelectionEnd[i])
            return Step::SelectionDone;
    }
    if (erase_) {
        // The sector of the burst about to be written, which the alignment
        // may have moved out of the one found above.
        int16_t burstUnit, burstSection, burstRegion;
        MPreferences::FindMemorySection(walk_, burstUnit, burstSection, burstRegion);
        // If the aligned address belongs to another unit or none, the section found before the
        // alignment is kept.
        if (burstUnit == unit)
            section = burstSection;
        if (!Erase(unit, section))
            return Step::Failed;
    }
    if (!ProgramBurst(unit))
        return Step::Failed;
    const int64_t before = total_;
    walk_ += burst;
    total_ += burst;
    // Reports each time the total passes a multiple of 1024, which is every eighth burst at 128
    // bytes.
    if (total_ / 1024 != before / 1024)
        Line(QStringLiteral("*") + op_ + QStringLiteral(": ") + QString::number(total_) +
             QStringLiteral(" bytes programmed "));
    return Step::Next;
}

// Erases by wordline where the unit has ERASEWL and driver mode 0, otherwise by sector. True also
// covers the cases with nothing to do: already erased in this run, or a unit without the ERASE
// feature.
bool ProgramRun::Erase(int16_t unit, int16_t section) {
    const MemUnit &u = MPreferences::MemUnits[unit];
    Registers r{};
    if (MPreferences::MemUnitHasFeature(unit, QStringLiteral("ERASEWL")) && u.DriverMode == 0) {
        if (!WordlineSizeFits(u.EraseSize)) {
            Line(QStringLiteral("*ERROR: IProgram: the erase size ") + MMisc::HexPad(u.EraseSize, 6) +
                 QStringLiteral(" of memory unit ") + u.Name + QStringLiteral(" is no wordline size"));
            result_ = -2;
            return false;
        }
        const int32_t wordline = int32_t(uint32_t(walk_) & AlignmentMask(u.EraseSize));
        if (erasedWordlines_.contains({unit, wordline}))
            return true;
        Line(QStringLiteral("*IProgram: Erasing wordline ") + MMisc::HexPad(wordline, 6));
        r = {0x88, 0, 0, 0, 0, Offset(wordline), Segment(walk_), 0};
        // The call's own result shows only that it ran; the driver's verdict is in R15, read back
        // from the target.
        if (CallDriverFunction(unit, r) != 0 || ReadBackR15() != 0) {
            Line(QStringLiteral("*ERROR: Erase wordline not successful"));
            result_ = -2;
            return false;
        }
        // Recorded after success only. A second erase of the same wordline would wipe bursts this
        // run has already written to it.
        erasedWordlines_.insert({unit, wordline});
        return true;
    }
    if (!MPreferences::MemUnitHasFeature(unit, QStringLiteral("ERASE")) || erasedSectors_.contains({unit, section}))
        return true;
    Line(QStringLiteral("*IProgram: Erasing sector ") + QString::number(section));
    r = SectorEraseRegisters(unit, section);
    if (CallDriverFunction(unit, r) != 0 || ReadBackR15() != 0) {
        Line(QStringLiteral("*ERROR: Erase not successful"));
        result_ = -2;
        return false;
    }
    erasedSectors_.insert({unit, section});
    return true;
}

bool ProgramRun::ProgramBurst(int16_t unit) {
    const MemUnit &u = MPreferences::MemUnits[unit];
    const int32_t burst = u.BurstSize;
    // Starts out blank so that unselected bytes within the burst are sent as the unit's blank
    // value, not as image contents.
    QByteArray bytes(burst, char(u.Blank));
    for (int32_t j = 0; j < burst; ++j)
        if (MSelections::IsSelected(walk_ + j))
            bytes[j] = char(MMemory::GetByte(walk_ + j));
    const int32_t buffer = u.DriverBufferAddress;
    Registers r{};
    // The two driver modes order their arguments differently: Pravok wants segment before offset
    // and no byte count, the other mode takes the count in R9 and offset before segment.
    if (IsPravok(unit))
        r = {0x03, Segment(u.Sections[0].Regions[0].StartAddress), Segment(walk_), Offset(walk_), 1,
             Segment(buffer), Offset(buffer), 0};
    else
        r = {0x00, burst, Offset(buffer), Segment(buffer), 0, Offset(walk_), Segment(walk_), 0};
    // A buffer that did not reach the target is never programmed.
    if (WriteDriverBuffer(unit, bytes) != 0 || CallDriverFunction(unit, r) != 0 || r[7] != 0) {
        Line(QStringLiteral("*ERROR: Program not successful"));
        result_ = ProgramFailure();
        return false;
    }
    return true;
}

} // namespace

// Mask that takes a 24-bit address down to its block start. A size of 0x100 gives 0xFFFF00; 0x180
// is no power of two, so its largest dividing one, 0x80, gives 0xFFFF80. Sizes below 1 leave the
// address unchanged.
uint32_t AlignmentMask(int32_t size) {
    if (size < 1)
        return 0xFFFFFF;
    const uint32_t lowest = uint32_t(size) & (~uint32_t(size) + 1);   // largest power of two dividing size
    return lowest >= uint32_t(AddressSpace) ? 0 : 0xFFFFFFu & ~(lowest - 1);
}

// Sizes below 1 pass too; AlignmentMask then makes each address its own wordline.
bool WordlineSizeFits(int32_t size) { return size <= AddressSpace; }

int16_t Program() { return ProgramRun(false).Run(); }

int16_t IProgram() { return ProgramRun(true).Run(); }

} // namespace MFlash
