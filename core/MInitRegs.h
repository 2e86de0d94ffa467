#pragma once
// The initialisation registers: the register writes made on the target right
// after connecting, in the order the user configured them (written by
// link/MInitTarget.h).
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace MInitRegs {

constexpr int MaxInitRegisters = 32;
// The word at an entry's address and the next must lie in the target's space.
constexpr int32_t MaxInitRegisterAddress = 0xFFFFFE;

struct InitRegister {
    QString Name;      // SFR name, or GENERIC... with an address of its own
    QString Address;   // decimal digits
    int32_t Value = 0; // its low 16 bits are written
};

inline std::array<InitRegister, MaxInitRegisters> InitRegisters;
inline int16_t InitRegisterCount = 0;

// [Register] lines of the preferences file read naming an SFR that the SFR
// table in use lacks (its file missing for one start, an unknown type). They
// are never written to the target but go back into the file with the list,
// each after the `Position` entries that came before it, so that such a
// start does not lose them. Replaced by every preferences read.
struct KeptRegisterLine {
    int Position = 0;
    QString Text;
};
inline std::vector<KeptRegisterLine> KeptRegisterLines;

void ClearInitRegs();
// An address below 1 is taken from the SFR table by the name; a name the
// table does not hold (and that is not GENERIC...) is dropped. A GENERIC
// entry without an address in the target's space, and any entry past the
// list's end, is refused with a "*WARNING: " line.
void AddInitReg(const QString &name, int32_t address, int32_t value);

} // namespace MInitRegs
