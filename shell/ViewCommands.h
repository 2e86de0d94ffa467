#pragma once
// The SFR-view and view groups: redraws of the panes.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void RefreshSfr(CommandCall &c);            // _refreshsfr
void ClearTerminalWindow(CommandCall &c);   // _clearterminalwindow

} // namespace MCommands::Shell
