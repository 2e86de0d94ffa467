#pragma once
// The two small evaluators of the shell language. An expression (of
// "_assign") is one operation on 24-bit values; a condition (of IF, WHILE and
// LOOP UNTIL) is parsed once when a script is checked and evaluated each time
// its statement is reached. They look alike but follow different rules: an
// expression wraps + - * to 24 bits and truncates "/", a condition computes
// exactly, rounds "/" and compares signed values. Neither writes a message.
#include <QString>
#include <cstdint>

namespace MScript {

struct ScriptCondition {
    enum Kind : int32_t { Constant = 0, Variable = 1, Sfr = 2 };
    int32_t Operand1Value = 0;   // the constant, the variable index or the SFR table index
    int32_t Operand1Kind = Constant;
    QString Operator;
    int32_t Operand2Value = 0;
    int32_t Operand2Kind = Constant;
};

bool IsArithOperator(const QString &text);
bool IsCompareOperator(const QString &text);

// The value rotated by `count` places within its low `width` bits; a count
// below 1 leaves the value as it is.
int32_t RotateRight(int32_t value, int32_t count, int32_t width);
int32_t RotateLeft(int32_t value, int32_t count, int32_t width);

// One operand, or one operation of two operands, on 24-bit values; the text
// without blanks, in upper case. -1 on any error.
int32_t EvaluateExpression(const QString &text);

// 1 one operand, 2 two operands and an operator, -1 not valid. Rewrites the
// text in place as its upper-case form without blanks.
int32_t ParseCondition(QString &text, ScriptCondition &condition);

} // namespace MScript

namespace MVariables {

// Start-up: every variable 0. Not called again while the program runs; the
// values live on from one command and one script to the next.
void InitVariables();

// A statement's condition is true when this gives exactly 1. -1 when
// operand 1 reads negative, -2 when operand 2 does.
int32_t EvaluateCondition(const MScript::ScriptCondition &condition);

} // namespace MVariables

namespace MCommands {

// One SFR word read from the target: -1 not connected (nothing sent), -2 the
// block read failed, else the word (the read also updates the memory image).
int32_t ReadSfrWord(const QString &name);

// The ones' complement of the low n bits (n from 1 to 31; below 1 gives 0).
int32_t NotBits(int32_t value, int16_t n);

} // namespace MCommands
