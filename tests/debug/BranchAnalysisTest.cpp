// Where a step goes: branch targets read from listing lines (with the
// register bank and the stack of the simulated board where the text cannot
// tell), sequence lengths, and the next stop over code in the image.
#include "core/MPreferences.h"
#include "debug/MBranchAnalysis.h"
#include "debug/MDebugger.h"
#include "tests/debug/DebugFixture.h"

using namespace testing_support;
using namespace MDisassembler;

namespace {

// Starts each test with known words on the board's stack and in R5, so that returns and indirect
// jumps have targets that can be worked out by hand.
class BranchAnalysis : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        sim::SimOptions o = Board();
        // The stack holds 0456h, then 0001h; R5 holds 1234h.
        o.words[StackTop] = 0x0456;
        o.words[StackTop + 2] = 0x0001;
        // Registers are words of two bytes, so R5 lies 5 * 2 = 10 bytes into the bank.
        o.words[RegisterBank + 10] = 0x1234;
        Start(o);
    }
};

TEST_F(BranchAnalysis, TargetsAndSequenceLengthsOfListingLines) {
    struct Case {
        const char *line;
        int32_t target;
        // Counts the instruction itself plus those it binds: EXTS with #2 gives 3. It is -1 for a
        // line that starts no sequence.
        int32_t sequence;
    };
    const Case cases[] = {
        {"000100: JMPR    cc_NZ,0236h", 0x000236, -1},
        {"000100: JMPA    cc_UC,1234h", 0x001234, -1},
        {"030100: JMPA    cc_UC,1234h", 0x031234, -1},   // within the segment of the line
        {"030100: CALLA   cc_Z,0FFEh", 0x030FFE, -1},
        {"000100: JMPS    02h,0100h", 0x020100, -1},
        {"000100: CALLS   0Ah,8000h", 0x0A8000, -1},
        {"000100: CALLR   10234h", 0x010234, -1},
        {"030100: JB      R3.2,30200h", 0x030200, -1},
        {"000100: JNB     P2.4,0200h", 0x000200, -1},
        {"000100: JBC     FD00.1,00F0h", 0x0000F0, -1},
        {"000100: JNBS    PSW.3,0110h", 0x000110, -1},
        {"020100: JMPI    cc_UC,[R5]", 0x021234, -1},
        {"000100: CALLI   cc_NC,[R5]", 0x001234, -1},
        {"030100: RET     ", 0x030456, -1},
        {"030100: RETP    R4", 0x030456, -1},
        {"030100: RETS    ", 0x010456, -1},
        {"030100: RETI    ", 0x010456, -1},
        {"000100: SRST    ", 0, -1},
        {"000100: MOV     R1,R2", NoBranch, -1},
        {"000100: MOV     RET,R2", NoBranch, -1},   // a register named like a mnemonic
        {"000100: EXTS    #12h,#2", NoBranch, 3},
        {"000100: EXTSR   R3,#4", NoBranch, 5},
        {"000100: EXTP    #0012h,#1", NoBranch, 2},
        {"000100: EXTR    #3", NoBranch, 4},
        {"000100: ATOMIC  #1", NoBranch, 2},
        {"Illegal Instruction", NoBranch, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A 16-bit target keeps the segment of its line: 1234h at 030100 gives 031234. RET does
        // the same with the first stack word, 030456, while RETS and RETI take the segment from
        // the second word, 0001h, and give 010456.
        EXPECT_EQ(BranchTarget(QString::fromLatin1(c.line)), c.target);
        EXPECT_EQ(SequenceLength(QString::fromLatin1(c.line)), c.sequence);
    }
    // Reading the stack moved nothing.
    EXPECT_EQ(link_->target().word(0xFE12), StackTop);
}

TEST_F(BranchAnalysis, ABranchWhoseTargetCannotBeReadSaysSo) {
    // These three need a stack word or a register from the board, which now stays silent. The low
    // timeout keeps the failing reads short.
    link_->target().setSilent(true);
    MPreferences::Timeout = 10;
    for (const char *line : {"000100: RET     ", "000100: RETS    ", "000100: JMPI    cc_UC,[R5]"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(BranchTarget(QString::fromLatin1(line)), UnreadableTarget);
    }
}

TEST_F(BranchAnalysis, NextStopAfterTheInstructionInTheImage) {
    struct Case {
        const char *name;
        int32_t address;
        // Bytes in memory order as hex, low byte first: ea003412 jumps to 1234h.
        const char *code;
        int32_t next;
        bool inImage = true;   // else on the target only
    };
    const Case cases[] = {
        {"a 2-byte move", 0x000100, "f012", 0x000102},
        {"a 4-byte move", 0x000100, "e6f13412", 0x000104},
        {"the last word of a segment", 0x02FFFE, "f012", 0x020000},
        {"a jump keeps its segment", 0x020100, "ea003412", 0x021234},
        {"a relative jump", 0x020100, "0d10", 0x020122},
        {"a far call", 0x000100, "da0a0080", 0x0A8000},
        {"a return through the stack", 0x030100, "cb00", 0x030456},
        {"EXTS binds the next two", 0x000100, "d7101200e6f13412f012", 0x00010A},
        {"ATOMIC binds the next one", 0x000100, "d100f012", 0x000104},
        {"no instruction", 0x000100, "f8f8", -1},
        {"code the image does not hold is read", 0x000400, "e6f13412", 0x000404, false},
    };
    // Worked from the table: the relative jump 0d10 goes to 020100 + 2 + 2 * 10h = 020122. The
    // EXTS sequence takes 4 + 4 + 2 bytes, so the stop after it is 00010A. Past 02FFFE the address
    // wraps to 020000 within its segment.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so no code from the one before is left; the last case needs this
        // to have its bytes fetched from the target.
        MMemory::InitMemory();
        if (c.inImage)
            PlaceCode(c.address, c.code);
        else
            link_->target().write(quint32(c.address), QByteArray::fromHex(c.code));
        EXPECT_EQ(MDebugger::getnextposition(c.address), c.next);
    }
    // Nothing to read it from.
    MMemory::InitMemory();
    // With the image empty and the board silent, the code can come from neither, and the result is
    // -1, the same as for bytes that form no instruction.
    link_->target().setSilent(true);
    MPreferences::Timeout = 10;
    EXPECT_EQ(MDebugger::getnextposition(0x000400), -1);
}

} // namespace
