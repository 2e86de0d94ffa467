#pragma once
// The chip's identification registers, read through the monitor and decoded.
#include <cstdint>

namespace MCommands {

int16_t ShowIdRegisters();

} // namespace MCommands
