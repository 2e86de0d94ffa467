#pragma once
// The flash group: programming the selection, and the sector, protection
// and status commands.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void IProgram(CommandCall &c);   // _iprogram
void Program(CommandCall &c);    // _program

} // namespace MCommands::Shell
