#pragma once
// The controller-type catalogue "mctypes.dat": the chips the program knows,
// each with its family, its SFR and memory-unit definition files and its
// default monitor kernels. Read once at start-up, never written.
#include <QString>
#include <array>
#include <cstdint>

namespace MPreferences {

constexpr int MaxMcTypes = 65;
constexpr int MaxMcTypeIds = 256;

struct ControllerType {
    QString Name;                 // upper case, no spaces (as all fields)
    QString Family;               // "VELA", "QZ" or "TESK"
    QString SfrFile;              // REGDEF, with the program folder when relative
    QString MemFile;              // MEMDEF, likewise
    QString DefaultKernel;        // plain RS232
    QString DefaultKernelKline;   // K-line
    std::array<int16_t, MaxMcTypeIds> Id{};   // identification values, file order
};

inline std::array<ControllerType, MaxMcTypes> ControllerTypes;
inline int16_t McTypeCount = 0;

// An empty catalogue, as before the file is read.
void ResetMcTypes();
// Replaces the catalogue by the file's entries (name through AppPath). A
// missing file gives an empty catalogue.
void ReadMcTypes(const QString &fileName);

// 0 "VELA", 1 "QZ", 2 "TESK", 0 for anything else; exact comparison.
int32_t GetFamilyCode(const QString &family);
// Index of the first type of that name without regard to case; -1 when none.
int16_t GetMcTypeIndex(const QString &name);
// The type's default kernel for K-line (kline 1) or plain RS232; empty when
// the catalogue does not hold the type.
QString GetDefaultKernel(const QString &mcType, int16_t kline);

// The ordinal of the internal flash at the unit among the memory units of
// type IFLASH (any case) up to it: 0 for the first, 1 for the second; -1
// when none stands at or before it, or the unit does not exist.
int32_t GetIFlashNumber(int16_t unit);

} // namespace MPreferences
