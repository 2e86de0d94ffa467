#pragma once
// The baud-rate change of the link: the divider of the chip's first serial
// channel is computed from the CPU clock and checked for the rate it really
// gives, written through the running monitor, and then the PC port follows.
// A rate the target cannot take keeps the old rate on both sides.
#include <cstdint>

namespace MCommands {

// A divider for one family and the rate it gives.
struct BaudDivider {
    int32_t divider = 0;    // S0BG, ASC0BG or PDIV
    int32_t fraction = 0;   // ASC0FDV (family 1)
    int32_t realRate = 0;
    double deviation = 0;   // per cent of the requested rate, signed
    bool fits = false;      // the divider lies within its register
};

// Family 0: s0brs is bit 13 of S0CON.
BaudDivider VelaDivider(double clock, int32_t baud, int s0brs);
// Family 1: asc0fdv is the fractional divider the chip holds now.
BaudDivider QzDivider(double clock, int32_t baud, int32_t asc0fdv);
// Family 2: from the fractional divider word and the generator's low word.
BaudDivider TeskDivider(double clock, int32_t baud, int32_t fdrl, int32_t brgLow);

// The largest deviation (per cent, either way) each family accepts.
inline constexpr double VelaLimit = 3.0;
inline constexpr double QzLimit = 2.0;
inline constexpr double TeskLimit = 2.0;

// Family 2 registers (words).
inline constexpr int32_t TeskFdrl = 0x204004;
inline constexpr int32_t TeskBrgLow = 0x20401C;
inline constexpr int32_t TeskBrgHigh = 0x20401E;

// Sets BAUDRATE to `baud`, reprograms the target's divider while connected
// and reopens the PC port at the new rate. 0 done; -1 (family 2) divider
// mode not 1; -2 (family 2) clock or timing options set; -3 the divider's
// rate is too far off; -4 the divider does not fit its register; -5 a
// baud-rate register could not be read or written; -6 the PC port could
// not be reopened; -7 another operation holds the link. On -1 to -5 and -7
// BAUDRATE and both sides keep the previous rate.
int16_t SetBaudrate(int32_t &baud);
inline constexpr int16_t PortNotReopened = -6;

} // namespace MCommands
