#pragma once
// The CPU's instruction table "CMDDEF\command.cmd": per opcode byte the
// mnemonic, the instruction length and the widths of its bit fields, in the
// order in which the decoder takes them. Read once at start-up.
#include <QString>
#include <array>
#include <cstdint>

namespace MPreferences {

constexpr int InstructionTableSize = 257;   // opcodes 0 to 0x100; the decoder uses 0 to 255
constexpr int MaxOpcodeFields = 9;

struct OpcodeEntry {
    QString Mnemonic;   // as it stands in the file
    // Bytes; never 0, so whatever steps through code by length advances.
    int16_t Length = 1;
    std::array<int16_t, MaxOpcodeFields> FieldWidth{};
    int16_t FieldCount = 0;
    bool operator==(const OpcodeEntry &) const = default;
};

inline std::array<OpcodeEntry, InstructionTableSize> InstructionTable;

inline const QString InstructionTableFile = QStringLiteral("CMDDEF\\command.cmd");

// Replaces the table by the file's lines (through AppPath). A missing file
// gives an empty table; a line that does not fit the table is refused with a
// "*WARNING: " line.
void ReadInstructionTable();

} // namespace MPreferences
