#pragma once
// The breakpoint table. A breakpoint is a far call into the monitor kernel
// patched over 4 code bytes on the target; the memory image keeps the code
// itself, so saving, downloading, flashing and comparing never see a patch
// (the frames put the patches on the way out and take them off on the way
// in). Entries are kept in the order they were added; a step's or a pass's
// temporary breakpoint is always the last one.
#include <array>
#include <cstdint>
#include <functional>

namespace MBreakpoints {

constexpr int MaxBreakpoints = 256;
// The user's breakpoints leave the last entry to the temporary one.
constexpr int MaxUserBreakpoints = MaxBreakpoints - 1;
constexpr int PatchLength = 4;

struct Breakpoint {
    int32_t Address = 0;
    // The code under the patch on the target (the first 4 bytes).
    std::array<uint8_t, 8> SavedCode{};
    bool Patched = false;    // the target holds the patch; else lifted for a run
    uint32_t patchOrder = 0; // the later patch wins where two overlap
};

// The break call at the address: the far call opcode, then the segment,
// low and high byte of the monitor's start (KernelAreaStart).
std::array<uint8_t, PatchLength> PatchBytes();

int16_t BreakpointCount();
const Breakpoint &Breakpoints(int index);
int16_t FindBreakpoint(int32_t address);
bool IsBreakpoint(int32_t address);

// The user's breakpoint at the address, patched: 0, also when one is set
// there already; -1 (with an "*ERROR: " line) when the table is full or
// the patch could not be written, the table and the target as before.
int16_t AddBreakpoint(int32_t address);
// Lifts and removes the first entry with the address; 0 also when there is
// none; -1 when the code could not be written back (the entry is gone).
int16_t RemoveBreakpoint(int32_t address);
int16_t RemoveAllBreakpoints();
// Patches the entry's address; the code is read from the target first
// unless the image holds it in sync. 0 or -1 (reported, rolled back).
int16_t SetBreakpoint(int32_t index);
// Writes the code under the patch back; the entry stays. 0 or -1
// (reported).
int16_t RestoreBreakpoint(int32_t index);

// Lifts every patch over [address, address + length): that code is to run.
// 0, or -1 when one could not be lifted (reported).
int16_t LiftPatchesOver(int32_t address, int32_t length);
// Sets again every lifted breakpoint whose patch does not lie over
// [address, address + length) (length 0: all); true when none stays lifted.
bool SetLiftedAgain(int32_t address, int32_t length);
bool AnyLifted();

// The temporary breakpoint of a step or a pass: 0 added, 1 not needed (a
// breakpoint is set there already), -1 failed (reported).
int16_t AddTemporaryBreakpoint(int32_t address);
int32_t TemporaryBreakpoint();   // its address, -1 when none is set
void DropTemporaryBreakpoint();

// Where the stopped target sits.
int32_t CurrentPC();
void SetCurrentPC(int32_t address);

// The debug window marks the stop and the breakpoints after every stop.
void SetDisassemblerRefresh(std::function<void()> refresh);

// The table answers the link from now on (start-up, test fixtures).
void Install();
// An empty table without writing anything to the target: for a new start.
void Reset();

} // namespace MBreakpoints
