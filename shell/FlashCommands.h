#pragma once
// The flash group: programming the selection, sector erase, lock and
// unlock, the read protection, the status words, the assembly buffer and
// the two dump operations on the selection.
#include "shell/ShellHandlers.h"

namespace MCommands {

// Reads the word at `maddr` once for every word of the selection (from each
// selection's start by `step`) and stores it there in the image, defined
// and not in sync. With `dummyRead` 1 the selected address is read first,
// with `clearStatus` 1 0x00F5 is written to 0xC000AA after each read. A
// failed exchange stops the dump and stores nothing. 0; -1 an exchange
// failed; -2 a step below 1; -100 not connected; -101 no READBLOCK.
int16_t DumpMemEcc(int32_t maddr, int32_t dummyRead, int32_t clearStatus, int32_t step);

// Rewrites every selected word of the image (from each selection's start
// by `step`, at least 1): ((w ^ xor) & and) | or, rotated right by
// `rotate` within 16 bits. The bytes keep their flags.
void DumpModify(int32_t xorMask, int32_t andMask, int32_t orMask, int32_t rotate, int32_t step);

} // namespace MCommands

namespace MCommands::Shell {

void IProgram(CommandCall &c);       // _iprogram
void Program(CommandCall &c);        // _program
void EraseSector(CommandCall &c);    // _erase
void ReadStatus(CommandCall &c);     // _status
void Protect(CommandCall &c);        // _protect
void Unprotect(CommandCall &c);      // _unprotect
void Lock(CommandCall &c);           // _lock
void Unlock(CommandCall &c);         // _unlock
void DumpMemEcc(CommandCall &c);     // _dumpmemecc
void DumpModify(CommandCall &c);     // _dumpmodify
void DownloadToAsb(CommandCall &c);  // _downloadtoasb
void LoadAsbByte(CommandCall &c);    // _loadasb_byte
void LoadAsbWord(CommandCall &c);    // _loadasb_word

} // namespace MCommands::Shell
