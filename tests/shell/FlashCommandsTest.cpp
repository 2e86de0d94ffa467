// The flash group against the simulated board: each command reaches its
// operation with the unit, sector and password of its line, the loops over
// sections and status words, the two dumps over the selection, the
// assembly-buffer commands, and a failed operation gives the command's code.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "tests/support/FlashFixture.h"
#include "tests/support/KernelFixture.h"

#include <functional>

using namespace testing_support;
using MCommands::ExecuteShellCommand;
using MPreferences::MemUnits;

namespace {

// Each test sends command lines and then checks the three places where they can leave traces: the
// calls recorded by the simulated flash, the frames served by the simulated monitor, and the local
// memory image.
class FlashCommands : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        MShellcommands::InitShellCommands();
    }
    // The board: IFLASH with four sectors and two status words.
    sim::SimFlash &Board() {
        // The two status words have different values, so a swapped order or a word read twice
        // would show in the output.
        FlashUnitShape s;
        s.statusWords = {{"FSR0", 0x0001}, {"FSR1", 0xBEEF}};
        return AddFlash(s);
    }
    // Function codes the driver served, by code.
    static QList<sim::Registers> CallsOf(const sim::SimFlash &flash, quint16 function) {
        // Register 0 of a call holds the function code. The whole register set is kept in call
        // order, so that a test can look at other registers, such as the sector in register 6.
        QList<sim::Registers> calls;
        for (const sim::FlashCall &c : flash.calls())
            if (c.in[0] == function)
                calls << c.in;
        return calls;
    }
    // Writes the bytes and marks each one defined, as a load would leave them.
    static void Image(int32_t address, const QByteArray &bytes) {
        for (int k = 0; k < bytes.size(); ++k) {
            MMemory::PutByte(address + k, uint8_t(bytes[k]));
            MMemory::SetDefined(address + k, true);
        }
    }
    // Reads the bytes whatever their flags say, so a test that cares about defined or in sync must
    // check those separately.
    static QByteArray ImageAt(int32_t address, int length) {
        QByteArray bytes;
        for (int k = 0; k < length; ++k)
            bytes.append(char(MMemory::GetByte(address + k)));
        return bytes;
    }
    // The word reads the monitor served, by address.
    QList<quint32> WordReads() const {
        // Other frames, such as status clearing writes, are left out. Dummy reads are word reads
        // too and do appear here.
        QList<quint32> reads;
        for (const sim::Frame &f : link_->target().frames())
            if (f.command == SimLink::ProtocolFromSettings().readWord)
                reads << f.address;
        return reads;
    }
};

TEST_F(FlashCommands, ProgramAndIProgramWriteTheSelectionIntoFlash) {
    for (const char *command : {"_program", "_iprogram"}) {
        SCOPED_TRACE(command);
        Start();
        sim::SimFlash &flash = AddFlash();
        MSelections::ClearSelections();
        MSelections::AddSelection(0x010000, 0x01007F);
        // The value is the low seven bits of the address, so the 128 bytes run from 00 to 7F and
        // the last one checked proves that the whole range arrived.
        for (int32_t a = 0x010000; a <= 0x01007F; ++a)
            MMemory::PutByte(a, uint8_t(a & 0x7F));
        EXPECT_EQ(MCommands::ExecuteShellCommand(command, false), 0) << Terminal().toStdString();
        EXPECT_EQ(link_->target().byte(0x01007F), 0x7F);
        // Function 0x01 is the erase. _program must leave it out, and _iprogram must call it.
        EXPECT_EQ(flash.functions().contains(0x01), QString(command) == "_iprogram") << "only _iprogram erases";
        // Empties the unit table, so that the next turn's AddFlash does not add a second unit
        // beside this one.
        MPreferences::MemUnitCount = 0;
    }
}

TEST_F(FlashCommands, AFailedOperationReturnsTheCommandsCode) {
    MRunState::SetTargetState(MRunState::NotConnected);
    // Every command has its own failure code, here 0xD002 and 0xD001 read as signed 16-bit
    // numbers. The terminal is not cleared between the two, so both error lines are counted below.
    EXPECT_EQ(MCommands::ExecuteShellCommand("_program", false), -12286);
    EXPECT_EQ(MCommands::ExecuteShellCommand("_iprogram", false), -12287);
    EXPECT_EQ(LinesStartingWith("*ERROR: Not Connected to Target").size(), 2);
}

TEST_F(FlashCommands, AUnitNameThatIsNoMemoryUnitRejectsTheLineBeforeAnyCall) {
    sim::SimFlash &flash = Board();
    for (const char *line : {"_erase NOFLASH,1", "_status NOFLASH", "_protect NOFLASH,pw", "_unprotect NOFLASH,pw",
                             "_lock NOFLASH,pw", "_unlock NOFLASH,pw,1"}) {
        SCOPED_TRACE(line);
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(ExecuteShellCommand(line, false), -2);
        // Index 0 is the line of the check that found the bad name, index 1 the general rejection.
        // value() gives an empty string if a line is missing, so the test fails without reading
        // past the list.
        EXPECT_EQ(LinesStartingWith("*ERROR: ").value(1), "*ERROR: Illegal parameters") << "after the check's line";
    }
    EXPECT_TRUE(flash.calls().isEmpty());
}

TEST_F(FlashCommands, SectorAndProtectionCommandsPassUnitSectorAndPasswordAsTyped) {
    sim::SimFlash &flash = Board();
    // Sector 2 begins at 0x012000. Zeros are written there first, so that the FF bytes after the
    // erase can only come from the erase.
    link_->target().write(0x012000, QByteArray(4, '\0'));
    EXPECT_EQ(ExecuteShellCommand("_erase iflash,2", false), 0) << Terminal().toStdString();
    EXPECT_EQ(link_->target().read(0x012000, 4), QByteArray(4, '\xFF'));
    EXPECT_EQ(ExecuteShellCommand("_lock IFLASH,\"Pw\",1", false), 0);
    // The password field is eight bytes: the four typed characters, quotes included, padded with
    // four blanks.
    EXPECT_EQ(link_->target().read(0x00FC80, 8), QByteArray("\"Pw\"    ")) << "quotes and case kept";
    EXPECT_TRUE(flash.isLocked(1));
    EXPECT_NE(ExecuteShellCommand("_unlock IFLASH,pw,1", false), 0) << "the password's case counts";
    EXPECT_EQ(ExecuteShellCommand("_unlock IFLASH,\"Pw\",1", false), 0);
    EXPECT_EQ(ExecuteShellCommand("_protect IFLASH,Secret", false), 0);
    // A wrong password fails in the operation, so the result is the command's code and not -2, and
    // the unit stays protected until the right one is given.
    EXPECT_EQ(ExecuteShellCommand("_unprotect IFLASH,Wrong", false), -12282);
    EXPECT_TRUE(flash.isProtected());
    EXPECT_EQ(ExecuteShellCommand("_unprotect IFLASH,Secret", false), 0);
    // The echo keeps the rest of the line as typed, such as the small letters of iflash, and puts
    // four stars for a password of any length. The two _unprotect lines therefore look the same
    // although their passwords differ.
    EXPECT_EQ(LinesStartingWith(">"),
              (QStringList{">_erase iflash,2", ">_lock IFLASH,****,1", ">_unlock IFLASH,****,1",
                           ">_unlock IFLASH,****,1", ">_protect IFLASH,****", ">_unprotect IFLASH,****",
                           ">_unprotect IFLASH,****"}));
    EXPECT_FALSE(Terminal().contains("Secret")) << "no line shows a password";
}

TEST_F(FlashCommands, LockAndUnlockWithoutASectorWorkOnEverySectionAndKeepTheLastResult) {
    sim::SimFlash &flash = Board();
    // The second argument picks which of the coming calls fails. The second call is for section 1,
    // since sections count from 0.
    flash.failNext(0x10, 2);   // section 1
    EXPECT_EQ(ExecuteShellCommand("_lock IFLASH,pw", false), 0) << "the last call decides";
    QList<quint16> sectors;
    for (const sim::Registers &r : CallsOf(flash, 0x10))
        sectors << r[6];
    // Section 1 failed, yet 2 and 3 were still called: a failure is reported but does not end the
    // loop.
    EXPECT_EQ(sectors, (QList<quint16>{0, 1, 2, 3}));
    EXPECT_EQ(LinesStartingWith("*ERROR: "), QStringList{"*ERROR: Lock not successful"});
    EXPECT_EQ(LinesStartingWith("*Lock: IFLASH successfully").size(), 3);
    // Now the fourth and last call fails, so its result is what the command returns, although
    // three sections were unlocked.
    flash.failNext(0x11, 4);   // section 3, the last
    EXPECT_EQ(ExecuteShellCommand("_unlock IFLASH,pw", false), -12280);
    EXPECT_EQ(CallsOf(flash, 0x11).size(), 4);
}

TEST_F(FlashCommands, StatusReadsEveryStatusWordOfTheUnitInOrder) {
    sim::SimFlash &flash = Board();
    EXPECT_EQ(ExecuteShellCommand("_status IFLASH", false), 0);
    EXPECT_EQ(LinesStartingWith("*Status: Statusword"), (QStringList{"*Status: Statusword 0 in IFLASH read: FSR0=0001",
                                                           "*Status: Statusword 1 in IFLASH read: FSR1=BEEF"}));
    // The second call reads status word 1, the last one, so its failure becomes the result. With
    // the first call failing instead, the good read that follows replaces the error.
    flash.failNext(0x06, 2);
    EXPECT_EQ(ExecuteShellCommand("_status IFLASH", false), -12284) << "the last word failed";
    flash.failNext(0x06, 1);
    EXPECT_EQ(ExecuteShellCommand("_status IFLASH", false), 0) << "only the last word decides";
    // With no status words the loop makes no call and the command still returns 0.
    MemUnits[0].StatusCount = 0;
    flash.clearCalls();
    EXPECT_EQ(ExecuteShellCommand("_status IFLASH", false), 0);
    EXPECT_TRUE(flash.calls().isEmpty());
}

// The parameters are the address to read, a switch for a dummy read of the selected word, a switch
// for clearing the status, and the step, which is 2 if left out. The table pairs each line with
// the exact order of reads it must cause.
TEST_F(FlashCommands, DumpMemEccStoresTheWordReadAtOneAddressIntoEverySelectedWord) {
    const struct {
        const char *name;
        QString line;
        int32_t end;                 // the selection 000100 .. end
        QList<quint32> reads;        // word reads, in order
        int clears;                  // status clearing writes
        int32_t written;             // image bytes 000100 .. written hold the dump
        int32_t step;
    } cases[] = {
        {"one word read per selected word", "_dumpmemecc 3F0010", 0x000103, {0x3F0010, 0x3F0010}, 0, 0x000103, 2},
        {"a word at the selection's last byte writes the byte after it", "_dumpmemecc 3F0010", 0x000104,
         {0x3F0010, 0x3F0010, 0x3F0010}, 0, 0x000105, 2},
        {"dummy read of the selected word and status clearing", "_dumpmemecc 3F0010,1,1,2", 0x000103,
         {0x000100, 0x3F0010, 0x000102, 0x3F0010}, 2, 0x000103, 2},
        {"2 is no switch", "_dumpmemecc 3F0010,2,2", 0x000101, {0x3F0010}, 0, 0x000101, 2},
        {"a step of 4", "_dumpmemecc 3F0010,0,0,4", 0x000107, {0x3F0010, 0x3F0010}, 0, 0x000105, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start for each case keeps the frames of the case before out of the read list and
        // the count of clearing writes.
        Start();
        // The low byte comes first in memory, so the word is 0xABCD: even image addresses must get
        // CD and odd ones AB.
        link_->target().write(0x3F0010, QByteArray::fromHex("CDAB"));
        // Leaves no byte defined from the case before, or the check behind the last written byte
        // would fail.
        MMemory::InitMemory();
        MSelections::ClearSelections();
        MSelections::AddSelection(0x000100, c.end);
        EXPECT_EQ(ExecuteShellCommand(c.line, false), 0) << Terminal().toStdString();
        EXPECT_EQ(WordReads(), c.reads);
        int clears = 0;
        // Status clearing is recognised as a word write to 0xC000AA. With the switch on it happens
        // once for each selected word, so two words give 2.
        for (const sim::Frame &f : link_->target().frames())
            clears += f.command == SimLink::ProtocolFromSettings().writeWord && f.address == 0xC000AA ? 1 : 0;
        EXPECT_EQ(clears, c.clears);
        if (c.clears > 0) {
            EXPECT_EQ(link_->target().word(0xC000AA), 0x00F5);
        }
        for (int32_t a = 0x000100; a <= c.written; ++a) {
            // With a step of 4, offsets 0, 1, 4 and 5 are checked, while 2 and 3 give a remainder
            // of 2 or more and are passed over.
            if ((a - 0x100) % c.step >= 2)
                continue;   // between the words the step passes over
            EXPECT_EQ(MMemory::GetByte(a), (a & 1) ? 0xAB : 0xCD) << std::hex << a;
            // The bytes are defined but not in sync, since they hold what the target has at 3F0010
            // and not what it has at this address.
            EXPECT_TRUE(MMemory::IsDefined(a) && !MMemory::IsInSync(a)) << std::hex << a;
        }
        EXPECT_FALSE(MMemory::IsDefined(c.written + 1));
    }
}

TEST_F(FlashCommands, DumpMemEccRefusesAStepBelowOneAndStoresNothingAfterAFailedRead) {
    MSelections::AddSelection(0x000100, 0x000107);
    MVariables::ScriptVariables[1] = 0;
    // The step is refused both as a typed 0 and as a variable holding 0, and before any frame is
    // sent.
    for (const char *line : {"_dumpmemecc 3F0010,0,0,0", "_dumpmemecc 3F0010,0,0,%1"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ExecuteShellCommand(line, false), -2);
    }
    EXPECT_TRUE(link_->target().frames().isEmpty());
    // The target falls silent after the first word's exchange.
    sim::SimOptions options = Running();
    options.silentAfter = 4;
    Start(options);
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(ExecuteShellCommand("_dumpmemecc 3F0010", false), -12279);
    // The second read is recorded but gets no answer, and the command stops there: four words are
    // selected, yet only two were asked for.
    EXPECT_EQ(WordReads().size(), 2);
    EXPECT_EQ(LinesStartingWith("*ERROR: Dump").value(0), "*ERROR: Dump not successful at address 3F0010, nothing stored");
    // This includes the first word, whose read succeeded. Nothing of a dump that fails part way
    // may reach the image.
    for (int32_t a = 0x000100; a <= 0x000107; ++a)
        EXPECT_FALSE(MMemory::IsDefined(a)) << std::hex << a;
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(ExecuteShellCommand("_dumpmemecc 3F0010", false), -12279);
    // This kernel has no feature for reading. The state must be set back to Connected, or the
    // command would fail for the missing connection and never reach the kernel check.
    OneKernel({"CALL", "WRITEBLOCK"});
    MRunState::SetTargetState(MRunState::Connected);
    EXPECT_EQ(ExecuteShellCommand("_dumpmemecc 3F0010", false), -12279);
    EXPECT_EQ(LinesStartingWith("*ERROR: Kernel feature not supported ").size(), 1);
}

// Each word is XORed with the first value, ANDed with the second and ORed with the third, then
// rotated right by the fourth. For 0x1234, FFFF and 00FF: the XOR gives EDCB, the AND 00CB, stored
// as CB 00. Rotating by 4 makes that B00C, stored as 0C B0. The fifth value is the step.
TEST_F(FlashCommands, DumpModifyRewritesEverySelectedWordInTheImageOnly) {
    const struct {
        QString line;
        QByteArray after;
    } cases[] = {
        {"_dumpmodify FFFF,00FF,0", QByteArray::fromHex("CB00CB00")},
        {"_dumpmodify FFFF,00FF,0,4", QByteArray::fromHex("0CB00CB0")},
        {"_dumpmodify 0,FFFF,0,0,4", QByteArray::fromHex("34123412")},   // the second word is not walked
        {"_dumpmodify 0,FFFF,8000", QByteArray::fromHex("34923492")},
        {"_dumpmodify %2,FFFF,0", QByteArray::fromHex("35123512")},
    };
    // The command works on the image alone, so it must succeed without a connection, and no frame
    // may be sent by the end of the test.
    MRunState::SetTargetState(MRunState::NotConnected);
    MVariables::ScriptVariables[2] = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The command changes the image in place, so each case needs the starting words again.
        Image(0x000200, QByteArray::fromHex("34123412"));
        MMemory::SetInSync(0x000200, true);
        MSelections::ClearSelections();
        MSelections::AddSelection(0x000200, 0x000203);
        EXPECT_EQ(ExecuteShellCommand(c.line, false), 0);
        EXPECT_EQ(ImageAt(0x000200, 4), c.after);
        // The in-sync flag stays set although the byte may have changed. The command rewrites data
        // and leaves the flags as they were.
        EXPECT_TRUE(MMemory::IsInSync(0x000200)) << "flags stay";
    }
    MVariables::ScriptVariables[2] = 0x10000;
    EXPECT_EQ(ExecuteShellCommand("_dumpmodify %2,FFFF,0", false), -2) << "a mask beyond a word";
    EXPECT_EQ(ExecuteShellCommand("_dumpmodify 0,FFFF,0,0,0", false), -2) << "a step of 0";
    EXPECT_TRUE(link_->target().frames().isEmpty());
}

// Without a count a whole page of 128 bytes is filled. A word goes in low byte first, so 1234 with
// a count of 6 gives 34 12 three times, and variable 5 as a word gives 41 00.
TEST_F(FlashCommands, AssemblyBufferCommandsChooseTheirModeAndCount) {
    const struct {
        QString line;
        QByteArray page;   // empty: random, checked apart
    } cases[] = {
        {"_loadasb_byte 5A", QByteArray(128, 0x5A)},
        {"_loadasb_byte %5,10", QByteArray(16, 0x41)},   // the count is hexadecimal
        {"_loadasb_word 1234,6", QByteArray::fromHex("341234123412")},
        {"_loadasb_word %5,4", QByteArray::fromHex("41004100")},
        {"_downloadtoasb", QByteArray::fromHex("11223344")},
    };
    sim::SimFlash &flash = Board();
    MVariables::ScriptVariables[5] = 0x41;
    // Five bytes are selected but only whole words are transferred, so _downloadtoasb must leave
    // out the last byte, 55.
    MSelections::AddSelection(0x020000, 0x020004);
    Image(0x020000, QByteArray::fromHex("1122334455"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(ExecuteShellCommand(c.line, false), 0) << Terminal().toStdString();
        EXPECT_EQ(flash.assemblyPage(), c.page);
    }
    EXPECT_EQ(ExecuteShellCommand("_loadasb_byte rnd8", false), 0);
    const QByteArray pairs = flash.assemblyPage();
    // ASSERT and not EXPECT, because the loop below indexes up to 127.
    ASSERT_EQ(pairs.size(), 128);
    // rnd8 puts one random byte into both halves of each word, so the bytes match in pairs.
    for (int k = 0; k < 128; k += 2)
        EXPECT_EQ(pairs[k], pairs[k + 1]) << k;
    EXPECT_EQ(ExecuteShellCommand("_loadasb_word RND16,20", false), 0);
    EXPECT_EQ(flash.assemblyPage().size(), 32);
    // RND16 must not come out as one repeated byte. Count 20 is hexadecimal and gives the 32 bytes
    // checked above.
    EXPECT_NE(flash.assemblyPage(), QByteArray(32, pairs[0]));
}

TEST_F(FlashCommands, AssemblyBufferCommandsRefuseDataTheyCannotUse) {
    sim::SimFlash &flash = Board();
    MVariables::ScriptVariables[5] = 0x100;
    // The four lines are no hexadecimal number, more than a byte typed, more than a byte from a
    // variable, and more than a word. Each must be refused before the driver is called.
    for (const char *line : {"_loadasb_byte ZZ", "_loadasb_byte 123", "_loadasb_byte %5", "_loadasb_word 12345"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ExecuteShellCommand(line, false), -2);
    }
    EXPECT_TRUE(flash.calls().isEmpty());
    TerminalLog::instance().ClearTerminal();
    // The line itself is valid, so the empty selection is found by the operation and gives the
    // command's own code and not -2.
    EXPECT_EQ(ExecuteShellCommand("_downloadtoasb", false), -12277) << "nothing selected";
    EXPECT_EQ(LinesStartingWith("*ERROR: "), QStringList{"*ERROR: Please select at least 2 bytes "});
    // A count of 1 passes the parameter check too and fails only in the operation.
    EXPECT_EQ(ExecuteShellCommand("_loadasb_byte 5A,1", false), -12276);
}

} // namespace
