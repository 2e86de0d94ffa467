#pragma once
// Listings of the selection in the terminal pane, one line per unit, each
// range closed by a line of asterisks.
#include <cstdint>

namespace MCommands {

enum class DumpMode : int16_t {
    Instruction = 3,   // the instruction's bytes and its assembler text
};

void DumpSelection(DumpMode mode);

} // namespace MCommands
