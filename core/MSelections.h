#pragma once
// The list of inclusive address ranges that every range operation walks, and
// its one-level copy SavedSelections.
#include <array>
#include <QString>
#include <cstdint>

namespace MSelections {

constexpr int MaxEntries = 1001;            // 1000 finished ranges + the working entry
constexpr int MaxRanges = MaxEntries - 1;

struct Selections {
    std::array<int32_t, MaxEntries> SelectionStart;
    std::array<int32_t, MaxEntries> SelectionEnd;
    int16_t SelectionCount = 0;
};

// Ranges 0 .. SelectionCount-1 are finished; the entry at SelectionCount is the
// working entry that the memory view builds.
extern Selections SelectionList;
extern Selections SavedSelections;

void ClearSelections();
// False when the list is full and the new range merges with none (the range is
// then not taken).
bool AddSelection(int32_t start, int32_t end);
// True when AddSelection would take the range.
bool CanAdd(int32_t start, int32_t end);
int32_t RemoveSelection(int32_t index);
int32_t MoveSelection(int32_t index, int32_t delta);
bool IsSelected(int32_t address);
int32_t GetLowestAddress();
int32_t GetHighestAddress();
void SortAndMerge();
void SaveSelections();
void RestoreSelections();
// Sum of the lengths of the finished ranges.
int64_t SelectedByteCount();
// The hexadecimal text that CopyToClipboard puts on the clipboard.
QString ClipboardText();
void CopyToClipboard();

} // namespace MSelections
