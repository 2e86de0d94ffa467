#pragma once
// The file group: program-file loads and saves and the base folders.
#include "shell/ShellHandlers.h"

namespace MCommands {

// The index as 6 hexadecimal digits before the first "." of the name, or
// appended with ".hex" when the name has none.
QString IndexedFileName(const QString &name, int32_t index);

} // namespace MCommands

namespace MCommands::Shell {

void LoadHex(CommandCall &c);    // _load
void LoadSRec(CommandCall &c);   // _loadsre
void LoadBin(CommandCall &c);    // _binload
void SaveHex(CommandCall &c);    // _save
void SaveSRec(CommandCall &c);   // _savesre
void SaveBin(CommandCall &c);    // _binsave
void SaveIndexed(CommandCall &c); // _savex
void SetPath(CommandCall &c);     // _setpath

} // namespace MCommands::Shell
