#pragma once
// The hex-editor and selection groups: edits of the memory image and of the
// selection list.
#include "shell/ShellHandlers.h"

namespace MCommands::Shell {

void Copy(CommandCall &c);              // _copy
void Cut(CommandCall &c);               // _cut
void Paste(CommandCall &c);             // _paste
void FillMemory(CommandCall &c);        // _fillmemory
void ClearMemory(CommandCall &c);       // _clearmemory
void RandomFill(CommandCall &c);        // _randomfill
void AddSelection(CommandCall &c);      // _addselection
void ClearSelections(CommandCall &c);   // _clearselections
void ShowSelections(CommandCall &c);    // _showselections
void MoveSelection(CommandCall &c);     // _moveselection
void RemoveSelection(CommandCall &c);   // _removeselection

} // namespace MCommands::Shell
