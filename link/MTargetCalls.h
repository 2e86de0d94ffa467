#pragma once
// Target operations beyond moving memory: the move to the second serial
// channel, a call of a routine with register parameters, and the setting of
// PLLCON and RSTCON through small helper programs.
#include "link/FComPort.h"

#include <cstdint>

namespace MCommands {

// 0 switched; -1 the first step failed or was cancelled; -2 the second;
// -100 not connected; -101 the kernel cannot switch.
int16_t SwitchToAsc1();

// Calls the routine at `address` with R8..R15 and shows what it returns in
// them. 0 returned (the state stays 7, the caller sets 1); -1 no or a wrong
// answer (state 0), or parameters that do not fit the frame; -100, -101.
int16_t CallDriver(int32_t address, FComPort::Registers &registers);

// The helper programs, relative to the program folder.
inline constexpr char PllconProgram[] = "qzprog\\pllcon.hex";
inline constexpr char RstconProgram[] = "viziro\\rstcon.hex";

// Download the helper program and call it with the value in R8; the value
// then holds the R8 it returned. 0, -1 the program file is missing, or the
// download's or the call's code.
int16_t SetPllcon(int32_t &value);
int16_t SetRstcon(int32_t &value);

} // namespace MCommands
