#include "debug/MDisassembler.h"

#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSfrDefs.h"

#include <QByteArray>
#include <algorithm>
#include <array>

namespace MDisassembler {

namespace {

const QString IllegalInstruction = QStringLiteral("Illegal Instruction");
const QString IllegalOperand = QStringLiteral("Illegal Operand");

QString Dec(int64_t x) { return QString::number(x); }
QString Hex(int32_t x, int digits) { return MMisc::HexPad(x, digits); }
QString Pad(const QString &mnemonic) { return mnemonic.leftJustified(8, QLatin1Char(' ')); }
QString Rw(int x) { return QStringLiteral("R") + Dec(x); }
// A byte register by its 4-bit number: 6 is RL3, 7 is RH3.
QString Rb(int x) { return (x % 2 == 0 ? QStringLiteral("RL") : QStringLiteral("RH")) + Dec(x / 2); }

// One instruction's fields, cut from its bytes, and the operand functions
// that remember when one of them found no name.
struct Instr {
    int32_t addr = 0;
    uint8_t opcode = 0;
    QString mnemonic;
    // At most 9 fields in all, so no width has more.
    std::array<int32_t, 9> T{}, N{}, B{}, W{};
    bool unnamed = false;

    QString named(const QString &text) {
        if (text.isEmpty())
            unnamed = true;
        return text;
    }
    QString reg(int x, bool byte) { return named(RegText(x, byte)); }
    QString mem(int32_t x) { return named(MemAddrText(x)); }
    QString bit(int o, int b) { return named(BitAddrText(o, b)); }
    QString cond(int c) { return named(ConditionText(c)); }
    // A relative target stays in the instruction's code segment: the
    // instruction pointer wraps within its 64 KiB.
    QString target(int length, int rel) const {
        const int32_t offset = (addr + length + 2 * SignedByte(rel)) & 0xFFFF;
        return Hex((addr & ~0xFFFF) + offset, 4) + QStringLiteral("h");
    }
};

// How the operand text goes into the line.
enum class Kind {
    Operands,         // appended; an operand without a name gives "Illegal Operand"
    OperandsOrBare,   // appended; an operand without a name leaves the mnemonic alone
    Whole,            // the text is the whole line
};

struct Row {
    const char *opcodes;   // hexadecimal, blank-separated; "?D" is every high digit
    FieldsRead reads;
    Kind kind;
    QString (*text)(Instr &);
};

// The three forms of the 08 and 09 groups, chosen by the second nibble.
QString SecondOperand(int n) {
    if ((n & 8) == 0)
        return QStringLiteral(",#") + Hex(n & 7, 1) + QStringLiteral("h");
    if ((n & 0xC) == 0xC)
        return QStringLiteral(",[R") + Dec(n & 3) + QStringLiteral("+]");
    return QStringLiteral(",[R") + Dec(n & 3) + QStringLiteral("]");
}

QString Indexed(const Instr &i) {
    return QStringLiteral("[R") + Dec(i.N[1]) + QStringLiteral("+#") + Hex(i.W[0], 4) + QStringLiteral("h]");
}

const QString ExtNames[4] = {QStringLiteral("EXTS    "), QStringLiteral("EXTP    "), QStringLiteral("EXTSR   "),
                             QStringLiteral("EXTPR   ")};

// EXTS, EXTP, EXTSR, EXTPR by their 2-bit kind: the counters they set.
void SetExtCounters(int kind, int count) {
    const int32_t covered = count + 1;
    if (kind == 0 || kind == 2)
        ExtCounters.ExtS = covered;
    if (kind == 1 || kind == 3)
        ExtCounters.ExtP = covered;
    if (kind >= 2)
        ExtCounters.ExtR = covered;
}

QString Count(const Instr &i) { return QStringLiteral("#") + Dec(i.T[1] + 1); }

// The byte at the address when the image holds a value there.
bool DefinedByte(int64_t address, uint8_t &value) {
    if (!MMemory::InImage(address) || !MMemory::IsDefined(int32_t(address)))
        return false;
    value = MMemory::GetByte(int32_t(address));
    return true;
}

const Row Rows[] = {
    {"00 0B 0C 10 1B 20 2B 2C 30 40 4C 50 60 6C 70 AC F0", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[0]) + QStringLiteral(",") + Rw(i.N[1]); }},
    {"01 11 21 31 41 51 61 71 F1", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rb(i.N[0]) + QStringLiteral(",") + Rb(i.N[1]); }},
    // MOVBZ and MOVBS reg,mem (C2, D2) widen a byte into a word register.
    {"02 12 22 32 42 52 62 72 C2 D2 D6 F2", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return i.reg(i.B[1], false) + QStringLiteral(",") + i.mem(i.W[0]); }},
    {"03 13 23 33 43 53 63 73 F3", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return i.reg(i.B[1], true) + QStringLiteral(",") + i.mem(i.W[0]); }},
    {"04 14 24 34 54 64 74 F6", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return i.mem(i.W[0]) + QStringLiteral(",") + i.reg(i.B[1], false); }},
    {"05 15 25 35 55 65 75 C5 D5 F7", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return i.mem(i.W[0]) + QStringLiteral(",") + i.reg(i.B[1], true); }},
    {"06 16 26 36 46 56 66 76 C6 E6", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return i.reg(i.B[1], false) + QStringLiteral(",#") + Hex(i.W[0], 4) + QStringLiteral("h"); }},
    {"07 17 27 37 47 57 67 77 E7", {0, 0, 3, 0}, Kind::Operands,
     [](Instr &i) { return i.reg(i.B[1], true) + QStringLiteral(",#") + Hex(i.B[2], 2) + QStringLiteral("h"); }},
    {"08 18 28 38 48 58 68 78", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[0]) + SecondOperand(i.N[1]); }},
    {"09 19 29 39 49 59 69 79", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rb(i.N[0]) + SecondOperand(i.N[1]); }},
    // BFLDL holds mask then data, BFLDH data then mask; both print the mask first.
    {"0A", {0, 0, 4, 0}, Kind::Operands,
     [](Instr &i) {
         return i.bit(i.B[1], NoBit) + QStringLiteral(",#") + Hex(i.B[2], 2) + QStringLiteral("h,#") +
                Hex(i.B[3], 2) + QStringLiteral("h");
     }},
    {"1A", {0, 0, 4, 0}, Kind::Operands,
     [](Instr &i) {
         return i.bit(i.B[1], NoBit) + QStringLiteral(",#") + Hex(i.B[3], 2) + QStringLiteral("h,#") +
                Hex(i.B[2], 2) + QStringLiteral("h");
     }},
    {"?D", {0, 1, 1, 0}, Kind::Operands,
     [](Instr &i) { return i.cond(i.N[0]) + QStringLiteral(",") + i.target(2, i.B[0]); }},
    {"?E ?F", {0, 1, 1, 0}, Kind::Operands, [](Instr &i) { return i.bit(i.B[0], i.N[0]); }},
    // The second bit pair (the destination) is printed first.
    {"2A 3A 4A 5A 6A 7A", {0, 2, 3, 0}, Kind::Operands,
     [](Instr &i) { return i.bit(i.B[2], i.N[1]) + QStringLiteral(",") + i.bit(i.B[1], i.N[0]); }},
    {"8A 9A AA BA", {0, 1, 3, 0}, Kind::Operands,
     [](Instr &i) { return i.bit(i.B[1], i.N[0]) + QStringLiteral(",") + i.target(4, i.B[2]); }},
    {"9C AB", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return i.cond(i.N[0]) + QStringLiteral(",[R") + Dec(i.N[1]) + QStringLiteral("]"); }},
    {"CA EA", {0, 1, 0, 1}, Kind::Operands,
     [](Instr &i) { return i.cond(i.N[0]) + QStringLiteral(",") + Hex(i.W[0], 4) + QStringLiteral("h"); }},
    {"DA FA", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return Hex(i.B[1], 2) + QStringLiteral("h,") + Hex(i.W[0], 4) + QStringLiteral("h"); }},
    {"BB", {0, 0, 2, 0}, Kind::Operands, [](Instr &i) { return i.target(2, i.B[1]); }},
    {"E2", {0, 0, 2, 1}, Kind::Operands,
     [](Instr &i) { return i.reg(i.B[1], false) + QStringLiteral(",") + Hex(i.W[0], 4) + QStringLiteral("h"); }},
    {"9B", {0, 0, 2, 0}, Kind::Operands, [](Instr &i) { return QStringLiteral("#") + Hex(i.B[1] / 2, 2); }},
    {"EB EC FC", {0, 0, 2, 0}, Kind::OperandsOrBare, [](Instr &i) { return i.reg(i.B[1], false); }},
    {"1C 3C 5C 7C 80 90 A0 B0 BC E0", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[1]) + QStringLiteral(",#") + Hex(i.N[0], 1) + QStringLiteral("h"); }},
    {"86 96 A6 B6", {0, 2, 0, 1}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[1]) + QStringLiteral(",#") + Hex(i.W[0], 4) + QStringLiteral("h"); }},
    {"82 92 A2 B2", {0, 2, 0, 1}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[1]) + QStringLiteral(",") + i.mem(i.W[0]); }},
    {"84 A4", {0, 2, 0, 1}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[R") + Dec(i.N[1]) + QStringLiteral("],") + i.mem(i.W[0]); }},
    {"94 B4", {0, 2, 0, 1}, Kind::Operands,
     [](Instr &i) { return i.mem(i.W[0]) + QStringLiteral(",[R") + Dec(i.N[1]) + QStringLiteral("]"); }},
    {"C0 D0", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[1]) + QStringLiteral(",") + Rb(i.N[0]); }},
    {"C4", {0, 2, 0, 1}, Kind::Operands, [](Instr &i) { return Indexed(i) + QStringLiteral(",") + Rw(i.N[0]); }},
    {"D4", {0, 2, 0, 1}, Kind::Operands, [](Instr &i) { return Rw(i.N[0]) + QStringLiteral(",") + Indexed(i); }},
    {"E4", {0, 2, 0, 1}, Kind::Operands, [](Instr &i) { return Indexed(i) + QStringLiteral(",") + Rb(i.N[0]); }},
    {"F4", {0, 2, 0, 1}, Kind::Operands, [](Instr &i) { return Rb(i.N[0]) + QStringLiteral(",") + Indexed(i); }},
    {"C8 C9", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[R") + Dec(i.N[0]) + QStringLiteral("],[R") + Dec(i.N[1]) + QStringLiteral("]"); }},
    {"D8 D9", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[R") + Dec(i.N[0]) + QStringLiteral("+],[R") + Dec(i.N[1]) + QStringLiteral("]"); }},
    {"E8 E9", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[R") + Dec(i.N[0]) + QStringLiteral("],[R") + Dec(i.N[1]) + QStringLiteral("+]"); }},
    {"A8", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[0]) + QStringLiteral(",[R") + Dec(i.N[1]) + QStringLiteral("]"); }},
    {"B8", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[R") + Dec(i.N[1]) + QStringLiteral("],") + Rw(i.N[0]); }},
    {"98", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rw(i.N[0]) + QStringLiteral(",[R") + Dec(i.N[1]) + QStringLiteral("+]"); }},
    {"88", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[-R") + Dec(i.N[1]) + QStringLiteral("],") + Rw(i.N[0]); }},
    {"A9", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rb(i.N[0]) + QStringLiteral(",[R") + Dec(i.N[1]) + QStringLiteral("]"); }},
    {"B9", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[R") + Dec(i.N[1]) + QStringLiteral("],") + Rb(i.N[0]); }},
    {"99", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rb(i.N[0]) + QStringLiteral(",[R") + Dec(i.N[1]) + QStringLiteral("+]"); }},
    {"89", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return QStringLiteral("[-R") + Dec(i.N[1]) + QStringLiteral("],") + Rb(i.N[0]); }},
    {"E1", {0, 2, 0, 0}, Kind::Operands,
     [](Instr &i) { return Rb(i.N[1]) + QStringLiteral(",#") + Hex(i.N[0], 1) + QStringLiteral("h"); }},
    {"A1 B1", {0, 1, 0, 0}, Kind::Operands, [](Instr &i) { return Rb(i.N[0]); }},
    {"4B 5B 6B 7B 81 91", {0, 1, 0, 0}, Kind::Operands, [](Instr &i) { return Rw(i.N[0]); }},
    // ATOMIC is kind 0 and EXTR kind 2; kinds 1 and 3 are no instruction.
    {"D1", {2, 0, 0, 0}, Kind::Whole,
     [](Instr &i) {
         if (i.T[0] == 0)
             return QStringLiteral("ATOMIC  ") + Count(i);
         if (i.T[0] != 2)
             return IllegalInstruction;
         ExtCounters.ExtR = i.T[1] + 2;
         return QStringLiteral("EXTR    ") + Count(i);
     }},
    // The page is 10 bits: the two high ones in the last byte.
    {"D7", {4, 0, 2, 0}, Kind::Whole,
     [](Instr &i) {
         const int kind = i.T[0];
         SetExtCounters(kind, i.T[1] + 1);
         const QString where = kind % 2 == 0 ? Hex(i.B[1], 2) : Hex(i.T[3] * 256 + i.B[1], 4);
         return ExtNames[kind] + QStringLiteral("#") + where + QStringLiteral("h,") + Count(i);
     }},
    {"DC", {2, 1, 0, 0}, Kind::Whole,
     [](Instr &i) {
         SetExtCounters(i.T[0], i.T[1] + 1);
         return ExtNames[i.T[0]] + Rw(i.N[0]) + QStringLiteral(",") + Count(i);
     }},
    // Instructions that guard themselves: complement, opcode, opcode.
    {"85 87 97 A5 A7 B5 B7", {0, 0, 0, 0}, Kind::Whole,
     [](Instr &i) {
         const std::array<uint8_t, 3> expected{uint8_t(i.opcode ^ 0xFF), i.opcode, i.opcode};
         for (int k = 0; k < 3; ++k) {
             uint8_t b = 0;
             if (!DefinedByte(int64_t(i.addr) + 1 + k, b) || b != expected[size_t(k)])
                 return IllegalInstruction;
         }
         return Pad(i.mnemonic);
     }},
    {"83 8C 93 A3 B3 C3 CB CC D3 DB FB", {0, 0, 0, 0}, Kind::Operands, [](Instr &) { return QString(); }},
    {"3B 44 45 8B 95 C1 C7 E3 E5 F5 F8 F9", {0, 0, 0, 0}, Kind::Whole, [](Instr &) { return IllegalInstruction; }},
};

constexpr int NoRow = -1;

// Row index per opcode byte; NoRow where no row names the opcode.
const std::array<int, 256> &RowOfOpcode() {
    static const std::array<int, 256> table = [] {
        std::array<int, 256> rows;
        rows.fill(NoRow);
        for (int r = 0; r < int(std::size(Rows)); ++r) {
            for (const QByteArray &code : QByteArray(Rows[r].opcodes).split(' ')) {
                if (code.startsWith('?')) {
                    const int low = code.mid(1).toInt(nullptr, 16);
                    for (int high = 0; high < 16; ++high)
                        rows[size_t(high * 16 + low)] = r;
                } else {
                    rows[size_t(code.toInt(nullptr, 16))] = r;
                }
            }
        }
        return rows;
    }();
    return table;
}

// Cuts the fields from the instruction's bytes, most significant bit of the
// opcode first; false when the entry lacks a field that the row reads.
bool CutFields(const MPreferences::OpcodeEntry &entry, const QByteArray &bytes, const FieldsRead &reads, Instr &i) {
    const int64_t bitCount = int64_t(bytes.size()) * 8;
    auto bitAt = [&](int64_t pos) {
        return pos < bitCount ? (uint8_t(bytes[qsizetype(pos / 8)]) >> (7 - pos % 8)) & 1 : 0;
    };
    auto take = [&](int64_t &pos, int width) {
        int32_t value = 0;
        for (int k = 0; k < width; ++k)
            value = (value << 1) | bitAt(pos++);
        return value;
    };
    int t = 0, n = 0, b = 0, w = 0;
    int64_t pos = 0;
    for (int f = 0; f < entry.FieldCount && f < MPreferences::MaxOpcodeFields; ++f) {
        switch (entry.FieldWidth[size_t(f)]) {
        case 2: i.T[size_t(t++)] = take(pos, 2); break;
        case 4: i.N[size_t(n++)] = take(pos, 4); break;
        case 8: i.B[size_t(b++)] = take(pos, 8); break;
        case 16: {
            // Two whole bytes, the low one first.
            const int32_t low = take(pos, 8);
            i.W[size_t(w++)] = take(pos, 8) * 256 + low;
            break;
        }
        default: break;   // no other width consumes bits
        }
    }
    return t >= reads.twoBit && n >= reads.fourBit && b >= reads.eightBit && w >= reads.sixteenBit;
}

} // namespace

void ResetExtCounters() { ExtCounters = ExtCounterSet{}; }

FieldsRead FieldsReadBy(uint8_t opcode) {
    const int row = RowOfOpcode()[opcode];
    return row == NoRow ? FieldsRead{} : Rows[row].reads;
}

QString DisassembleAt(int32_t address) {
    for (int32_t *counter : {&ExtCounters.ExtR, &ExtCounters.ExtP, &ExtCounters.ExtS})
        if (*counter > 0)
            --*counter;

    uint8_t opcode = 0;
    if (!DefinedByte(address, opcode))
        return IllegalInstruction;
    const MPreferences::OpcodeEntry &entry = MPreferences::InstructionTable[opcode];
    const int row = RowOfOpcode()[opcode];
    if (row == NoRow || entry.FieldCount == 0)
        return IllegalInstruction;

    // The whole instruction must lie in the image and hold values.
    QByteArray bytes(qsizetype(std::max<int16_t>(entry.Length, 1)), '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        uint8_t b = 0;
        if (!DefinedByte(int64_t(address) + k, b))
            return IllegalInstruction;
        bytes[k] = char(b);
    }

    Instr i;
    i.addr = address;
    i.opcode = opcode;
    i.mnemonic = entry.Mnemonic;
    if (!CutFields(entry, bytes, Rows[row].reads, i))
        return IllegalInstruction;

    const QString operands = Rows[row].text(i);
    switch (Rows[row].kind) {
    case Kind::Whole: return operands;
    case Kind::OperandsOrBare: return Pad(i.mnemonic) + (i.unnamed ? QString() : operands);
    case Kind::Operands: return i.unnamed ? IllegalOperand : Pad(i.mnemonic) + operands;
    }
    return IllegalInstruction;
}

int SignedByte(int value) { return value < 128 ? value : value - 256; }

QString ConditionText(int code) {
    static const char *const names[16] = {"cc_UC", "cc_NET", "cc_Z",   "cc_NZ",  "cc_V",   "cc_NV",
                                          "cc_N",  "cc_NN",  "cc_C",   "cc_NC",  "cc_SGT", "cc_SLE",
                                          "cc_SLT", "cc_SGE", "cc_UGT", "cc_ULE"};
    return code >= 0 && code < 16 ? QString::fromLatin1(names[code]) : QString();
}

QString RegText(int regByte, bool byteRegister) {
    if (regByte >= 0xF0 && regByte <= 0xFF) {
        if (!byteRegister)
            return Rw(regByte & 0x0F);
        return (regByte % 2 == 0 ? QStringLiteral("RL") : QStringLiteral("RH")) + Dec((regByte / 2) & 7);
    }
    const int16_t index = MPreferences::GetSfrIndexByReg(regByte, ExtCounters.ExtR >= 1);
    return index < 0 ? QString() : MPreferences::SfrTable[size_t(index)].Name;
}

QString MemAddrText(int32_t address) {
    if (address >= 0xFE00 && address <= 0xFFFF) {
        const int16_t index = MPreferences::GetSfrIndexByAddress(address);
        return index < 0 ? QString() : MPreferences::SfrTable[size_t(index)].Name;
    }
    // EXTR redirects register and bit operands only; a 16-bit address goes
    // through a data page pointer unless EXTP or EXTS gives it its page.
    if (ExtCounters.ExtP >= 1 || ExtCounters.ExtS >= 1)
        return Hex(address, 4) + QStringLiteral("h");
    return QStringLiteral("DPP") + Dec(address / 0x4000) + QStringLiteral(":") + Hex(address & 0x3FFF, 4) +
           QStringLiteral("h");
}

QString BitAddrText(int bitOffset, int bitNumber) {
    const bool withBit = bitNumber != NoBit;
    const QString bitSuffix = withBit ? QStringLiteral(".") + Dec(bitNumber) : QString();
    if (bitOffset < 0x80)
        return Hex(0xFD00 + 2 * bitOffset, 4) + bitSuffix;
    // Offsets F0h to FFh are the general registers, inside an EXTR range too.
    if (bitOffset >= 0xF0)
        return Rw(bitOffset - 0xF0) + bitSuffix;
    const int32_t word = (ExtCounters.ExtR >= 1 ? 0xF100 : 0xFF00) + 2 * (bitOffset - 0x80);
    const int16_t index = MPreferences::GetSfrIndexByAddress(word);
    if (index < 0)
        return QString();
    const MPreferences::SfrDefinition &sfr = MPreferences::SfrTable[size_t(index)];
    if (withBit && bitNumber >= 0 && bitNumber < MPreferences::SfrBits &&
        !sfr.BitName[size_t(bitNumber)].isEmpty() && sfr.BitWidth[size_t(bitNumber)] == 1)
        return sfr.BitName[size_t(bitNumber)];
    return sfr.Name + bitSuffix;
}

} // namespace MDisassembler
