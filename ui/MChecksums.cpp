#include "ui/MChecksums.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"

namespace MCommands {

namespace {

// Every value the walk over the selection passes, in list order: the byte at
// a, or the word at the even address at or below a, a running in steps of
// the width. Bytes without a value count with their data (0 when never
// written).
template <typename Fn> void ForEachValue(int16_t width, Fn fn) {
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i)
        for (int32_t a = list.SelectionStart[size_t(i)]; a <= list.SelectionEnd[size_t(i)]; a += width) {
            if (width == 1) {
                fn(uint32_t(MMemory::GetByte(a)));
            } else {
                const int32_t e = a & ~1;
                fn(uint32_t(MMemory::GetByte(e + 1)) << 8 | MMemory::GetByte(e));
            }
        }
}

void LogChecksum(uint32_t sum, int16_t width) {
    Text2Buffer(QStringLiteral("*Checksum: ") + MMisc::HexPad(int32_t(sum), 2 * width) + QStringLiteral("  ") +
                MMisc::NewLine());
}

} // namespace

int16_t ChecksumXor(int16_t width) {
    platform::BusyCursor busy;
    uint32_t s = 0;
    ForEachValue(width, [&](uint32_t v) { s ^= v; });
    LogChecksum(s, width);
    mainView().RefreshMemory();
    return 0;
}

int16_t ChecksumAddc(int16_t width, int16_t lastCarry) {
    platform::BusyCursor busy;
    const uint32_t modulus = width == 1 ? 0x100u : 0x10000u;
    uint32_t s = 0, c = 0;
    ForEachValue(width, [&](uint32_t v) {
        const uint32_t t = v + s + c;
        c = t / modulus;
        s = t % modulus;
    });
    // s and c are never both at their largest, so this stays in the width.
    if (lastCarry == 1)
        s += c;
    LogChecksum(s, width);
    mainView().RefreshMemory();
    return 0;
}

} // namespace MCommands
