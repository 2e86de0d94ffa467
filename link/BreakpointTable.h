#pragma once
// What the link needs of the debugger's breakpoint table: the stop handling
// of the receive event, and the frames, which keep the break patches on the
// target only. The debugger sits above the link: it installs its table at
// start-up; until then an empty table answers (no breakpoints, the stop
// address kept, nothing to redraw, no bytes changed).
#include <QByteArray>
#include <cstdint>

class BreakpointTable {
public:
    virtual ~BreakpointTable() = default;
    // The address at which the stopped target sits.
    virtual int32_t CurrentPC() const = 0;
    virtual void SetCurrentPC(int32_t address) = 0;
    // The address of the temporary breakpoint of a step or a pass, or -1.
    virtual int32_t TemporaryBreakpoint() const = 0;
    // Puts the code under the temporary breakpoint back and drops the entry.
    virtual void DropTemporaryBreakpoint() = 0;
    // The index of the entry with exactly that address, or -1.
    virtual int16_t FindBreakpoint(int32_t address) const = 0;
    // Patches the break call over the code of entry `index`.
    virtual void SetBreakpoint(int32_t index) = 0;
    // The debug window marks CurrentPC and the breakpoints it shows.
    virtual void RefreshDisassembler() = 0;

    // The memory image holds the code, the target the patches over it.
    // Bytes of the image on their way to target memory at `address`: the
    // patch where a breakpoint is set.
    virtual void PatchOutgoing(int32_t address, QByteArray &bytes) = 0;
    // Bytes read from target memory at `address` on their way into the
    // image: the code under a patch where the target holds the patch.
    virtual void UnpatchIncoming(int32_t address, QByteArray &bytes) const = 0;
};

BreakpointTable &breakpointTable();
void installBreakpointTable(BreakpointTable *table);   // nullptr: the empty one again
