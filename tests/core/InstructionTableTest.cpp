// The instruction-table reader: fields of a line, repeated opcodes, and the
// lines it refuses.
#include "core/MInstructionTable.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test writes a table file, has it read into the global InstructionTable and checks entries
// and terminal text.
class InstructionTableRead : public testing_support::TamrikTest {
protected:
    // ReadInstructionTable takes no path, so the text has to be stored under the very name it
    // looks for.
    void Read(const QByteArray &text) {
        WriteFile(QStringLiteral("CMDDEF/command.cmd"), text);
        MPreferences::ReadInstructionTable();
    }
    // Gives only the first FieldCount widths; what the array holds after them is not compared.
    static std::vector<int16_t> Widths(const MPreferences::OpcodeEntry &e) {
        return {e.FieldWidth.begin(), e.FieldWidth.begin() + e.FieldCount};
    }
};

TEST_F(InstructionTableRead, ReadsOpcodeMnemonicLengthAndFieldWidths) {
    Read("00,ADD,2,4,4,8\r\n"
         "1F,NOP,2,8,8\r\n"
         "02, MOV ,4,8,,16\r\n"
         "100,X,1,4,4\r\n"
         "03,A,2,1,2,3,4,5,6,7,8,9\r\n");
    const MPreferences::OpcodeEntry &add = MPreferences::InstructionTable[0];
    EXPECT_EQ(add.Mnemonic, "ADD");
    EXPECT_EQ(add.Length, 2);
    EXPECT_EQ(Widths(add), (std::vector<int16_t>{4, 4, 8}));
    EXPECT_EQ(MPreferences::InstructionTable[0x1F].Mnemonic, "NOP");   // the opcode is hexadecimal
    // Blanks around a mnemonic are kept. In the same line the empty width counts as a field of
    // width 0.
    EXPECT_EQ(MPreferences::InstructionTable[2].Mnemonic, " MOV ");
    EXPECT_EQ(Widths(MPreferences::InstructionTable[2]), (std::vector<int16_t>{8, 0, 16}));
    // 0x100 is the highest opcode accepted, one above the byte range.
    EXPECT_EQ(MPreferences::InstructionTable[0x100].Mnemonic, "X");
    EXPECT_EQ(MPreferences::InstructionTable[3].FieldCount, 9);
    // An opcode without a line equals a default entry, whose length is 1 and not 0.
    EXPECT_EQ(MPreferences::InstructionTable[1], MPreferences::OpcodeEntry{});
    EXPECT_EQ(Terminal(), "");
}

TEST_F(InstructionTableRead, NoOpcodeHasLengthZero) {
    Read("04,X,0,4,4\n");
    // The length 0 in the line is raised to 1.
    EXPECT_EQ(MPreferences::InstructionTable[4].Length, 1);
    EXPECT_EQ(MPreferences::InstructionTable[5].Length, 1);   // not in the file
}

TEST_F(InstructionTableRead, ALaterLineForAnOpcodeReplacesTheEarlierOne) {
    Read("10,ADDC,4,8,8,8,8\n10,CMP,2,8,4,4\n");
    const MPreferences::OpcodeEntry &e = MPreferences::InstructionTable[0x10];
    EXPECT_EQ(e.Mnemonic, "CMP");
    EXPECT_EQ(e.Length, 2);
    // The earlier line had four widths. Three here show that the count was replaced too and
    // nothing was appended.
    EXPECT_EQ(Widths(e), (std::vector<int16_t>{8, 4, 4}));
}

TEST_F(InstructionTableRead, LinesThatDoNotFitAreRefusedAndBlankOnesSkipped) {
    Read("\n"
         "20,A,2,16\n"
         "21,B,2,1,1,1,1,1,1,1,1,1,1\n"
         "101,C,2,8,8\n"
         "ZZ,D,2,8,8\n"
         ",E,2,8,8\n"
         "22,F,2,8,8\n");
    EXPECT_EQ(MPreferences::InstructionTable[0x22].Mnemonic, "F");
    // Entry 0 is checked because an empty opcode read as the number 0 would land there.
    for (int op : {0, 0x20, 0x21})
        EXPECT_EQ(MPreferences::InstructionTable[size_t(op)], MPreferences::OpcodeEntry{}) << op;
    const QString w = "*WARNING: File CMDDEF\\command.cmd line ";
    // The blank first line gives no warning but is counted, so the first refused line is number 2.
    // It has one width, and the line after it has ten.
    EXPECT_EQ(Terminal(), w + "2: not opcode, mnemonic, length and 2 to 9 field widths; line ignored\r\n" + w +
                              "3: not opcode, mnemonic, length and 2 to 9 field widths; line ignored\r\n" + w +
                              "4: opcode 101 is not 00 to 100; line ignored\r\n" + w +
                              "5: opcode ZZ is not 00 to 100; line ignored\r\n" + w +
                              "6: opcode  is not 00 to 100; line ignored\r\n");
}

TEST_F(InstructionTableRead, AMissingFileEmptiesTheTableWithTheOneLine) {
    Read("00,ADD,2,8,4,4\n");
    ASSERT_EQ(MPreferences::InstructionTable[0].Mnemonic, "ADD");
    QFile::remove(ProgramDir() + "/CMDDEF/command.cmd");
    // The table is filled first, so that an empty entry afterwards proves the failed read cleared
    // it.
    MPreferences::ReadInstructionTable();
    EXPECT_EQ(MPreferences::InstructionTable[0], MPreferences::OpcodeEntry{});
    EXPECT_EQ(Terminal(), "*ERROR: File CMDDEF\\command.cmd not found\r\n");
}

} // namespace
