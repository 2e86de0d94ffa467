/*
 * Keeps breakpoints as code patches in the target, each with the code it covers. Entries 0 to
 * count - 1 are in use, and a temporary breakpoint is the last of them. Setting one saves the code
 * from the memory image, marks the entry as patched and then writes the range; linkTable puts the
 * patch into the outgoing bytes and takes it out of incoming ones, so the image keeps the
 * program's own code. Install hands linkTable to the link and must come before the first
 * breakpoint is set.
 */
#include "debug/MBreakpoints.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "debug/MDebugger.h"
#include "link/BreakpointTable.h"
#include "link/FComPort.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace MBreakpoints {

namespace {

// Slots from count upward are kept blank by Erase and Reset.
std::array<Breakpoint, MaxBreakpoints> table;
int16_t count = 0;
bool temporary = false;   // the last entry is the temporary breakpoint
// Numbers the patches in the order they are set. Table order cannot serve for this, because user
// entries are inserted before the temporary one and lifted entries are set again later.
uint32_t patchCounter = 0;
int32_t currentPC = 0;
std::function<void()> refreshDisassembler;

FComPort &Port() { return FComPort::instance(); }

void Error(const QString &text) { Text2Buffer(QStringLiteral("*ERROR: ") + text + MMisc::NewLine()); }

// The patched entries that cover bytes of [address, address + length), the
// earliest patch first.
std::vector<Breakpoint *> PatchesOver(int32_t address, qsizetype length) {
    // The pointers lead into the table and hold only until entries are shifted by an insert or an
    // erase.
    std::vector<Breakpoint *> found;
    for (int i = 0; i < count; ++i) {
        Breakpoint &b = table[size_t(i)];
        // A patch that starts before the range counts when its tail reaches into it. The sums are
        // made in 64 bits so that addresses near the upper limit cannot overflow.
        if (b.Patched && int64_t(b.Address) + PatchLength > address && b.Address < int64_t(address) + length)
            found.push_back(&b);
    }
    std::sort(found.begin(), found.end(),
              [](const Breakpoint *a, const Breakpoint *b) { return a->patchOrder < b->patchOrder; });
    return found;
}

// One undefined or outdated byte is enough to make SetBreakpoint read the code from the target
// first.
bool InSync(int32_t address) {
    for (int k = 0; k < PatchLength; ++k)
        if (!MMemory::IsDefined(address + k) || !MMemory::IsInSync(address + k))
            return false;
    return true;
}

// Writes `code` to the target at the address (the patches still set go over
// it) and leaves the image as it was where it holds something else.
bool WriteCode(int32_t address, const std::array<uint8_t, 8> &code) {
    // Cmd_Write is given only an address and a length, so the code has to pass through the image;
    // bytes and flags are kept here to be put back afterwards.
    std::array<uint8_t, PatchLength> kept{};
    std::array<uint8_t, PatchLength> keptFlags{};
    for (int k = 0; k < PatchLength; ++k) {
        kept[size_t(k)] = MMemory::GetByte(address + k);
        keptFlags[size_t(k)] = MMemory::GetFlags(address + k);
        MMemory::PutByte(address + k, code[size_t(k)]);
    }
    const bool written = Port().Cmd_Write(address, PatchLength) == 0;
    for (int k = 0; k < PatchLength; ++k) {
        const int32_t a = address + k;
        if (kept[size_t(k)] == code[size_t(k)] && (keptFlags[size_t(k)] & MMemory::Defined))
            continue;   // the image holds that code: in sync as the write left it
        MMemory::PutByte(a, kept[size_t(k)]);
        MMemory::SetDefined(a, keptFlags[size_t(k)] & MMemory::Defined);
        // The target now holds the written code and not this byte. Without the mark, a later
        // SetBreakpoint would save the image's byte as the code under its patch.
        MMemory::SetInSync(a, false);
    }
    return written;
}

// The link's view of the table.
class LinkTable final : public BreakpointTable {
public:
    int16_t Stopped(int16_t state, int32_t pc) override { return MDebugger::Stopped(state, pc); }
    void RefreshDisassembler() override {
        if (refreshDisassembler)
            refreshDisassembler();
    }

    void PatchOutgoing(int32_t address, QByteArray &bytes) override {
        const auto patches = PatchesOver(address, bytes.size());
        if (patches.empty())
            return;
        // Where patches overlap, each must save the program's code, not the bytes of a patch laid
        // into the block a moment before, so the saving reads from this copy.
        const QByteArray code = bytes;
        const auto patch = PatchBytes();
        for (Breakpoint *p : patches) {
            Breakpoint &b = *p;
            for (int k = 0; k < PatchLength; ++k) {
                // With a patch at 0x0FE and a block at 0x100, k = 0 and 1 give -2 and -1 and are
                // skipped, while k = 2 lands on the block's first byte.
                const int64_t at = int64_t(b.Address) + k - address;
                if (at < 0 || at >= bytes.size())
                    continue;
                // What goes under the patch is the code the target holds there.
                b.SavedCode[size_t(k)] = uint8_t(code[qsizetype(at)]);
                bytes[qsizetype(at)] = char(patch[size_t(k)]);
            }
        }
    }

    void UnpatchIncoming(int32_t address, QByteArray &bytes) const override {
        const auto patches = PatchesOver(address, bytes.size());
        if (patches.empty())
            return;
        // Per byte the patch written last and the code under it.
        QHash<qsizetype, std::pair<uint8_t, uint8_t>> expected;
        const auto patch = PatchBytes();
        // The earliest patch comes first, so where two overlap the later one replaces the entry.
        for (const Breakpoint *b : patches)
            for (int k = 0; k < PatchLength; ++k) {
                const int64_t at = int64_t(b->Address) + k - address;
                if (at >= 0 && at < bytes.size())
                    expected[qsizetype(at)] = {patch[size_t(k)], b->SavedCode[size_t(k)]};
            }
        // A byte the target changed itself is taken as it is.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (uint8_t(bytes[it.key()]) == it.value().first)
                bytes[it.key()] = char(it.value().second);
    }
};

LinkTable linkTable;

// Changes only the table: the caller restores the target's code and clears `temporary` where
// needed. Shifting down keeps the order, so a temporary breakpoint stays last.
void Erase(int index) {
    for (int j = index; j + 1 < count; ++j)
        table[size_t(j)] = table[size_t(j + 1)];
    --count;
    table[size_t(count)] = Breakpoint{};
}

int UserCount() { return count - (temporary ? 1 : 0); }

} // namespace

std::array<uint8_t, PatchLength> PatchBytes() {
    const int32_t start = MRunState::KernelAreaStart;
    // After the first byte come the segment, then the offset with its low byte first: a start of
    // 0x01FA40 gives DA 01 40 FA. UnpatchIncoming compares with these bytes, so KernelAreaStart
    // must not change while patches are set.
    return {0xDA, uint8_t((start >> 16) & 0xFF), uint8_t(start & 0xFF), uint8_t((start >> 8) & 0xFF)};
}

int16_t BreakpointCount() { return count; }

// An index outside the table is clamped to the nearest slot, and one past the last entry yields a
// blank slot.
const Breakpoint &Breakpoints(int index) { return table[size_t(std::clamp(index, 0, MaxBreakpoints - 1))]; }

// Only the start address matches; an address further inside a patch is not found.
int16_t FindBreakpoint(int32_t address) {
    for (int i = 0; i < count; ++i)
        if (table[size_t(i)].Address == address)
            return int16_t(i);
    return -1;
}

bool IsBreakpoint(int32_t address) { return FindBreakpoint(address) >= 0; }

int16_t SetBreakpoint(int32_t index) {
    if (index < 0 || index >= count)
        return -1;
    Breakpoint &b = table[size_t(index)];
    // An entry already patched counts as success and is not written twice, which keeps its saved
    // code intact.
    if (b.Patched)
        return 0;
    const QString where = MMisc::HexPad(b.Address, 6);
    // The patch must go over the code the target really holds.
    if (!InSync(b.Address) && Port().Cmd_Read(b.Address, PatchLength) != 0) {
        Error(QStringLiteral("Breakpoint at ") + where + QStringLiteral(" not set: the code could not be read"));
        return -1;
    }
    for (int k = 0; k < PatchLength; ++k)
        b.SavedCode[size_t(k)] = MMemory::GetByte(b.Address + k);
    // Must precede the write: PatchOutgoing considers only patched entries, so otherwise the plain
    // code would be sent.
    b.Patched = true;
    b.patchOrder = ++patchCounter;
    const int16_t written = Port().Cmd_Write(b.Address, PatchLength);
    if (written == 0)
        return 0;
    // Cleared before WriteCode, or the link would lay the patch over the code being restored.
    b.Patched = false;
    // A write that failed half-way may have left part of the patch there.
    if (written != -6)
        WriteCode(b.Address, b.SavedCode);
    Error(QStringLiteral("Breakpoint at ") + where + QStringLiteral(" could not be set"));
    return -1;
}

int16_t RestoreBreakpoint(int32_t index) {
    if (index < 0 || index >= count)
        return -1;
    Breakpoint &b = table[size_t(index)];
    if (!b.Patched)
        return 0;
    // Cleared first so that the write carries the saved code. It stays cleared when the write
    // fails, and the entry then counts as lifted.
    b.Patched = false;
    if (WriteCode(b.Address, b.SavedCode))
        return 0;
    Error(QStringLiteral("Code at ") + MMisc::HexPad(b.Address, 6) + QStringLiteral(" could not be restored"));
    return -1;
}

int16_t AddBreakpoint(int32_t address) {
    if (IsBreakpoint(address))
        return 0;
    // A temporary breakpoint does not count against the user's limit.
    if (UserCount() >= MaxUserBreakpoints) {
        Error(QStringLiteral("Breakpoint at ") + MMisc::HexPad(address, 6) + QStringLiteral(" not set: ") +
              QString::number(MaxUserBreakpoints) + QStringLiteral(" breakpoints are set already"));
        return -1;
    }
    // The temporary breakpoint stays the last entry.
    const int index = temporary ? count - 1 : count;
    // With three entries of which the last is temporary, index is 2: the temporary one moves to
    // slot 3 and the new one takes slot 2.
    for (int j = count; j > index; --j)
        table[size_t(j)] = table[size_t(j - 1)];
    table[size_t(index)] = Breakpoint{address};
    ++count;
    if (SetBreakpoint(index) == 0)
        return 0;
    // An entry that could not be set is not kept, and a temporary one slides back into its place.
    Erase(index);
    return -1;
}

int16_t RemoveBreakpoint(int32_t address) {
    const int16_t index = FindBreakpoint(address);
    if (index < 0)
        return 0;
    // The saved code lives in the entry, so it is written back before Erase drops it.
    const int16_t restored = RestoreBreakpoint(index);
    // Tested while count still includes the entry; after Erase the comparison would be off by one.
    if (temporary && index == count - 1)
        temporary = false;
    Erase(index);
    return restored;
}

int16_t RemoveAllBreakpoints() {
    int16_t result = 0;
    // Each pass drops an entry even when its code could not be restored, so the loop ends; the
    // failure shows in the result.
    while (count > 0)
        if (RemoveBreakpoint(table[size_t(count - 1)].Address) != 0)
            result = -1;
    return result;
}

namespace {

bool Over(const Breakpoint &b, int32_t address, int32_t length) {
    return int64_t(b.Address) + PatchLength > address && b.Address < int64_t(address) + length;
}

} // namespace

// Lifted entries stay in the table so that SetLiftedAgain can set them later. A failure does not
// stop the others from being lifted.
int16_t LiftPatchesOver(int32_t address, int32_t length) {
    int16_t result = 0;
    for (int i = 0; i < count; ++i)
        if (table[size_t(i)].Patched && Over(table[size_t(i)], address, length) && RestoreBreakpoint(i) != 0)
            result = -1;
    return result;
}

// Entries over the given range stay lifted and make the result false; a length of 0 excludes
// nothing. With lifted entries at 0x100 and 0x200, a call for 0x100 and length 2 sets only the
// second and returns false.
bool SetLiftedAgain(int32_t address, int32_t length) {
    bool allSet = true;
    for (int i = 0; i < count; ++i) {
        const Breakpoint &b = table[size_t(i)];
        if (b.Patched)
            continue;
        if (length > 0 && Over(b, address, length))
            allSet = false;
        else if (SetBreakpoint(i) != 0)
            allSet = false;
    }
    return allSet;
}

bool AnyLifted() {
    for (int i = 0; i < count; ++i)
        if (!table[size_t(i)].Patched)
            return true;
    return false;
}

int16_t AddTemporaryBreakpoint(int32_t address) {
    // The old one goes first, or a request for the same address would find it and return 1 as if a
    // user breakpoint were there.
    if (temporary)
        DropTemporaryBreakpoint();
    if (IsBreakpoint(address))
        return 1;
    table[size_t(count)] = Breakpoint{address};
    ++count;
    if (SetBreakpoint(count - 1) != 0) {
        Erase(count - 1);
        return -1;
    }
    // Set only after success, so the failure path above can erase the entry without touching the
    // flag.
    temporary = true;
    return 0;
}

int32_t TemporaryBreakpoint() { return temporary ? table[size_t(count - 1)].Address : -1; }

void DropTemporaryBreakpoint() {
    if (!temporary)
        return;
    // RemoveBreakpoint also clears `temporary`, since this is the last entry.
    RemoveBreakpoint(table[size_t(count - 1)].Address);
}

int32_t CurrentPC() { return currentPC; }
void SetCurrentPC(int32_t address) { currentPC = address; }

void SetDisassemblerRefresh(std::function<void()> refresh) { refreshDisassembler = std::move(refresh); }

void Install() { installBreakpointTable(&linkTable); }

// Forgets the entries without writing to the target, so patches there are not restored;
// RemoveAllBreakpoints does that. The refresh callback and the installed link table stay.
void Reset() {
    table.fill(Breakpoint{});
    count = 0;
    temporary = false;
    patchCounter = 0;
    currentPC = 0;
}

} // namespace MBreakpoints
