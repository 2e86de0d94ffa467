#pragma once
// Where execution goes on after one listing line ("000100: " and the
// decoder's text): the target of a jump, call or return, and the length of
// an ATOMIC or EXT sequence, so that a step never stops inside one.
#include <QString>
#include <cstdint>

namespace MDisassembler {

constexpr int32_t NoBranch = -1;
// A branch whose target lies in a register or on the stack that could not
// be read from the target.
constexpr int32_t UnreadableTarget = -2;

// The target address, NoBranch for a line that is no jump, call or return,
// or UnreadableTarget. Jumps and returns within a segment keep the segment
// of the line's address. Register-indirect branches read the register, and
// returns the stack, from the target; the stack pointer does not move.
int32_t BranchTarget(const QString &line);
// The instructions of an ATOMIC or EXT sequence with its prefix (2 to 5),
// or -1 for any other line.
int32_t SequenceLength(const QString &line);

} // namespace MDisassembler
