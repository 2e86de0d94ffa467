#pragma once
// The shell's program-file load commands, for the executor.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void LoadHex(CommandCall &c);    // _load
void LoadSRec(CommandCall &c);   // _loadsre
void LoadBin(CommandCall &c);    // _binload

} // namespace MCommands::Shell
