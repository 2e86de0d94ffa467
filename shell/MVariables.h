#pragma once
// The script variables %0 to %99: global 32-bit values that keep their values
// from one command and one script to the next until the program ends.
#include <QString>
#include <array>
#include <cstdint>

namespace MVariables {

constexpr int VariableCount = 100;
inline std::array<int32_t, VariableCount> ScriptVariables{};

// 0 .. 99 when the text is "%" followed by a decimal number 0 to 99 (leading
// zeros allowed, nothing else); -1 otherwise.
int16_t GetVariableIndex(const QString &text);

} // namespace MVariables
