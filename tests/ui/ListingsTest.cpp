// The instruction listing of the selection: the byte column, undefined words,
// the end of a range at code that cannot be decoded, one prefix range never
// reaching into the next selected range.
#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "core/MSfrDefs.h"
#include "tests/support/SimProcess.h"
#include "ui/MListings.h"

namespace {

const QString Stars = QStringLiteral("***************************************\r\n");

class InstructionListing : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
        MPreferences::ReadInstructionTable();
        MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\KARDUEX.SFR"));
        ASSERT_GT(MPreferences::SfrCount, 0);
        ASSERT_EQ(Terminal(), "");
    }
    static void Put(int32_t address, const QByteArray &hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            MMemory::PutByte(address + int32_t(k), uint8_t(bytes[k]));
            MMemory::SetDefined(address + int32_t(k), true);
        }
    }
    QString Dump() const {
        MCommands::DumpSelection(MCommands::DumpMode::Instruction);
        return Terminal();
    }
};

TEST_F(InstructionListing, ListsBytesAndTextAndStopsTheRangeAtIllegalCode) {
    // MOV, NOP, an undefined word, CALLS, an undefined opcode, then code
    // that is not listed any more.
    Put(0x10000, "E6 F0 34 12 CC 00");
    Put(0x10008, "DA 01 00 02 F8 00 CC 00");
    MSelections::AddSelection(0x10000, 0x1000F);
    EXPECT_EQ(Dump(), "010000: E6F03412    MOV     R0,#1234h\r\n"
                      "010004: CC00        NOP     \r\n"
                      "010006: ....\r\n"
                      "010008: DA010002    CALLS   01h,0200h\r\n"
                      "01000C: F800        Illegal Instruction\r\n" +
                          Stars);
}

TEST_F(InstructionListing, AnInstructionCutByTheRangeEndIsListedWholeAndEndsIt) {
    Put(0x2000, "CC 00 E6 F0 34 12");
    MSelections::AddSelection(0x2000, 0x2003);
    EXPECT_EQ(Dump(), "002000: CC00        NOP     \r\n"
                      "002002: E6F03412    MOV     R0,#1234h\r\n" +
                          Stars);
}

TEST_F(InstructionListing, AnInstructionRunningIntoUndefinedBytesIsIllegal) {
    Put(0x2000, "E6 F0");
    MSelections::AddSelection(0x2000, 0x2007);
    EXPECT_EQ(Dump(), "002000: E6F00000    Illegal Instruction\r\n" + Stars);
}

TEST_F(InstructionListing, EachRangeIsClosedAndStartsOutsideAnyPrefix) {
    // The first range ends on EXTP #1; the second range's memory operand is
    // shown through its data page pointer all the same.
    Put(0x1000, "D7 40 01 00");
    Put(0x3000, "F2 F5 23 41");
    MSelections::AddSelection(0x1000, 0x1003);
    MSelections::AddSelection(0x3000, 0x3003);
    EXPECT_EQ(Dump(), "001000: D7400100    EXTP    #0001h,#1\r\n" + Stars +
                          "003000: F2F52341    MOV     R5,DPP1:0123h\r\n" + Stars);
}

TEST_F(InstructionListing, TheImagesLastByteIsAnUndefinedWord) {
    Put(MMemory::MemoryEnd, "CC");
    MSelections::AddSelection(MMemory::MemoryEnd, MMemory::MemoryEnd);
    EXPECT_EQ(Dump(), "100FFFF: ....\r\n" + Stars);
}

TEST_F(InstructionListing, AnEmptySelectionListsNothing) {
    EXPECT_EQ(Dump(), "");
}

} // namespace
