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
