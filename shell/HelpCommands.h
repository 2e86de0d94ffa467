#pragma once
// The help group: the command list and the self test.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void Help(CommandCall &c);       // _help
void SelfTest(CommandCall &c);   // _test

} // namespace MCommands::Shell
