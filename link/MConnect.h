#pragma once
// Bringing the link to the target up and down: launch (or take over) the
// monitor, check it again, close and open the port.
#include <cstdint>

namespace MCommands {

int16_t Connect(int16_t &prompt);
int16_t Reconnect();
int16_t Disconnect();
int16_t OpenComPort();

} // namespace MCommands
