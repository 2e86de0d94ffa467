#pragma once
// The checks that every target operation makes before it talks to the
// target.
#include <cstdint>

namespace MCommands {

// Results of a target operation that its guards refused.
constexpr int16_t NotConnectedToTarget = -100;
constexpr int16_t KernelFeatureNotSupported = -101;
constexpr int16_t LinkBusy = -1;   // the ordinary failure of an exchange

// The guards of every target operation, in their fixed order: the target
// state is not 1 ("*ERROR: Not Connected to Target", status-bar redraw),
// the active kernel lacks what the operation needs (the caller tests that:
// "*ERROR: Kernel feature not supported "), another exchange still waits
// (RefuseWhileBusy). 0 when the operation may start, else its result.
int16_t GuardTargetOperation(bool kernelHasFeatures = true);

// True (after an "*ERROR: " line) while another target operation waits for
// the target: two frames must never interleave on the link.
bool RefuseWhileBusy();

} // namespace MCommands

namespace MCommands {

// After a jump to the monitor's code: one byte with the TIMEOUT limit, read
// while the link is held, so that the receive event cannot take the start
// acknowledge for an unsolicited byte. The byte, or -1.
int16_t AwaitMonitorStart();

} // namespace MCommands
