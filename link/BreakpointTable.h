#pragma once
// What the receive event needs of the debugger when the target reports a
// stop at a breakpoint or after a single step. The debugger sits above the
// link: it installs its table at start-up; until then an empty table answers
// (no breakpoints, the stop address kept, nothing to redraw).
#include <cstdint>

class BreakpointTable {
public:
    virtual ~BreakpointTable() = default;
    // The address at which the stopped target sits.
    virtual int32_t CurrentPC() const = 0;
    virtual void SetCurrentPC(int32_t address) = 0;
    // Entries in use; a step's or a pass's temporary breakpoint is the last.
    virtual int32_t BreakpointCount() const = 0;
    // The index of the entry with exactly that address, or -1.
    virtual int16_t FindBreakpoint(int32_t address) const = 0;
    // Patches the break call over the code of entry `index`.
    virtual void SetBreakpoint(int32_t index) = 0;
    // Puts the saved code of entry `index` back; the entry stays.
    virtual void RestoreBreakpoint(int32_t index) = 0;
    // Drops the last entry (its code already restored).
    virtual void DropLastBreakpoint() = 0;
    // Restores the code of the entry at `address` and removes the entry.
    virtual void RemoveBreakpoint(int32_t address) = 0;
    // The debug window marks CurrentPC and the breakpoints it shows.
    virtual void RefreshDisassembler() = 0;
};

BreakpointTable &breakpointTable();
void installBreakpointTable(BreakpointTable *table);   // nullptr: the empty one again
