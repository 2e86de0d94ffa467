#pragma once
// The chip's reset configuration: the registers read after every launch and
// their plain-language decode per family.
#include <cstdint>

namespace MCommands {

// The last values read (16-bit register contents), kept from one read to the next.
struct ResetConfigWords {
    int32_t SYSCON = 0, BUSCON0 = 0;                                      // family 0
    int32_t RSTCFG = 0, FCONCS0 = 0, TSTMOD = 0, RSTCON2 = 0, SYSSTAT = 0, IDMEM = 0; // family 1
};
extern ResetConfigWords ResetConfigWord;

int16_t ReadResetConfig();
int16_t ShowResetConfig();

} // namespace MCommands
