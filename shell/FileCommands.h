#pragma once
// The shell's program-file load commands, for the executor.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void LoadHex(CommandCall &c);   // _load

} // namespace MCommands::Shell
