// The shipped instruction table gives every opcode the fields that the
// decoder's operand form for it reads; a field lost in the data file would
// otherwise turn valid code into "Illegal Instruction".
#include "core/MInstructionTable.h"
#include "debug/MDisassembler.h"
#include "tests/support/SimProcess.h"

namespace {

class ShippedTableContract : public testing_support::TamrikTest {};

TEST_F(ShippedTableContract, EveryOpcodeHasTheFieldsItsOperandFormReads) {
    ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
    MPreferences::ReadInstructionTable();
    ASSERT_EQ(Terminal(), "");
    for (int opcode = 0; opcode < 256; ++opcode) {
        const MPreferences::OpcodeEntry &e = MPreferences::InstructionTable[size_t(opcode)];
        std::map<int, int> perWidth;
        for (int f = 0; f < e.FieldCount; ++f)
            ++perWidth[e.FieldWidth[size_t(f)]];
        const MDisassembler::FieldsRead reads = MDisassembler::FieldsReadBy(uint8_t(opcode));
        const std::string name = QStringLiteral("opcode %1 %2").arg(opcode, 2, 16, QLatin1Char('0')).arg(e.Mnemonic).toStdString();
        EXPECT_GE(perWidth[2], reads.twoBit) << name;
        EXPECT_GE(perWidth[4], reads.fourBit) << name;
        EXPECT_GE(perWidth[8], reads.eightBit) << name;
        EXPECT_GE(perWidth[16], reads.sixteenBit) << name;
    }
}

} // namespace
