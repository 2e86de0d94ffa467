/*
 * Resolves operand texts to numbers and applies one operator to them, in two ways.
 * EvaluateExpression resolves and computes in a single call. Conditions take two steps:
 * ParseCondition stores operand kinds with indices or constants, and EvaluateCondition fetches the
 * current values when the statement is reached. Both ways share the script variables and read
 * registers through ReadSfrWord, so an evaluation can send a read to the target.
 */
#include "shell/MExpressions.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "shell/MVariables.h"

#include <cmath>
#include <limits>

namespace {

constexpr int32_t Mask24 = 0xFFFFFF;

int32_t SfrIndexOf(const QString &name) { return name.isEmpty() ? -1 : MPreferences::GetSfrIndex(name); }

// Leads back from the table index kept in a condition to the name that ReadSfrWord takes.
QString SfrNameOf(int32_t index) {
    return (index >= 0 && index < MPreferences::SfrCount) ? MPreferences::SfrTable[size_t(index)].Name : QString();
}

// The nearest whole number, halves to the even neighbour.
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// a / b for a, b >= 0 and b > 0, rounded to the nearest whole number, halves to even.
int64_t DivideRounded(int64_t a, int64_t b) {
    // Twice the remainder is compared with b, which finds a tie exactly without a double. 5 / 2
    // leaves q = 2 and twice = 2, a tie on an even q, so 2; 7 / 2 ties on q = 3 and gives 4; 5 / 3
    // has twice = 4, above 3, and gives 2.
    const int64_t q = a / b;
    const int64_t twice = 2 * (a % b);
    if (twice > b || (twice == b && (q & 1)))
        return q + 1;
    return q;
}

// Saturates instead of wrapping: a condition's 0x10000 * 0x10000 is 2^32 in 64 bits and comes out
// as 2147483647, where keeping the low 32 bits would give 0.
int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// An operand of an expression: variable, SFR, hexadecimal number and, on the
// left only, TIMER, RND8 and RND16. False when it is none of them or the SFR
// cannot be read.
bool ExpressionOperand(const QString &text, bool left, int64_t &value) {
    // The order settles ambiguous texts: a variable wins over a register name, and a register name
    // made up of hexadecimal digits is read from the target, not taken as a number.
    const int16_t variable = MVariables::GetVariableIndex(text);
    if (variable >= 0) {
        value = MVariables::ScriptVariables[variable];
        return true;
    }
    if (SfrIndexOf(text) >= 0) {
        const int32_t word = MCommands::ReadSfrWord(text);
        // A failed read fails the operand; it does not fall through to the hexadecimal reading.
        if (word < 0)
            return false;
        value = word;
        return true;
    }
    const int32_t hex = MMisc::HexToLong(text);
    if (hex >= 0) {
        value = hex;
        return true;
    }
    if (!left)
        return false;
    const QString word = text.toUpper();
    if (word == QLatin1String("TIMER")) {
        // Hundredths of a second since midnight: 01:00:00 gives 360000. The day ends at 8640000,
        // which still fits 24 bits.
        const qint64 ms = platform::Now().time().msecsSinceStartOfDay();
        value = RoundHalfEven(double(ms) / 10.0);
        return true;
    }
    if (word == QLatin1String("RND8")) {
        value = RoundHalfEven(256.0 * platform::Rnd());
        return true;
    }
    if (word == QLatin1String("RND16")) {
        value = RoundHalfEven(65536.0 * platform::Rnd());
        return true;
    }
    return false;
}

// An operand of a condition, classified once when the script is checked.
bool ConditionOperand(const QString &text, int32_t &value, int32_t &kind) {
    const int16_t variable = MVariables::GetVariableIndex(text);
    if (variable >= 0) {
        // The index is stored, not the value, so a loop's condition sees what the variable holds
        // on each pass.
        value = variable;
        kind = MScript::ScriptCondition::Variable;
        return true;
    }
    const int32_t sfr = SfrIndexOf(text);
    if (sfr >= 0) {
        value = sfr;
        kind = MScript::ScriptCondition::Sfr;
        return true;
    }
    const int32_t hex = MMisc::HexToLong(text);
    if (hex >= 0) {
        value = hex;
        kind = MScript::ScriptCondition::Constant;
        return true;
    }
    return false;
}

// The current value of a classified operand: a variable now, an SFR read
// from the target now.
int64_t ConditionValue(int32_t value, int32_t kind) {
    switch (kind) {
    case MScript::ScriptCondition::Variable:
        return (value >= 0 && value < MVariables::VariableCount) ? MVariables::ScriptVariables[value] : -1;
    case MScript::ScriptCondition::Sfr:
        // The -1 and -2 of a failed read pass through as they are; EvaluateCondition treats a
        // negative operand as unreadable.
        return MCommands::ReadSfrWord(SfrNameOf(value));
    default:
        return value;
    }
}

bool IsArithChar(QChar c) { return MScript::IsArithOperator(QString(c)); }
bool IsCompareChar(QChar c) { return MScript::IsCompareOperator(QString(c)); }

} // namespace

namespace MScript {

bool IsArithOperator(const QString &text) {
    // "<" and ">" stand here as the first character of the shifts, because the scan for an
    // operator tests one character at a time.
    static const QStringList ops{QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("*"),
                                 QStringLiteral("/"), QStringLiteral("&"), QStringLiteral("|"),
                                 QStringLiteral("~"), QStringLiteral("^"), QStringLiteral("<"),
                                 QStringLiteral(">"), QStringLiteral("#")};
    return ops.contains(text);
}

bool IsCompareOperator(const QString &text) {
    static const QStringList ops{QStringLiteral(">"),  QStringLiteral("="),  QStringLiteral("<"),
                                 QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
    return ops.contains(text);
}

int32_t RotateRight(int32_t value, int32_t count, int32_t width) {
    // A width of at most 31 keeps the mask and the result within a non-negative int32_t. A width
    // out of range returns the value unmasked.
    if (count < 1 || width < 1 || width > 31)
        return value;
    const uint32_t mask = (uint32_t(1) << width) - 1;
    uint32_t v = uint32_t(value) & mask;
    // The remainder drops whole turns, so a large count costs at most width - 1 steps. Each step
    // moves the lowest bit to the top: 0x000001 by 1 in 24 bits gives 0x800000.
    for (int32_t i = 0; i < count % width; ++i)
        v = (v >> 1) | ((v & 1u) << (width - 1));
    return int32_t(v);
}

// Left by count is right by the rest of the width.
int32_t RotateLeft(int32_t value, int32_t count, int32_t width) {
    if (count < 1 || width < 1 || width > 31)
        return value;
    // Left by 1 in 24 bits is right by 23, so 0x800001 becomes 0x000003. For a multiple of the
    // width this asks for a full turn, which RotateRight reduces to no step.
    return RotateRight(value, width - count % width, width);
}

int32_t EvaluateExpression(const QString &text) {
    QString op, left, right;
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsArithChar(text[i])) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        // A lone operand is computed as operand + 0, which also sends it through the 24-bit mask
        // below.
        op = QStringLiteral("+");
        left = text;
        right = QStringLiteral("0");
    } else {
        // The second character is taken unchecked: "1>5" yields the operator ">5", which matches
        // no case, so the result is -1. "1<<4" splits into 1, << and 4 and gives 0x10.
        const bool shift = text[at] == QLatin1Char('>') || text[at] == QLatin1Char('<');
        op = text.mid(at, shift ? 2 : 1);
        left = text.left(at);
        right = text.mid(at + op.size());
    }

    int64_t l = 0, r = 0;
    if (op != QLatin1String("~") && !ExpressionOperand(left, true, l))
        return -1;
    if (!ExpressionOperand(right, false, r))
        return -1;

    // The mask makes results of + - and * non-negative, so they cannot be mistaken for the error
    // value: 2 - 3 gives 0xFFFFFF, not -1.
    if (op == QLatin1String("+"))
        return int32_t((l + r) & Mask24);
    if (op == QLatin1String("-"))
        return int32_t((l - r) & Mask24);
    if (op == QLatin1String("*"))
        return int32_t((l * r) & Mask24);
    if (op == QLatin1String("/"))
        return r == 0 ? -1 : Clamp32(l / r);
    if (op == QLatin1String("#"))
        return r == 0 ? -1 : Clamp32(l % r);
    if (op == QLatin1String("&"))
        return Clamp32(l & r);
    if (op == QLatin1String("|"))
        return Clamp32(l | r);
    if (op == QLatin1String("^"))
        return Clamp32(l ^ r);
    if (op == QLatin1String("~"))
        return MCommands::NotBits(Clamp32(r), 24);
    if (op == QLatin1String(">>"))
        return RotateRight(Clamp32(l), Clamp32(r), 24);
    if (op == QLatin1String("<<"))
        return RotateLeft(Clamp32(l), Clamp32(r), 24);
    return -1;
}

int32_t ParseCondition(QString &text, ScriptCondition &condition) {
    // The caller gets this form back through the reference; CheckAndLink reads a LOOP count from
    // it and relies on the blanks being gone.
    text = MMisc::RemoveBlanks(text, false).toUpper();

    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsCompareOperator(text.mid(i, 2)) || IsCompareChar(text[i]) || IsArithChar(text[i])) {
            at = i;
            break;
        }
    }
    QString operand1, operand2;
    int32_t result;
    if (at < 0) {
        // Completed to operand + 0, a lone operand is true when it equals 1: "IF 1" runs its
        // block, "IF 2" does not.
        operand1 = text;
        operand2 = QStringLiteral("0");
        condition.Operator = QStringLiteral("+");
        result = 1;
    } else {
        // The pair is tried first: cutting "<=" after one character would leave "=" at the front
        // of the second operand.
        const QString pair = text.mid(at, 2);
        const bool two = pair == QLatin1String("<=") || pair == QLatin1String(">=") || pair == QLatin1String("<>");
        condition.Operator = two ? pair : text.mid(at, 1);
        operand1 = text.left(at);
        operand2 = text.mid(at + condition.Operator.size());
        result = 2;
    }
    // After a failure the record may be partly filled, so the return value has to be checked
    // before the condition is used.
    if (!ConditionOperand(operand1, condition.Operand1Value, condition.Operand1Kind))
        return -1;
    if (condition.Operator != QLatin1String("~") &&
        !ConditionOperand(operand2, condition.Operand2Value, condition.Operand2Kind))
        return -1;
    return result;
}

} // namespace MScript

namespace MVariables {

void InitVariables() { ScriptVariables.fill(0); }

// Since a statement acts on exactly 1, an unreadable operand counts as false, and so does an
// arithmetic result other than 1: with %1 = 3, "%1&1" is true but "%1&2" gives 2 and is false.
int32_t EvaluateCondition(const MScript::ScriptCondition &c) {
    const int64_t a = ConditionValue(c.Operand1Value, c.Operand1Kind);
    if (a < 0)
        return -1;
    const QString &op = c.Operator;
    if (op == QLatin1String("~"))
        return MCommands::NotBits(Clamp32(a), 16);
    const int64_t b = ConditionValue(c.Operand2Value, c.Operand2Kind);
    if (b < 0)
        return -2;

    if (op == QLatin1String("+"))
        return Clamp32(a + b);
    if (op == QLatin1String("-"))
        return Clamp32(a - b);
    if (op == QLatin1String("*"))
        return Clamp32(a * b);
    // Rounding can change the outcome: 3 / 2 ties and gives 2, which is false, where truncation
    // would give 1.
    if (op == QLatin1String("/"))
        return b == 0 ? -1 : Clamp32(DivideRounded(a, b));
    if (op == QLatin1String("&"))
        return Clamp32(a & b);
    if (op == QLatin1String("|"))
        return Clamp32(a | b);
    if (op == QLatin1String("="))
        return a == b;
    if (op == QLatin1String("<"))
        return a < b;
    if (op == QLatin1String(">"))
        return a > b;
    if (op == QLatin1String("<="))
        return a <= b;
    if (op == QLatin1String(">="))
        return a >= b;
    if (op == QLatin1String("<>"))
        return a != b;
    return -1;
}

} // namespace MVariables

namespace MCommands {

int32_t ReadSfrWord(const QString &name) {
    if (MRunState::TargetState() != MRunState::Connected)
        return -1;
    const int32_t address = MPreferences::GetSfrAddress(name);
    if (address < 0)
        return -2;
    if (FComPort::instance().Cmd_Read(address, 2) != 0)
        return -2;
    // The low byte lies at the lower address: 0x34 followed by 0x12 gives 0x1234. The bytes come
    // from the memory image, so the block read above has to succeed first.
    return MMemory::GetByte(address + 1) * 256 + MMemory::GetByte(address);
}

int32_t NotBits(int32_t value, int16_t n) {
    if (n < 1)
        return 0;
    // 31 bits add up to at most 2147483647, the largest value the result type holds.
    if (n > 31)
        n = 31;
    // Bit i is set when value \ 2^i (truncating) is even: the complement for
    // a value of 0 or above, and the same rule for a negative one.
    int64_t sum = 0;
    // For value 5 and n = 4 the quotients are 5, 2, 1 and 0; the even ones, at bits 1 and 3, add 2
    // + 8 = 10, so 0101 becomes 1010.
    for (int i = 0; i < n; ++i) {
        const int64_t q = int64_t(value) / (int64_t(1) << i);
        if (((1 - q) & 1) != 0)
            sum += int64_t(1) << i;
    }
    return int32_t(sum);
}

} // namespace MCommands
