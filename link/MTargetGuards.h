#pragma once
// The checks that every target operation makes before it talks to the
// target.
#include <cstdint>

namespace MCommands {

// True (after "*ERROR: Not Connected to Target" and a status-bar redraw)
// when the target state is not 1.
bool RefuseNotConnected();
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
