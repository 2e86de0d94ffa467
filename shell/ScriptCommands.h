#pragma once
// The scripting commands that this module carries out for the executor:
// waits, assignment, sub-scripts and the end of the program.
#include "shell/ShellHandlers.h"

#include <QString>
#include <cstdint>

namespace MCommands {

// "%n=expression" or "SFR=expression"; the text is rewritten in place as its
// upper-case form without blanks. 0 assigned, -1 not assigned.
int16_t AssignValue(QString &text);

} // namespace MCommands

namespace MCommands::Shell {

void Delay(CommandCall &c);          // _delay: seconds
void DelayMs(CommandCall &c);        // _delayms: milliseconds
void Pause(CommandCall &c);          // _pause
void Message(CommandCall &c);        // _message: waits for OK
void CMessage(CommandCall &c);       // _cmessage: the message window, no wait
// _poll: until the masked target word equals the masked value. A failed
// read, the time limit (MPreferences::PollTimeout) and Esc end it as failed.
void Poll(CommandCall &c);
void Input(CommandCall &c);          // _input: a hexadecimal value or yes/no
void Assign(CommandCall &c);         // _assign
void ExecuteSubScript(CommandCall &c); // _executescript
void Quit(CommandCall &c);           // _quit

} // namespace MCommands::Shell
