#pragma once
// The target groups: connection, transfer, execution and the monitor's
// miscellaneous commands, with the two undocumented target commands.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void Connect(CommandCall &c);         // _connect
void Reconnect(CommandCall &c);       // _reconnect
void Disconnect(CommandCall &c);      // _disconnect
void Download(CommandCall &c);        // _download
void Upload(CommandCall &c);          // _upload
void Compare(CommandCall &c);         // _compare
void Mov(CommandCall &c);             // _mov
void MovSeq(CommandCall &c);          // _movseq
void R16(CommandCall &c);             // _r16
void W16(CommandCall &c);             // _w16
void D16(CommandCall &c);             // _d16
void U16(CommandCall &c);             // _u16
void Srst(CommandCall &c);            // _srst
void Jmp(CommandCall &c);             // _jmp
void Call(CommandCall &c);            // _call
void Einit(CommandCall &c);           // _einit
void MoveMonitor(CommandCall &c);     // _movemonitor
void SetProtection(CommandCall &c);   // _setprotection
void Pllcon(CommandCall &c);          // _pllcon
void Rstcon(CommandCall &c);          // _rstcon
void IdRegisters(CommandCall &c);     // _idreg
void Initialize(CommandCall &c);      // _initialize

} // namespace MCommands::Shell
