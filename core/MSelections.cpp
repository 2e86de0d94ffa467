/*
 * Keeps one global list of inclusive address ranges, plus a saved copy of it. AddSelection appends
 * a range and hands the list to SortAndMerge, which leaves the finished ranges sorted, disjoint
 * and separated by at least one free address. The queries walk those ranges and do not rely on
 * their order, since MoveSelection can change it. SaveSelections and RestoreSelections copy the
 * finished ranges one level deep, and the clipboard functions turn them into a hexadecimal dump.
 */
#include "core/MSelections.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "platform/Platform.h"

#include <algorithm>
#include <numeric>

namespace MSelections {

namespace {
Selections Cleared() {
    Selections s;
    // The arrays have no initializer of their own, so both are filled; -1 marks an unused entry.
    s.SelectionStart.fill(-1);
    s.SelectionEnd.fill(-1);
    s.SelectionCount = 0;
    return s;
}

void RemoveEntry(Selections &s, int index) {
    for (int j = index; j < s.SelectionCount - 1; ++j) {
        s.SelectionStart[j] = s.SelectionStart[j + 1];
        s.SelectionEnd[j] = s.SelectionEnd[j + 1];
    }
    --s.SelectionCount;
}

bool IsFinished(const Selections &s, int32_t index) { return index >= 0 && index < s.SelectionCount; }
} // namespace

Selections SelectionList = Cleared();
Selections SavedSelections = Cleared();

void ClearSelections() {
    // The bound includes the entry at SelectionCount, so the working entry is cleared along with
    // the finished ranges.
    for (int i = 0; i <= SelectionList.SelectionCount && i < MaxEntries; ++i) {
        SelectionList.SelectionStart[i] = -1;
        SelectionList.SelectionEnd[i] = -1;
    }
    SelectionList.SelectionCount = 0;
}

// Sorts an index array by start address, copies the ranges out in that order and merges them in
// the copy. For example, 20-2F and 10-1F (hexadecimal) become 10-2F, because 20 is not above 1F +
// 1.
void SortAndMerge() {
    Selections &s = SelectionList;
    const int n = s.SelectionCount;
    std::array<int, MaxEntries> order;
    std::iota(order.begin(), order.begin() + n, 0);
    std::stable_sort(order.begin(), order.begin() + n,
                     [&](int a, int b) { return s.SelectionStart[a] < s.SelectionStart[b]; });
    // Starting from a full copy carries the working entry and everything after it through
    // unchanged.
    Selections sorted = s;
    for (int i = 0; i < n; ++i) {
        sorted.SelectionStart[i] = s.SelectionStart[order[i]];
        sorted.SelectionEnd[i] = s.SelectionEnd[order[i]];
    }
    // Merge in place: overlapping or touching ranges become one.
    int out = 0;
    for (int i = 0; i < n; ++i) {
        // The sum is formed in 64 bits, because an end of 0x7FFFFFFF plus 1 would overflow 32
        // bits.
        if (out > 0 && int64_t(sorted.SelectionStart[i]) <= int64_t(sorted.SelectionEnd[out - 1]) + 1) {
            // The larger end wins, so a range lying inside the previous one does not shorten it:
            // 10-50 followed by 20-30 stays 10-50.
            sorted.SelectionEnd[out - 1] = std::max(sorted.SelectionEnd[out - 1], sorted.SelectionEnd[i]);
        } else {
            sorted.SelectionStart[out] = sorted.SelectionStart[i];
            sorted.SelectionEnd[out] = sorted.SelectionEnd[i];
            ++out;
        }
    }
    // Merging frees the entries from out to n - 1; they go back to -1.
    for (int i = out; i < n; ++i) {
        sorted.SelectionStart[i] = -1;
        sorted.SelectionEnd[i] = -1;
    }
    sorted.SelectionCount = int16_t(out);
    s = sorted;
}

bool CanAdd(int32_t start, int32_t end) {
    const Selections &s = SelectionList;
    if (s.SelectionCount < MaxRanges)
        return true;
    // The same overlap-or-touch test as in AddSelection; the two must stay alike for the answer to
    // hold.
    for (int i = 0; i < s.SelectionCount; ++i)
        if (int64_t(start) <= int64_t(s.SelectionEnd[i]) + 1 && int64_t(end) + 1 >= s.SelectionStart[i])
            return true;
    return false;
}

bool AddSelection(int32_t start, int32_t end) {
    Selections &s = SelectionList;
    if (s.SelectionCount >= MaxRanges) {
        // Full: take the range only if it merges into an existing one.
        for (int i = 0; i < s.SelectionCount; ++i) {
            if (int64_t(start) <= int64_t(s.SelectionEnd[i]) + 1 && int64_t(end) + 1 >= s.SelectionStart[i]) {
                s.SelectionStart[i] = std::min(start, s.SelectionStart[i]);
                s.SelectionEnd[i] = std::max(end, s.SelectionEnd[i]);
                // The widened range may now reach its neighbours, so the whole list is merged
                // again.
                SortAndMerge();
                return true;
            }
        }
        return false;
    }
    s.SelectionStart[s.SelectionCount] = start;
    s.SelectionEnd[s.SelectionCount] = end;
    ++s.SelectionCount;
    SortAndMerge();
    return true;
}

// Returns 0, or -2 when the index names no finished range. Later ranges move down by one, so
// indexes held by a caller shift.
int32_t RemoveSelection(int32_t index) {
    if (!IsFinished(SelectionList, index))
        return -2;
    RemoveEntry(SelectionList, index);
    return 0;
}

int32_t MoveSelection(int32_t index, int32_t delta) {
    if (!IsFinished(SelectionList, index))
        return -2;
    // Both ends move by the same amount, so the length of the range stays.
    SelectionList.SelectionStart[index] += delta;
    SelectionList.SelectionEnd[index] += delta;
    return 0;
}

bool IsSelected(int32_t address) {
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        if (SelectionList.SelectionStart[i] <= address && address <= SelectionList.SelectionEnd[i])
            return true;
    return false;
}

int32_t GetLowestAddress() {
    // -1 means no range seen yet, and is also the result for an empty list.
    int32_t low = -1;
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        if (low == -1 || SelectionList.SelectionStart[i] < low)
            low = SelectionList.SelectionStart[i];
    return low;
}

int32_t GetHighestAddress() {
    int32_t high = -1;
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        high = std::max(high, SelectionList.SelectionEnd[i]);
    return high;
}

int64_t SelectedByteCount() {
    int64_t total = 0;
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        total += int64_t(SelectionList.SelectionEnd[i]) - SelectionList.SelectionStart[i] + 1;
    return total;
}

void SaveSelections() {
    SavedSelections.SelectionCount = SelectionList.SelectionCount;
    for (int i = 0; i < SelectionList.SelectionCount; ++i) {
        SavedSelections.SelectionStart[i] = SelectionList.SelectionStart[i];
        SavedSelections.SelectionEnd[i] = SelectionList.SelectionEnd[i];
    }
}

void RestoreSelections() {
    ClearSelections();
    SelectionList.SelectionCount = SavedSelections.SelectionCount;
    for (int i = 0; i < SavedSelections.SelectionCount; ++i) {
        SelectionList.SelectionStart[i] = SavedSelections.SelectionStart[i];
        SelectionList.SelectionEnd[i] = SavedSelections.SelectionEnd[i];
    }
}

QString ClipboardText() {
    static const QString stars(55, QLatin1Char('*'));
    QString text;
    for (int i = 0; i < SelectionList.SelectionCount; ++i) {
        const int64_t end = SelectionList.SelectionEnd[i];
        // Rows start at the range's own start, not at a multiple of 16. The 64-bit counter can
        // step past an end near the 32-bit limit without overflow.
        for (int64_t a = SelectionList.SelectionStart[i]; a <= end; a += 16) {
            text += MMisc::HexPad(int32_t(a), 6) + QLatin1Char(':');
            for (int64_t c = a; c < a + 16; ++c) {
                // Addresses after the end and undefined bytes look alike. Range 100-113
                // (hexadecimal) gives rows 100 and 110, the second with at most four bytes and
                // then twelve dots.
                if (c > end || !MMemory::IsDefined(int32_t(c)))
                    text += QStringLiteral(" . ");
                else
                    text += QLatin1Char(' ') + MMisc::HexPad(MMemory::GetByte(int32_t(c)), 2);
            }
            text += MMisc::NewLine();
        }
        text += stars + MMisc::NewLine();
    }
    return text;
}

void CopyToClipboard() {
    const QString text = ClipboardText();
    platform::clipboard().Clear();
    platform::clipboard().SetText(text);
}

} // namespace MSelections
