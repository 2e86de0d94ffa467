#pragma once
// The SFR-view and view groups: redraws of the panes and listings of the
// selection.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void RefreshSfr(CommandCall &c);            // _refreshsfr
void ClearTerminalWindow(CommandCall &c);   // _clearterminalwindow
void ViewAssembler(CommandCall &c);         // _viewassembler

} // namespace MCommands::Shell
