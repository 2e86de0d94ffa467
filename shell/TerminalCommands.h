#pragma once
// The terminal and log-file groups: bytes and modem lines on the port, the
// log file and printed lines.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void Send(CommandCall &c);           // _send
void SendFile(CommandCall &c);       // _sendfile
void SetP(CommandCall &c);           // _setp
void SetBaudrate(CommandCall &c);    // _setbaudrate
void OpenPort(CommandCall &c);       // _openport
void LogFileSwitch(CommandCall &c);  // _logfile
void SetLogFile(CommandCall &c);     // _setlogfile
void WriteLogFile(CommandCall &c);   // _writelogfile
void Print(CommandCall &c);          // _print

} // namespace MCommands::Shell
