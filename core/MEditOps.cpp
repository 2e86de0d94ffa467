#include "core/MEditOps.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

#include <vector>

namespace MCommands {

namespace {
using MSelections::SelectionList;

// Calls f(a) for every selected byte, range by range as the list stands.
template <typename F>
void ForEachSelectedByte(F f) {
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        for (int64_t a = SelectionList.SelectionStart[i]; a <= SelectionList.SelectionEnd[i]; ++a)
            f(int32_t(a));
}

void Redraw() { mainView().RefreshMemory(); }

void Error(const QString &text) { Text2Buffer(QStringLiteral("*ERROR: ") + text + MMisc::NewLine()); }

// What a fill or paste would write: ranges [start, end] of the list, shifted
// by `shift`. Empty when all of it lies in the image and none of it is
// write-protected; else the reason, and nothing may be written.
template <typename RangeOf>
QString Obstacle(const MSelections::Selections &list, RangeOf rangeOf, int64_t shift, Protection protection) {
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
    const int64_t last = start + (end - start) / 2 * 2;
    return {start / 2 * 2, last / 2 * 2 + 1};
}

// The fills refuse a selection they may not write whole.
bool FillRefused(bool words) {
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
    MSelections::SortAndMerge();
    MSelections::SaveSelections();
    if (!mainView().FocusInSfrOrTerminal())
        MSelections::CopyToClipboard();
    return 0;
}

int16_t EditCut() {
    MSelections::SortAndMerge();
    MSelections::SaveSelections();
    ForEachSelectedByte([](int32_t a) { MMemory::SetDefined(a, false); });
    Redraw();
    return 0;
}

int16_t EditPaste(int32_t address, Protection protection) {
    const auto &saved = MSelections::SavedSelections;
    if (saved.SelectionCount > 0) {
        const int64_t d = int64_t(address) - saved.SelectionStart[0];
        const QString why = Obstacle(saved, Bytes, d, protection);
        if (!why.isEmpty()) {
            Error(QStringLiteral("Paste at ") + MMisc::HexPad(address, 6) + QLatin1Char(' ') + why);
            return 0;
        }
        MSelections::RestoreSelections();
        // Read every source byte before any is overwritten: source and
        // destination may overlap.
        std::vector<uint8_t> bytes;
        ForEachSelectedByte([&](int32_t a) { bytes.push_back(MMemory::GetByte(a)); });
        for (int i = 0; i < SelectionList.SelectionCount; ++i) {
            SelectionList.SelectionStart[i] += int32_t(d);
            SelectionList.SelectionEnd[i] += int32_t(d);
        }
        size_t k = 0;
        ForEachSelectedByte([&](int32_t a) {
            MMemory::PutByte(a, bytes[k++]);
            MMemory::SetDefined(a, true);
        });
    }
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
    auto put = [](int32_t a, uint8_t v) {
        MMemory::PutByte(a, v);
        MMemory::SetDefined(a, true);
        MMemory::SetInSync(a, false);
    };
    if (wordMode == 1) {
        for (int i = 0; i < SelectionList.SelectionCount; ++i)
            for (int64_t a = SelectionList.SelectionStart[i]; a <= SelectionList.SelectionEnd[i]; a += 2) {
                const int32_t e = int32_t(a / 2 * 2);
                put(e + 1, uint8_t((value / 256) & 0xFF));
                put(e, uint8_t(value & 0xFF));
            }
    } else {
        ForEachSelectedByte([&](int32_t a) { put(a, uint8_t(value & 0xFF)); });
    }
    Redraw();
    return 0;
}

int16_t RandomFillSelection() {
    platform::BusyCursor busy;
    if (FillRefused(false))
        return 0;
    ForEachSelectedByte([](int32_t a) {
        MMemory::PutByte(a, uint8_t(int(256 * platform::Rnd())));
        MMemory::SetDefined(a, true);
        MMemory::SetInSync(a, false);
    });
    Redraw();
    return 0;
}

int16_t UnreadSelection() {
    platform::BusyCursor busy;
    ForEachSelectedByte([](int32_t a) {
        MMemory::SetDefined(a, false);
        MMemory::SetInSync(a, false);
    });
    Redraw();
    return 0;
}

} // namespace MCommands
