// The instruction decoder over the shipped instruction table and the SFR
// table of a VELA derivative with the extended SFR area: published golden
// decodings, our own vectors for what they leave out, the operand texts,
// the prefix ranges and the image's edges.
#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MSfrDefs.h"
#include "debug/MDisassembler.h"
#include "tests/support/SimProcess.h"

#include <QRegularExpression>

using namespace MDisassembler;

namespace {

// One row of a decoding table. ExpectVectors() puts the bytes into the image at the address,
// decodes as many bytes as it put there, and compares the joined texts, so a row with several
// instructions also tests what a prefix does to those behind it.
struct Vector {
    const char *id;
    int32_t address;
    const char *bytes;      // hexadecimal, blank-separated; placed at the address
    const char *expected;   // the instructions' texts joined by " ; "; <SFR xxxxh> is that SFR's name
};

// Fixture that gives each test the shipped instruction table, one derivative's SFR names and
// cleared prefix counters. The decoder takes its input from shared state, namely the image in
// MMemory, the tables in MPreferences and ExtCounters, so the helpers put a known state there
// before each decoding. Put() fills the image, Run() walks it as a listing would, Expected() fills
// in SFR names, and ExpectVectors() ties the three together.
class Disassembler : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // The files have to be in place before the two reads below. The macro is needed because a
        // fatal failure inside a helper returns from that helper alone; without it SetUp would go
        // on with tables that were not read.
        ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
        MPreferences::ReadInstructionTable();
        MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\KARDUEX.SFR"));
        // With an empty SFR table, register operands would lose their names and vectors would fail
        // one by one; stopping here shows the cause once.
        ASSERT_GT(MPreferences::SfrCount, 0);
        // The counters outlive a decoding, so a prefix decoded by an earlier test could otherwise
        // still change the first operands here.
        ResetExtCounters();
    }

    // Writes the bytes and marks each as defined, since the decoder refuses undefined ones.
    // fromHex() skips the blanks between the pairs. An empty string writes nothing and returns 0;
    // otherwise the result is the byte count that Run() takes as its length.
    static int Put(int32_t address, const QByteArray &hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            MMemory::PutByte(address + int32_t(k), uint8_t(bytes[k]));
            MMemory::SetDefined(address + int32_t(k), true);
        }
        return int(bytes.size());
    }

    // Decodes from the address over `length` bytes, stepping by the table's
    // length as a listing does, from fresh prefix counters.
    static QString Run(int32_t address, int length) {
        // A range opened by the last vector's prefix must not reach into this one. Within the run
        // the counters are left alone, so that a prefix acts on the instructions behind it.
        ResetExtCounters();
        QStringList texts;
        // The step comes from the table entry of the opcode byte, not from the decoded text, so
        // the walk also goes on behind an illegal instruction: in V79 the bytes 3B 34 take two
        // bytes and the MOV behind them is still found. The loop relies on a Length above zero,
        // even for opcodes without an instruction.
        for (int32_t a = address; a < address + length;
             a += MPreferences::InstructionTable[MMemory::GetByte(a)].Length)
            texts << DisassembleAt(a);
        return texts.join(QStringLiteral(" ; "));
    }

    // The expected text with every <SFR xxxxh> replaced by that SFR's name.
    static QString Expected(const char *text) {
        QString s = QString::fromLatin1(text);
        // Takes exactly four upper-case hexadecimal digits; a placeholder written in another way
        // would stay in the expected text and fail the comparison.
        static const QRegularExpression sfr(QStringLiteral("<SFR ([0-9A-F]{4})h>"));
        // Each round searches the changed string from its start, because a name rarely has the
        // placeholder's length and later offsets would be off. The loop ends because each round
        // removes one placeholder.
        for (QRegularExpressionMatch m = sfr.match(s); m.hasMatch(); m = sfr.match(s)) {
            const int16_t index = MPreferences::GetSfrIndexByAddress(m.captured(1).toInt(nullptr, 16));
            // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in
            // a function that returns a QString. The run goes on, so the replacement below checks
            // the index again before it is used on the table.
            EXPECT_GE(index, 0) << "no SFR at " << m.captured(1).toStdString();
            s.replace(m.capturedStart(), m.capturedLength(),
                      index < 0 ? QString() : MPreferences::SfrTable[size_t(index)].Name);
        }
        return s;
    }

    void ExpectVectors(const std::vector<Vector> &vectors) {
        for (const Vector &v : vectors) {
            // Each vector starts from a fresh image, so bytes of the one before cannot complete an
            // instruction that is cut short.
            MMemory::InitMemory();
            const int length = Put(v.address, v.bytes);
            // Both sides become std::string so that gtest prints a mismatch as readable text.
            EXPECT_EQ(Run(v.address, length).toStdString(), Expected(v.expected).toStdString()) << v.id << ": " << v.bytes;
        }
    }
};

// Published decodings of the instruction set (assembler and compiler
// listings, a disassembler's tests), in this program's text format.
TEST_F(Disassembler, ReferenceVectors) {
    // Some rows worked out. V16: the address bytes CD AB give ABCDh; its top two bits, 10, choose
    // DPP2 and the other 14 leave 2BCDh. V43: F0h is -16 words, so 0020h + 2 - 32 = 0002h. V55:
    // D0h is -48 words, and 4 - 96 = -92 wraps to FFA4h. V63: bits 4 and 5 of 30h hold 3, one less
    // than the count of 4. V68: inside EXTR register E8h is F000h + 2 * E8h = F1D0h, while behind
    // the range D5h is FE00h + 2 * D5h = FFAAh.
    ExpectVectors({
        {"V01", 0x000000, "00 62", "ADD     R6,R2"},
        {"V02", 0x000000, "01 31", "ADDB    RH1,RH0"},
        {"V03", 0x000000, "08 10", "ADD     R1,#0h"},
        {"V04", 0x000000, "08 3A", "ADD     R3,[R2]"},
        {"V05", 0x000000, "08 2C", "ADD     R2,[R0+]"},
        {"V06", 0x000000, "09 0F", "ADDB    RL0,[R3+]"},
        {"V07", 0x000000, "06 F2 00 FE", "ADD     R2,#FE00h"},
        {"V08", 0x000000, "02 F1 01 23", "ADD     R1,DPP0:2301h"},
        {"V09", 0x000000, "04 F1 01 23", "ADD     DPP0:2301h,R1"},
        {"V10", 0x000000, "07 00 11 22", "ADDB    <SFR FE00h>,#11h"},
        {"V11", 0x000000, "1C F2", "ROL     R2,#Fh"},
        {"V12", 0x000000, "4B 10", "DIV     R1"},
        {"V13", 0x000000, "81 10", "NEG     R1"},
        {"V14", 0x000000, "A1 20", "NEGB    RL1"},
        {"V15", 0x000000, "A6 F1 34 12", "CMPD1   R1,#1234h"},
        {"V16", 0x000000, "A2 F3 CD AB", "CMPD1   R3,DPP2:2BCDh"},
        {"V17", 0x000000, "E0 10", "MOV     R0,#1h"},
        {"V18", 0x000000, "E1 3F", "MOVB    RH7,#3h"},
        {"V19", 0x000000, "A8 12", "MOV     R1,[R2]"},
        {"V20", 0x000000, "98 12", "MOV     R1,[R2+]"},
        {"V21", 0x000000, "B8 12", "MOV     [R2],R1"},
        {"V22", 0x000000, "88 12", "MOV     [-R2],R1"},
        {"V23", 0x000000, "C8 12", "MOV     [R1],[R2]"},
        {"V24", 0x000000, "D8 12", "MOV     [R1+],[R2]"},
        {"V25", 0x000000, "E8 34", "MOV     [R3],[R4+]"},
        {"V26", 0x000000, "D4 01 22 11", "MOV     R0,[R1+#1122h]"},
        {"V27", 0x000000, "C4 01 22 11", "MOV     [R1+#1122h],R0"},
        {"V28", 0x000000, "84 02 60 06", "MOV     [R2],DPP0:0660h"},
        {"V29", 0x000000, "94 02 60 06", "MOV     DPP0:0660h,[R2]"},
        {"V30", 0x000000, "F3 F0 FF 11", "MOVB    RL0,DPP0:11FFh"},
        {"V31", 0x000000, "A9 12", "MOVB    RH0,[R2]"},
        {"V32", 0x000000, "99 12", "MOVB    RH0,[R2+]"},
        {"V33", 0x000000, "B9 02", "MOVB    [R2],RL0"},
        {"V34", 0x000000, "89 02", "MOVB    [-R2],RL0"},
        {"V35", 0x000000, "F4 01 22 11", "MOVB    RL0,[R1+#1122h]"},
        {"V36", 0x000000, "E4 01 22 11", "MOVB    [R1+#1122h],RL0"},
        {"V37", 0x000000, "C0 01", "MOVBZ   R1,RL0"},
        {"V38", 0x000000, "C2 F0 DD 23", "MOVBZ   R0,DPP0:23DDh"},
        {"V39", 0x000000, "D2 F0 FF 00", "MOVBS   R0,DPP0:00FFh"},
        {"V40", 0x000000, "C5 F0 23 00", "MOVBZ   DPP0:0023h,RL0"},
        {"V41", 0x000000, "EB F8", "RETP    R8"},
        {"V42", 0x000000, "0D FF", "JMPR    cc_UC,0000h"},
        {"V43", 0x000020, "BB F0", "CALLR   0002h"},
        {"V44", 0x000000, "CA 00 AA AA", "CALLA   cc_UC,AAAAh"},
        {"V45", 0x000000, "EA E1 60 06", "JMPA    cc_UGT,0660h"},
        {"V46", 0x000000, "9C FF", "JMPI    cc_ULE,[R15]"},
        {"V47", 0x000000, "AB 23", "CALLI   cc_Z,[R3]"},
        {"V48", 0x000000, "FA 0D 2E 98", "JMPS    0Dh,982Eh"},
        {"V49", 0x000000, "DA 01 12 34", "CALLS   01h,3412h"},
        {"V50", 0x000000, "E2 F1 01 48", "PCALL   R1,4801h"},
        {"V51", 0x000000, "9B 04", "TRAP    #02"},
        {"V52", 0x000000, "8A 01 04 30", "JB      FD02.3,000Ch"},
        {"V53", 0x00003C, "9A 01 E0 30", "JNB     FD02.3,0000h"},
        {"V54", 0x000000, "8A F4 06 E0", "JB      R4.14,0010h"},
        // A target below the segment's start wraps to its end.
        {"V55", 0x000000, "9A F8 D0 00", "JNB     R8.0,FFA4h"},
        {"V56", 0x000000, "0E F2", "BCLR    R2.0"},
        {"V57", 0x000000, "6A F1 F0 E7", "BAND    R0.7,R1.14"},
        {"V58", 0x000000, "4A F0 F0 12", "BMOV    R0.2,R0.1"},
        {"V59", 0x000000, "0A F0 87 0E", "BFLDL   R0,#87h,#0Eh"},
        {"V60", 0x000000, "1A F0 0E FF", "BFLDH   R0,#FFh,#0Eh"},
        {"V61", 0x000000, "0A 80 FF 01", "BFLDL   <SFR FF00h>,#FFh,#01h"},
        {"V62", 0x000000, "1A 80 01 FF", "BFLDH   <SFR FF00h>,#FFh,#01h"},
        {"V63", 0x000000, "D1 30", "ATOMIC  #4"},
        {"V64", 0x000000, "D1 80", "EXTR    #1"},
        {"V65", 0x000000, "DC B5", "EXTSR   R5,#4"},
        {"V66", 0x000000, "D7 70 FF 03", "EXTP    #03FFh,#4"},
        {"V67", 0x000000, "D7 30 01 00", "EXTS    #01h,#4"},
        {"V68", 0x000000, "D1 80 E6 E8 89 78 E6 D5 00 00",
         "EXTR    #1 ; MOV     <SFR F1D0h>,#7889h ; MOV     <SFR FFAAh>,#0000h"},
        {"V69", 0x000000, "D1 80 9A EF 02 60", "EXTR    #1 ; JNB     <SFR F1DEh>.6,000Ah"},
        {"V70", 0x000000, "D7 00 04 00 F6 F4 E2 FD F6 F4 E2 FD",
         "EXTS    #04h,#1 ; MOV     FDE2h,R4 ; MOV     DPP3:3DE2h,R4"},
        {"V71", 0x000000, "D7 40 03 00 F4 8A 00 22", "EXTP    #0003h,#1 ; MOVB    RL4,[R10+#2200h]"},
        {"V72", 0x000000, "B7 48 B7 B7", "SRST    "},
        {"V73", 0x000000, "A5 5A B5 A5", "Illegal Instruction"},
        {"V74", 0x000000, "CB 00", "RET     "},
        {"V75", 0x000000, "DB 00", "RETS    "},
        {"V76", 0x000000, "FB 88", "RETI    "},
        {"V77", 0x000000, "85 7A 85 85", "ENWDT   "},
        {"V78", 0x000000, "83 34 00 06", "COXXX   "},
        {"V79", 0x000000, "00 12 3B 34 88 56", "ADD     R1,R2 ; Illegal Instruction ; MOV     [-R6],R5"},
    });
}

// What the published vectors leave out, by operand form.
TEST_F(Disassembler, OwnVectors) {
    // In the segment rows only the low 16 bits of the target wrap: from 01FFFEh, 2 + 2 * 1 leads
    // to offset 0002h, and the segment 1 stays, giving 10002h. The rows without an SFR all come
    // down to a word address with no name: register 05h and memory FE0Ah are the same word, and
    // bit word 85h is FF00h + 2 * 5 = FF0Ah. PUSH differs from the others in that it keeps its
    // mnemonic with an empty operand. In the last row the PUSH shows FFD0h, not F1D0h, so the
    // illegal prefix before it opened no range.
    ExpectVectors({
        // Relative targets keep the instruction's code segment.
        {"jmpr above FFFFh", 0x012340, "2D 02", "JMPR    cc_Z,12346h"},
        {"jmpr wraps forward in its segment", 0x01FFFE, "0D 01", "JMPR    cc_UC,10002h"},
        {"jmpr wraps back in its segment", 0x030000, "FD FE", "JMPR    cc_ULE,3FFFEh"},
        {"callr above FFFFh", 0x010000, "BB FF", "CALLR   10000h"},
        {"callr wraps in its segment", 0x02FFF0, "BB 10", "CALLR   20012h"},
        {"jnbs wraps in its segment", 0x05FFFC, "BA F3 10 20", "JNBS    R3.2,50020h"},
        {"jbc in the last segment", 0x1000100, "AA 00 FE 70", "JBC     FD00.7,1000100h"},
        // Memory operands: data page pointer outside a range, plain inside
        // EXTP or EXTS, the data page pointer again inside EXTR alone.
        {"dpp form", 0x000000, "F2 F5 23 41", "MOV     R5,DPP1:0123h"},
        {"inside extp", 0x000000, "D7 40 01 00 F2 F5 23 41", "EXTP    #0001h,#1 ; MOV     R5,4123h"},
        {"inside extr", 0x000000, "D1 80 F2 F5 23 41", "EXTR    #1 ; MOV     R5,DPP1:0123h"},
        {"sfr address inside exts", 0x000000, "D7 00 01 00 F6 F2 10 FF",
         "EXTS    #01h,#1 ; MOV     <SFR FF10h>,R2"},
        {"extpr covers register and memory", 0x000000, "DC D3 E6 E8 34 12 F2 F1 00 80",
         "EXTPR   R3,#2 ; MOV     <SFR F1D0h>,#1234h ; MOV     R1,8000h"},
        // An EXTR range covers exactly its count.
        {"extr of two", 0x000000, "D1 90 EC E8 EC E8 EC E8",
         "EXTR    #2 ; PUSH    <SFR F1D0h> ; PUSH    <SFR F1D0h> ; PUSH    <SFR FFD0h>"},
        {"extsr of one", 0x000000, "D7 80 02 00 FC E8 FC E8",
         "EXTSR   #02h,#1 ; POP     <SFR F1D0h> ; POP     <SFR FFD0h>"},
        {"extp with a ten-bit page", 0x000000, "D7 50 34 02", "EXTP    #0234h,#2"},
        {"exts of a register", 0x000000, "DC 0F", "EXTS    R15,#1"},
        {"atomic sets no range", 0x000000, "D1 00 F2 F5 23 41", "ATOMIC  #1 ; MOV     R5,DPP1:0123h"},
        // Bit operands: a bit's own name, a field's start by number, the
        // extended area inside EXTR, the general registers always.
        {"named bit", 0x000000, "3F 88", "BSET    Z"},
        {"bit of a field", 0x000000, "CE 88", "BCLR    PSW.12"},
        {"unnamed bit", 0x000000, "7F 88", "BSET    PSW.7"},
        {"register bit inside extr", 0x000000, "D1 80 1F F0", "EXTR    #1 ; BSET    R0.1"},
        {"whole word", 0x000000, "0A 88 0F 03", "BFLDL   PSW,#0Fh,#03h"},
        {"bit compare of sfr bits", 0x000000, "2A 88 F1 3A", "BCMP    R1.10,Z"},
        // Registers by number, and byte registers of the SFR area.
        {"sfr as a byte register", 0x000000, "F3 88 00 00", "MOVB    <SFR FF10h>,DPP0:0000h"},
        {"general byte registers", 0x000000, "F1 EF F3 FF 00 00", "MOVB    RL7,RH7 ; MOVB    RH7,DPP0:0000h"},
        {"three-bit immediate", 0x000000, "48 57", "CMP     R5,#7h"},
        {"byte pointer forms", 0x000000, "79 BB 69 FD", "ORB     RH5,[R3] ; ANDB    RH7,[R1+]"},
        {"shift immediate", 0x000000, "5C A3", "SHL     R3,#Ah"},
        {"compare and decrement", 0x000000, "B6 FC FF FF", "CMPD2   R12,#FFFFh"},
        {"movbs of a byte register", 0x000000, "D0 7E", "MOVBS   R14,RH3"},
        {"indexed byte", 0x000000, "E4 F3 FE FF", "MOVB    [R3+#FFFEh],RH7"},
        {"trap number", 0x000000, "9B FE", "TRAP    #7F"},
        {"calls segment", 0x000000, "DA FF 00 00", "CALLS   FFh,0000h"},
        {"jmpi of every condition", 0x000000, "9C 1A 9C 8A", "JMPI    cc_NET,[R10] ; JMPI    cc_C,[R10]"},
        {"power down", 0x000000, "97 68 97 97", "PWRDN   "},
        {"nop", 0x000000, "CC 00", "NOP     "},
        // Names the SFR table does not have.
        {"register without sfr", 0x000000, "E6 05 00 00", "Illegal Operand"},
        {"memory without sfr", 0x000000, "F2 F0 0A FE", "Illegal Operand"},
        {"bit word without sfr", 0x000000, "0F 85", "Illegal Operand"},
        {"either operand", 0x000000, "F6 05 00 00", "Illegal Operand"},
        {"push of an unnamed register", 0x000000, "EC 05", "PUSH    "},
        // Opcodes without an instruction, and guarded instructions that are
        // not whole.
        {"undefined opcodes", 0x000000, "3B 00 44 00 45 00 8B 00 95 00 C1 00 C7 00 E3 00 E5 00 F5 00 F8 00 F9 00",
         "Illegal Instruction ; Illegal Instruction ; Illegal Instruction ; Illegal Instruction ; "
         "Illegal Instruction ; Illegal Instruction ; Illegal Instruction ; Illegal Instruction ; "
         "Illegal Instruction ; Illegal Instruction ; Illegal Instruction ; Illegal Instruction"},
        {"guard with a wrong last byte", 0x000000, "B5 4A B5 00", "Illegal Instruction"},
        {"guard of another opcode", 0x000000, "87 48 B7 B7", "Illegal Instruction"},
        {"prefix kinds that do not exist", 0x000000, "D1 40 EC E8 D1 C0",
         "Illegal Instruction ; PUSH    <SFR FFD0h> ; Illegal Instruction"},
    });
}

// A general register bit is that register even where an SFR lies at the
// word address the bit offset would give (FFE4h here).
TEST_F(Disassembler, RegisterBitsAreNeverAnSfrOfTheirWordAddress) {
    // Replaces the SFR table that SetUp read, for this test alone; the next SetUp reads its own
    // again.
    MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\TESKAR.SFR"));
    // Holds the premise: bit offset F2h as a word address would be FF00h + 2 * 72h = FFE4h.
    // Without an SFR there, the vectors below would pass even if the decoder looked the address
    // up.
    ASSERT_GE(MPreferences::GetSfrIndexByAddress(0xFFE4), 0);
    ExpectVectors({{"bclr", 0x000000, "0E F2", "BCLR    R2.0"},
                   {"bmov", 0x000000, "4A F2 F2 10", "BMOV    R2.0,R2.1"}});
}

TEST_F(Disassembler, NeverReadsOutsideTheImageNorUndefinedBytes) {
    // The place of the bytes and the place of decoding are separate, since two rows decode at an
    // address where no byte can be put.
    struct Case {
        const char *what;
        int32_t address;
        const char *bytes;
        int32_t decodeAt;
    };
    // MemoryEnd is the last address of the image, not the one behind it, so the first row places
    // its two bytes at MemoryEnd - 1 and MemoryEnd and lacks the other two. The rows at MemoryEnd
    // + 1 and -1 need a range check before even the opcode is fetched.
    const Case cases[] = {
        {"4-byte instruction at the image's end", MMemory::MemoryEnd - 1, "E6 F0", MMemory::MemoryEnd - 1},
        {"guard at the image's end", MMemory::MemoryEnd - 2, "B5 4A B5", MMemory::MemoryEnd - 2},
        {"last byte of the image", MMemory::MemoryEnd, "CC", MMemory::MemoryEnd},
        {"past the image", MMemory::MemoryEnd, "CC", MMemory::MemoryEnd + 1},
        {"below the image", 0, "CC 00", -1},
        {"undefined third byte", 0x1000, "E6 F0", 0x1000},
        {"undefined opcode byte", 0x1000, "", 0x1000},
    };
    for (const Case &c : cases) {
        MMemory::InitMemory();
        Put(c.address, c.bytes);
        // A value in an undefined byte is not taken either.
        MMemory::PutByte(0x1002, 0x34);
        // The outcome is to depend on the bytes and their defined marks alone, not on a prefix
        // from an earlier decoding.
        ResetExtCounters();
        EXPECT_EQ(DisassembleAt(c.decodeAt), "Illegal Instruction") << c.what;
    }
}

// Replaces the shipped table by two entries to show that operands are taken from the fields an
// entry lists, and that a form whose fields are absent gives an illegal instruction instead of a
// guessed operand.
TEST_F(Disassembler, AnEntryWithoutTheFieldsItsFormReadsIsIllegal) {
    // ADD with its register nibbles missing, MOV as the reader example
    // orders it: the nibbles exist, so it decodes.
    WriteFile(QStringLiteral("CMDDEF/command.cmd"), "00,ADD,2,8,8\r\nF0,MOV,2,4,4,8\r\n");
    // The new file has no effect until it is read. Afterwards opcode 02, which the shipped table
    // decodes as ADD, has no entry.
    MPreferences::ReadInstructionTable();
    // The numbers behind the length are field widths in bits: 8,8 leaves the register byte of ADD
    // undivided, while 4,4,8 splits the first byte. That is why F0 12 gives R15 and R0, from the
    // nibbles F and 0 of the opcode byte itself, and the 12 is not shown.
    ExpectVectors({{"missing nibbles", 0, "00 12", "Illegal Instruction"},
                   {"no entry", 0, "02", "Illegal Instruction"},
                   {"nibbles first", 0, "F0 12", "MOV     R15,R0"}});
}

TEST_F(Disassembler, PrefixCountersCountDownAndNeverBelowZero) {
    // In B0h the top two bits, 10, select EXTSR and the next two, 11, stand for a count of 3 + 1 =
    // 4. The NOP at address 4 lies directly behind the four prefix bytes.
    Put(0, "D7 B0 01 00 CC 00");   // EXTSR #01h,#4
    DisassembleAt(0);
    // The counters start one above the prefix's count, 4 + 1 = 5. EXTSR opens a register range and
    // a segment range together, so both are set while the page counter stays at 0.
    EXPECT_EQ(ExtCounters.ExtR, 5);
    EXPECT_EQ(ExtCounters.ExtS, 5);
    EXPECT_EQ(ExtCounters.ExtP, 0);
    // One decoding more than the counters hold: at one per instruction the fifth brings them to 0,
    // and the sixth would show a step to -1. Decoding the same address again is enough, as the
    // counters follow the calls, not the address.
    for (int k = 0; k < 6; ++k)
        DisassembleAt(4);
    EXPECT_EQ(ExtCounters.ExtR, 0);
    EXPECT_EQ(ExtCounters.ExtS, 0);
    // Opens the ranges again, since the counters are already 0 here and the reset below would have
    // nothing to clear.
    DisassembleAt(0);
    ResetExtCounters();
    EXPECT_EQ(ExtCounters.ExtR, 0);
    EXPECT_EQ(ExtCounters.ExtS, 0);
}

TEST_F(Disassembler, OperandTexts) {
    // Two's complement at its edges: 7Fh is the largest positive value and 80h the smallest
    // negative one. Relative jumps count in words, so FEh moves the target back by 4 bytes.
    EXPECT_EQ(SignedByte(0x7F), 127);
    EXPECT_EQ(SignedByte(0x80), -128);
    EXPECT_EQ(SignedByte(0xFE), -2);
    // The position is the condition's four-bit code, so the order matters: EA E1 in V45 carries
    // the code Eh, entry 14, which is cc_UGT.
    const char *conditions[16] = {"cc_UC", "cc_NET", "cc_Z",   "cc_NZ",  "cc_V",   "cc_NV",  "cc_N",   "cc_NN",
                                  "cc_C",  "cc_NC",  "cc_SGT", "cc_SLE", "cc_SLT", "cc_SGE", "cc_UGT", "cc_ULE"};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(ConditionText(c), conditions[c]);
    EXPECT_EQ(RegText(0xF2, false), "R2");
    // The same number names another register in byte form: half of it is the register and its
    // lowest bit chooses the half, so 2 is RL1 and 3 is RH1.
    EXPECT_EQ(RegText(0xF2, true), "RL1");
    EXPECT_EQ(RegText(0xF3, true), "RH1");
    EXPECT_EQ(RegText(0xFF, true), "RH7");
    // Below F0h the number is a word offset into the SFR area: FE00h + 2 * 88h = FF10h, the
    // address that also gives PSW as a memory operand below.
    EXPECT_EQ(RegText(0x88, false), "PSW");
    // An empty text means that no SFR has this address, here FE0Ah. It is what instructions such
    // as MOV report as an illegal operand.
    EXPECT_EQ(RegText(0x05, false), "");
    EXPECT_EQ(MemAddrText(0x4123), "DPP1:0123h");
    EXPECT_EQ(MemAddrText(0xC000), "DPP3:0000h");
    // An SFR address gives its name and not the data page form, which would be DPP3:3F10h.
    EXPECT_EQ(MemAddrText(0xFF10), "PSW");
    EXPECT_EQ(MemAddrText(0xFE0A), "");
    // Bit words up to 7Fh lie in internal RAM from FD00h: 10h is FD00h + 2 * 10h = FD20h, and 7Fh
    // below gives FDFEh, the last one.
    EXPECT_EQ(BitAddrText(0x10, 3), "FD20.3");
    // NoBit asks for the whole word, as BFLDL and BFLDH need it, and leaves out the point and the
    // bit number.
    EXPECT_EQ(BitAddrText(0x10, NoBit), "FD20");
    EXPECT_EQ(BitAddrText(0x7F, 15), "FDFE.15");
    // From 80h on the offset counts from FF00h, so 88h is FF10h, and a bit with a name of its own
    // is shown by that name alone.
    EXPECT_EQ(BitAddrText(0x88, 11), "IEN");
    EXPECT_EQ(BitAddrText(0x88, NoBit), "PSW");
    EXPECT_EQ(BitAddrText(0xFF, 15), "R15.15");
    EXPECT_EQ(BitAddrText(0x85, 0), "");
}

} // namespace
