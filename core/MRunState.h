#pragma once
// Run-time state of the program: what start-up sets and the operations
// change, never stored in the preferences file.
#include <cstdint>

namespace MRunState {

enum TargetStates : int16_t {
    NotConnected = 0, Connected = 1, UserProgramRunning = 2, RunningAfterGo = 3, Stepping = 4,
    PassingBreakpoint = 5, SteppingFromBreakpoint = 6, DriverRunning = 7
};
int16_t TargetState();
// Stores the state and redraws the status bar, which shows it.
void SetTargetState(int16_t state);

} // namespace MRunState
