#pragma once
// What the link needs of the debugger's breakpoint table: the stop handling
// of the receive event, and the frames, which keep the break patches on the
// target only. The debugger sits above the link: it installs its table at
// start-up; until then an empty table answers (no breakpoints, every stop
// shown, nothing to redraw, no bytes changed).
#include <QByteArray>
#include <cstdint>

class BreakpointTable {
public:
    virtual ~BreakpointTable() = default;
    // The target stopped at the break call at `pc` while the debugger ran
    // it in `state`: the table lifts the run's temporary breakpoint and sets
    // again what the run lifted. The state to run on from `pc` in (a pass
    // over a breakpoint goes on unseen), or 0: the target stays stopped
    // there, and CurrentPC is `pc`.
    virtual int16_t Stopped(int16_t state, int32_t pc) = 0;
    // The debug window marks the stop and the breakpoints it shows.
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
