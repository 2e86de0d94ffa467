#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "platform/Platform.h"
#include "shell/MExpressions.h"
#include "shell/MVariables.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace MScript;

namespace {

class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        MVariables::ScriptVariables.fill(0);
        MRunState::SetTargetState(MRunState::NotConnected);
    }
    void TearDown() override {
        MVariables::ScriptVariables.fill(0);
        platform::SetFixedNow(QDateTime());
    }
};

struct ExprCase {
    const char *text;
    int32_t expected;
};

TEST_F(ExpressionTest, OneOperationOn24BitValues) {
    MVariables::ScriptVariables[1] = 5;
    MVariables::ScriptVariables[2] = 0x10;
    MVariables::ScriptVariables[7] = -4;
    const ExprCase cases[] = {
        // one operand: the value itself, as hexadecimal
        {"1F", 0x1F}, {"", 0}, {"%1", 5}, {"%01", 5}, {"FFFFFF", 0xFFFFFF},
        // wrapping to 24 bits
        {"FFFFFF+1", 0}, {"0-1", 0xFFFFFF}, {"800000*2", 0}, {"%1+%2", 0x15},
        {"FFFFFF*FFFFFF", 1},   // exact product, then its low 24 bits
        // truncating division and remainder; by 0 an error
        {"7/2", 3}, {"7#2", 1}, {"3/2", 1}, {"5/0", -1}, {"5#0", -1}, {"%7/2", -2},
        // bit operations
        {"F0&3C", 0x30}, {"F0|0F", 0xFF}, {"FF^0F", 0xF0},
        {"-5", 0xFFFFFB}, {"~5", 0xFFFFFA}, {"123~5", 0xFFFFFA},   // "~" ignores its left operand
        // rotations within 24 bits
        {"A38F00>>4", 0x0A38F0}, {"00A38F<<4", 0x0A38F0}, {"000001>>1", 0x800000},
        {"800000<<1", 1}, {"123456>>18", 0x123456}, {"123456<<0", 0x123456},
        // the first operator wins and only one is allowed
        {"1+2+3", -1}, {"2*3-1", -1},
        {"%1<5", -1}, {"%1>5", -1}, {"%1=5", -1},   // no comparisons in expressions
        // operands of no known kind
        {"%100+1", -1}, {"%A", -1}, {"%", -1}, {"1234567", -1}, {"XYZ+1", -1}, {"1+G", -1},
        // TIMER and the random sources only on the left
        {"%1+TIMER", -1}, {"1+RND8", -1},
    };
    for (const ExprCase &c : cases)
        EXPECT_EQ(EvaluateExpression(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST_F(ExpressionTest, TimerCountsHundredthsSinceMidnightAndRandomSourcesStayInRange) {
    platform::SetFixedNow(QDateTime(QDate(2026, 1, 2), QTime(1, 2, 3, 455)));
    MVariables::ScriptVariables[1] = 1;
    EXPECT_EQ(EvaluateExpression(QStringLiteral("TIMER")), 372346);          // 3723.455 s: 372345.5 to even
    EXPECT_EQ(EvaluateExpression(QStringLiteral("TIMER-%1")), 372345);
    platform::ResetRnd();
    for (int i = 0; i < 200; ++i) {
        const int32_t r8 = EvaluateExpression(QStringLiteral("RND8"));
        const int32_t r16 = EvaluateExpression(QStringLiteral("rnd16"));
        ASSERT_GE(r8, 0);
        ASSERT_LE(r8, 256);
        ASSERT_GE(r16, 0);
        ASSERT_LE(r16, 65536);
    }
}

TEST_F(ExpressionTest, RotationsAndComplementHelpers) {
    EXPECT_EQ(RotateLeft(0xA38F00, 4, 24), 0x38F00A);
    EXPECT_EQ(RotateRight(0x0001, 1, 16), 0x8000);
    EXPECT_EQ(RotateRight(0x1234, 16, 16), 0x1234);   // repeats every width places
    EXPECT_EQ(RotateRight(0x1234, 20, 16), 0x4123);
    EXPECT_EQ(RotateLeft(0x1234, -3, 16), 0x1234);
    EXPECT_EQ(MCommands::NotBits(0x0F0F, 16), 0xF0F0);
    EXPECT_EQ(MCommands::NotBits(0x0F0F, 0), 0);
    EXPECT_EQ(MCommands::NotBits(5, 24), 0xFFFFFA);
}

TEST_F(ExpressionTest, SfrWordIsNotReadWhileNotConnected) {
    EXPECT_EQ(MCommands::ReadSfrWord(QStringLiteral("SYSCON")), -1);
}

struct CondCase {
    const char *text;
    int32_t parse;      // ParseCondition's result
    int32_t evaluated;  // EvaluateCondition's result (ignored when the parse failed)
};

TEST_F(ExpressionTest, ConditionsParseOnceAndEvaluateExactly) {
    MVariables::ScriptVariables[1] = 5;
    MVariables::ScriptVariables[2] = 0;
    MVariables::ScriptVariables[3] = -1;   // a failed read left in a variable
    const CondCase cases[] = {
        // one operand: true exactly when it is 1
        {"%1", 1, 5}, {"1", 1, 1}, {"", 1, 0}, {"0", 1, 0},
        // comparisons of signed values
        {"%1=5", 2, 1}, {"%1 = 5", 2, 1}, {"%1<>5", 2, 0}, {"%1<6", 2, 1}, {"%1>=5", 2, 1},
        {"%1<=4", 2, 0}, {"%1>4", 2, 1}, {"%2=0", 2, 1}, {"a=A", 2, 1}, {"%1<A", 2, 1},
        // arithmetic without a 24-bit limit, rounding division
        {"%1-4", 2, 1}, {"%1&1", 2, 1}, {"%2|1", 2, 1}, {"FFFFFF+1", 2, 0x1000000},
        {"3/2", 2, 2}, {"5/4", 2, 1}, {"5/2", 2, 2}, {"7/2", 2, 4}, {"1/0", 2, -1},
        // the left operand complemented within 16 bits
        {"F0F0~", 2, 0x0F0F}, {"~", 2, 0xFFFF},
        // operators that exist only in expressions parse but are never true
        {"%1^1", 2, -1}, {"%1#1", 2, -1},
        // a negative operand makes the condition false
        {"%3=%3", 2, -1}, {"0=%3", 2, -2}, {"%3", 1, -1},
        // not valid
        {"%1>>1", -1, 0}, {"%100=1", -1, 0}, {"OK:", -1, 0}, {"1+2+3", -1, 0}, {"%A", -1, 0},
    };
    for (const CondCase &c : cases) {
        ScriptCondition condition;
        QString text = QString::fromLatin1(c.text);
        ASSERT_EQ(ParseCondition(text, condition), c.parse) << c.text;
        if (c.parse > 0) {
            EXPECT_EQ(MVariables::EvaluateCondition(condition), c.evaluated) << c.text;
        }
    }
}

TEST_F(ExpressionTest, ConditionRewritesItsTextAndReadsVariablesAnewAtEveryEvaluation) {
    ScriptCondition condition;
    QString text = QStringLiteral(" %1 < a ");
    ASSERT_EQ(ParseCondition(text, condition), 2);
    EXPECT_EQ(text, QStringLiteral("%1<A"));
    EXPECT_EQ(condition.Operand1Kind, ScriptCondition::Variable);
    EXPECT_EQ(condition.Operand1Value, 1);
    EXPECT_EQ(condition.Operand2Kind, ScriptCondition::Constant);
    EXPECT_EQ(condition.Operand2Value, 10);
    MVariables::ScriptVariables[1] = 9;
    EXPECT_EQ(MVariables::EvaluateCondition(condition), 1);
    MVariables::ScriptVariables[1] = 10;
    EXPECT_EQ(MVariables::EvaluateCondition(condition), 0);
}

TEST_F(ExpressionTest, OperatorTables) {
    for (const char *op : {"-", "+", "*", "/", "&", "|", "~", "^", "<", ">", "#"})
        EXPECT_TRUE(IsArithOperator(QString::fromLatin1(op))) << op;
    for (const char *op : {">", "=", "<", "<=", ">=", "<>"})
        EXPECT_TRUE(IsCompareOperator(QString::fromLatin1(op))) << op;
    for (const char *op : {"=", ">>", "%", ""})
        EXPECT_FALSE(IsArithOperator(QString::fromLatin1(op))) << op;
    for (const char *op : {"=>", "==", "+", "!="})
        EXPECT_FALSE(IsCompareOperator(QString::fromLatin1(op))) << op;
}

} // namespace
