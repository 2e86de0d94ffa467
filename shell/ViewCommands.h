#pragma once
// The SFR-view and view groups: redraws of the panes and listings of the
// selection; and the checksums over the selection.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void RefreshSfr(CommandCall &c);            // _refreshsfr
void AddSfr(CommandCall &c);                // _addsfr <SFR name>[,<SFR set>]
void RemoveSfr(CommandCall &c);             // _removesfr <SFR name>[,<SFR set>]
void ClearTerminalWindow(CommandCall &c);   // _clearterminalwindow
void ViewByte(CommandCall &c);              // _viewbyte
void ViewWord(CommandCall &c);              // _viewword
void ViewLong(CommandCall &c);              // _viewlong
void ViewAssembler(CommandCall &c);         // _viewassembler
void ViewAscii(CommandCall &c);             // _viewascii [<byteswap>]
void ViewSfrs(CommandCall &c);              // _viewsfrs [<SFR set>]
void XorChecksum(CommandCall &c);           // _xorchecksum 8|16
void AddcChecksum(CommandCall &c);          // _addcchecksum 8|16[,<lastcarry>]

} // namespace MCommands::Shell
