#pragma once
// Run-time state of the program: what start-up sets and the operations
// change, never stored in the preferences file.
#include <QString>
#include <array>
#include <cstdint>

namespace MRunState {

enum TargetStates : int16_t {
    NotConnected = 0, Connected = 1, UserProgramRunning = 2, RunningAfterGo = 3, Stepping = 4,
    PassingBreakpoint = 5, SteppingFromBreakpoint = 6, DriverRunning = 7
};
int16_t TargetState();
// Stores the state and redraws the status bar, which shows it.
void SetTargetState(int16_t state);

inline int16_t ControllerFamily = 0;   // of the chosen controller type: 0 VELA, 1 QZ, 2 TESK
inline int32_t KernelAreaStart = 0;    // area of the running monitor kernel
inline int32_t KernelAreaEnd = -1;
inline std::array<int32_t, 6> IdRegisterAddress{};
inline QString LogFileName = QStringLiteral("LOG.TXT");
// Esc in the memory view or a file dialog sets it; long operations poll and clear it.
inline int16_t UserAbort = 0;
// A comparison found differences since start-up; a batch run's exit status
// tells it.
inline bool ComparisonDifferencesFound = false;

// Every value above back to its start value (not connected, no kernel area,
// the identification-register addresses, "LOG.TXT", no abort, no
// differences), without a redraw: start-up and each test begin here.
void Reset();

} // namespace MRunState
