#pragma once
// Running the target under the debugger: Go runs from CurrentPC to the next
// breakpoint, Step one instruction (or one ATOMIC/EXT sequence). Both return
// at once; the stop arrives later through the receive event. The patches
// over the instruction that runs first (the breakpoint at CurrentPC, and on
// 2-byte code its neighbours) are lifted for the run and set again at the
// first stop that does not lie under them.
#include <cstdint>

namespace MDebugger {

// The next stop after the instruction at the address: the branch target of
// a jump, call or return, else the address behind the instruction or the
// whole sequence it starts. Code the image holds nothing of is read from
// the target first. -1 when it cannot be told (no instruction there, code,
// a register or the stack that could not be read).
int32_t getnextposition(int32_t address);

// Only while the target is connected and stopped (state 1); 0 when the
// target runs, -1 otherwise (an "*ERROR: " line unless nothing was tried),
// with the breakpoints and the state as before.
int16_t Go();
int16_t Step();

// The receive event's stop at the break call at `pc` in `state`: the
// temporary breakpoint goes, the lifted ones are set again. The state to
// run on in (a pass, until the code behind the lifted breakpoint has run),
// or 0: stopped, with CurrentPC at `pc`.
int16_t Stopped(int16_t state, int32_t pc);

} // namespace MDebugger
