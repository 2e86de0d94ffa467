#pragma once
// Target reads and writes of single SFRs for the SFR pane, the chooser and
// the editor. Nothing is sent while disconnected or while another exchange
// holds the link.
#include <cstdint>

namespace MCommands {

// Reads the SFR's word into the memory image while connected. A failed read
// gives an "*ERROR: " line and leaves the two image bytes and their flags as
// they were. 0 read (or nothing to read), else the failure.
int16_t ReadSfr(int16_t sfrIndex);

// Puts the value into the memory image (flags unchanged) and, while
// connected, writes it to the target; on ORVA types an SFR at FFF000 or
// above is unlocked first by 00FA at C000AA. A failed write gives an
// "*ERROR: " line and puts the old bytes back. 0 done, else the failure.
int16_t WriteSfr(int16_t sfrIndex, int32_t value);

// Reads every member of the current SFR set while connected and rewrites
// the pane's lines from the memory image.
void RefreshSfrWindow();

} // namespace MCommands
