#pragma once
// The instruction decoder of the target CPU: the bytes of the memory image at
// one address as one line of assembler text. The instruction table gives the
// mnemonic, the length and the bit fields of each opcode; the decoder knows
// which operand form each opcode prints from those fields; the SFR table
// gives register and bit names. The branch analysis reads jump targets back
// out of the text, so its format is an interface too.
#include <QString>
#include <cstdint>

namespace MDisassembler {

// Instructions still covered by an EXTR, EXTP or EXTS prefix (ExtR also by
// EXTSR and EXTPR, and so on). Every decode counts them down first, so they
// are only meaningful while instructions are decoded in address order.
struct ExtCounterSet {
    int32_t ExtR = 0;
    int32_t ExtP = 0;
    int32_t ExtS = 0;
};
inline ExtCounterSet ExtCounters;

// Whoever starts a new run of decodes calls this, so that no prefix of an
// earlier run reaches into it.
void ResetExtCounters();

// The instruction at the address: the mnemonic left-aligned in 8 characters,
// then its operands. "Illegal Instruction" for an opcode without an
// instruction or bytes that are undefined or outside the image, "Illegal
// Operand" for a register or memory operand that names no SFR. Reads the
// image only.
QString DisassembleAt(int32_t address);

// Operand texts; the empty text when no name exists.
constexpr int NoBit = 16;   // a bit operand that is the whole word
QString BitAddrText(int bitOffset, int bitNumber);
QString ConditionText(int code);
int SignedByte(int value);
QString RegText(int regByte, bool byteRegister);
QString MemAddrText(int32_t address);

// How many fields of each width the operand form of an opcode reads (T0..,
// N0.., B0.., W0..): the instruction table's entry for the opcode must have
// at least these, or the opcode decodes as illegal.
struct FieldsRead {
    int twoBit = 0;
    int fourBit = 0;
    int eightBit = 0;
    int sixteenBit = 0;
};
FieldsRead FieldsReadBy(uint8_t opcode);

} // namespace MDisassembler
