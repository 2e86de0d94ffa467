/*
 * Carries out the user's edits on the memory image for the ranges in the shared SelectionList.
 * Copy and cut store only the ranges, not their bytes; paste brings the saved ranges back, reads
 * their bytes from the image and writes them at the new place. Paste and the fills first test
 * everything they would write through Obstacle, so a refusal comes before the first byte changes.
 * Fills then store through StoreRun, while cut and unread change only flags. Most operations end
 * in Redraw so the view shows the result.
 */
#include "core/MEditOps.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

#include <algorithm>
#include <vector>

namespace MCommands {

namespace {
using MSelections::SelectionList;

// Calls f(start, count) for every selected range, in the list's order.
template <typename F>
void ForEachSelectedRange(F f) {
    for (int i = 0; i < SelectionList.SelectionCount; ++i) {
        // Both ends belong to the range, so 0x100 to 0x10F counts 16. The sum is done in 64 bits
        // so that extreme ends cannot overflow; a range whose end lies before its start is
        // skipped.
        const int64_t count = int64_t(SelectionList.SelectionEnd[i]) - SelectionList.SelectionStart[i] + 1;
        if (count > 0)
            f(SelectionList.SelectionStart[i], count);
    }
}

// Stores count bytes from start, byte k being next(k), in pieces; marks
// them Defined and not InSync.
template <typename Next>
void StoreRun(int32_t start, int64_t count, Next next) {
    // The count must be above 0, since a negative one would turn into a huge size here.
    // ForEachSelectedRange passes on no other, and Words yields at least two bytes.
    std::vector<uint8_t> piece(size_t(std::min<int64_t>(count, MMemory::SegmentSize)));
    for (int64_t done = 0; done < count;) {
        // The generator is called once per byte with an offset from the start of the run, not of
        // the piece, so a word pattern goes on unbroken across pieces.
        const size_t n = size_t(std::min<int64_t>(count - done, int64_t(piece.size())));
        for (size_t i = 0; i < n; ++i)
            piece[i] = next(done + int64_t(i));
        MMemory::PutBytes(int32_t(start + done), {piece.data(), n});
        done += int64_t(n);
    }
    MMemory::ChangeFlags(start, count, MMemory::Defined, MMemory::InSync);
}

void Redraw() { mainView().RefreshMemory(); }

void Error(const QString &text) { Text2Buffer(QStringLiteral("*ERROR: ") + text + MMisc::NewLine()); }

// What a fill or paste would write: ranges [start, end] of the list, shifted
// by `shift`. Empty when all of it lies in the image and none of it is
// write-protected; else the reason, and nothing may be written.
template <typename RangeOf>
QString Obstacle(const MSelections::Selections &list, RangeOf rangeOf, int64_t shift, Protection protection) {
    // All ranges are tested against the image first, even for Overwrite. The protection scan below
    // may therefore narrow its addresses to 32 bits.
    for (int i = 0; i < list.SelectionCount; ++i) {
        const auto [start, end] = rangeOf(int64_t(list.SelectionStart[size_t(i)]), int64_t(list.SelectionEnd[size_t(i)]));
        if (!MMemory::InImage(start + shift) || !MMemory::InImage(end + shift))
            return QStringLiteral("would leave the memory image");
    }
    if (protection == Protection::Overwrite)
        return {};
    for (int i = 0; i < list.SelectionCount; ++i) {
        const auto [start, end] = rangeOf(int64_t(list.SelectionStart[size_t(i)]), int64_t(list.SelectionEnd[size_t(i)]));
        for (int64_t a = start + shift; a <= end + shift; ++a)
            if (MMemory::IsProtected(int32_t(a)))
                return QStringLiteral("would change write-protected bytes");
    }
    return {};
}

std::pair<int64_t, int64_t> Bytes(int64_t start, int64_t end) { return {start, end}; }

// A word fill writes whole even-aligned words from the one that holds the
// range's start up to the one its last step reaches.
std::pair<int64_t, int64_t> Words(int64_t start, int64_t end) {
    // The steps of two start at the range's own start. 0x101 to 0x104 steps to 0x101 and 0x103,
    // giving bytes 0x100 to 0x103; 0x100 to 0x104 gives 0x100 to 0x105, one byte past the
    // selection.
    const int64_t last = start + (end - start) / 2 * 2;
    return {start / 2 * 2, last / 2 * 2 + 1};
}

// The fills refuse a selection they may not write whole.
bool FillRefused(bool words) {
    // Testing with the same Words that FillSelection writes by also covers the bytes a word fill
    // touches outside the selection.
    const QString why = words ? Obstacle(SelectionList, Words, 0, Protection::Keep)
                              : Obstacle(SelectionList, Bytes, 0, Protection::Keep);
    if (why.isEmpty())
        return false;
    Error(QStringLiteral("Fill of the selection ") + why + QStringLiteral(" - nothing filled"));
    Redraw();
    return true;
}
} // namespace

void WarnSelectionListFull() {
    Text2Buffer(QStringLiteral("*WARNING: Selection list full - range not added") + MMisc::NewLine());
}

int16_t EditCopy() {
    // Must come before the save: paste takes the first saved range as its anchor.
    MSelections::SortAndMerge();
    MSelections::SaveSelections();
    if (!mainView().FocusInSfrOrTerminal())
        MSelections::CopyToClipboard();
    return 0;
}

int16_t EditCut() {
    MSelections::SortAndMerge();
    MSelections::SaveSelections();
    // Takes away only the Defined flag; no byte is written here, and the saved ranges still name
    // the place for a later paste.
    ForEachSelectedRange([](int32_t start, int64_t count) { MMemory::ChangeFlags(start, count, 0, MMemory::Defined); });
    Redraw();
    return 0;
}

int16_t EditPaste(int32_t address, Protection protection) {
    const auto &saved = MSelections::SavedSelections;
    if (saved.SelectionCount > 0) {
        // The first saved range lands on the address and the others keep their distance. With a
        // first start of 0x1000 and a paste at 0x2000, a range at 0x1040 goes to 0x2040.
        const int64_t d = int64_t(address) - saved.SelectionStart[0];
        const QString why = Obstacle(saved, Bytes, d, protection);
        if (!why.isEmpty()) {
            Error(QStringLiteral("Paste at ") + MMisc::HexPad(address, 6) + QLatin1Char(' ') + why);
            return 0;
        }
        // Done only after the check, so a refused paste leaves the user's selection alone. From
        // here on SelectionList holds the source ranges.
        MSelections::RestoreSelections();
        // Read every source byte before any is overwritten: source and
        // destination may overlap.
        std::vector<uint8_t> bytes;
        ForEachSelectedRange([&](int32_t start, int64_t count) {
            const size_t at = bytes.size();
            bytes.resize(at + size_t(count));
            MMemory::GetBytes(start, {bytes.data() + at, size_t(count)});
        });
        // Moves the selection onto the destination, where it stays after the paste. Obstacle has
        // already found both shifted ends inside the image.
        for (int i = 0; i < SelectionList.SelectionCount; ++i) {
            SelectionList.SelectionStart[i] += int32_t(d);
            SelectionList.SelectionEnd[i] += int32_t(d);
        }
        size_t k = 0;
        // Shifting changed neither order nor counts, so k meets the bytes in the order they were
        // gathered.
        ForEachSelectedRange([&](int32_t start, int64_t count) {
            MMemory::PutBytes(start, {bytes.data() + k, size_t(count)});
            MMemory::ChangeFlags(start, count, MMemory::Defined, 0);
            k += size_t(count);
        });
    }
    // Reached with nothing saved too: the view then only moves to the address.
    mainView().GotoPage(address / 16);
    Redraw();
    return 0;
}

void SelectRange(int32_t start, int32_t end) {
    platform::BusyCursor busy;
    if (!MSelections::AddSelection(start, end))
        WarnSelectionListFull();
    mainView().GotoPage(start / 16);
    Redraw();
}

void ClearSelection() {
    platform::BusyCursor busy;
    MSelections::ClearSelections();
    Redraw();
}

int16_t MoveSelection(int32_t index, int32_t displacement) {
    platform::BusyCursor busy;
    const int32_t r = MSelections::MoveSelection(index, displacement);
    // The index is used on the list only after a result of 0; any other result goes back to the
    // caller unchanged.
    if (r == 0)
        mainView().GotoPage(SelectionList.SelectionStart[index] / 16);
    Redraw();
    return int16_t(r);
}

int16_t RemoveSelection(int32_t index) {
    platform::BusyCursor busy;
    const int32_t r = MSelections::RemoveSelection(index);
    Redraw();
    return int16_t(r);
}

int16_t FillSelection(int32_t value, int32_t wordMode) {
    platform::BusyCursor busy;
    if (FillRefused(wordMode == 1))
        return 0;
    // 0x1234 gives low 0x34 and high 0x12; a byte fill uses the low one alone.
    const uint8_t low = uint8_t(value & 0xFF), high = uint8_t((value / 256) & 0xFF);
    ForEachSelectedRange([&](int32_t start, int64_t count) {
        if (wordMode != 1) {
            StoreRun(start, count, [low](int64_t) { return low; });
            return;
        }
        // Whole words at even addresses, low byte first.
        const auto [first, last] = Words(start, start + count - 1);
        // The run starts at an even address, so an odd k is an odd address and takes the high
        // byte.
        StoreRun(int32_t(first), last - first + 1, [low, high](int64_t k) { return k % 2 ? high : low; });
    });
    Redraw();
    return 0;
}

int16_t RandomFillSelection() {
    platform::BusyCursor busy;
    if (FillRefused(false))
        return 0;
    ForEachSelectedRange([](int32_t start, int64_t count) {
        StoreRun(start, count, [](int64_t) { return uint8_t(int(256 * platform::Rnd())); });
    });
    Redraw();
    return 0;
}

int16_t UnreadSelection() {
    platform::BusyCursor busy;
    ForEachSelectedRange([](int32_t start, int64_t count) {
        // Unlike cut, this also drops InSync.
        MMemory::ChangeFlags(start, count, 0, MMemory::Defined | MMemory::InSync);
    });
    Redraw();
    return 0;
}

} // namespace MCommands
