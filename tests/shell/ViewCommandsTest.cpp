// The view and report commands from a script: a program image loaded from
// its file and listed in every mode, checksums and the list of ranges; the
// parameter rules of the checksum widths and the byte swap.
#include "core/MInstructionTable.h"
#include "core/MSfrDefs.h"
#include "core/MSelections.h"
#include "core/MSfr.h"
#include "shell/MExecutor.h"
#include "shell/MScript.h"
#include "shell/MShellcommands.h"
#include "tests/support/SimProcess.h"

namespace {

// A fixture that turns shell commands into comparable terminal text. SetUp copies the defaults,
// registers the commands and reads the instruction and SFR tables before a test runs anything. The
// tests then write Intel HEX images and scripts, or pass single commands to MCommands, and compare
// return codes and terminal lines. OutputOf finds a command's lines by its echo, so it works after
// a script and after a direct call alike.
class ViewCommands : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // A fatal assertion inside a helper leaves just that helper. The wrapper makes SetUp stop
        // too, so the reads below don't run without the copied files.
        ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
        MShellcommands::InitShellCommands();
        MPreferences::ReadInstructionTable();
        MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\KARDUEX.SFR"));
        // Tests below search the whole terminal, so setup has to leave it empty.
        ASSERT_EQ(Terminal(), "");
    }
    // The terminal lines after the last echo of the command, up to the next
    // command or the script's closing line.
    QStringList OutputOf(const QString &command) const {
        const QStringList lines = Terminal().split(QStringLiteral("\r\n"));
        QStringList out;
        // lastIndexOf compares whole lines, so "_viewascii" does not match the echo of "_viewascii
        // 1". A missing echo gives -1 + 1 = 0, which fails i > 0 and returns an empty list. An
        // empty line also ends the output, so anything printed after one is not returned.
        for (qsizetype i = lines.lastIndexOf(QLatin1Char('>') + command) + 1;
             i > 0 && i < lines.size() && !lines[i].isEmpty() &&
                                !lines[i].startsWith(QStringLiteral("*Script")) && !lines[i].startsWith(QLatin1Char('>')); ++i)
            out << lines[i];
        return out;
    }
};

TEST_F(ViewCommands, ViewAssemblerListsTheLoadedProgramUpToIllegalCode) {
    // At 10000h: MOV R0,#1234h; JMPR cc_UC back to it; NOP; an undefined
    // opcode; a RET that is not listed any more. At 10100h: BSET Z; CALLS.
    WriteFile(QStringLiteral("prog.hex"), ":020000040001F9\r\n"
                                          ":0C000000E6F034120DFDCC00F800CB003F\r\n"
                                          ":060100003F88DA01000057\r\n"
                                          ":00000001FF\r\n");
    WriteFile(QStringLiteral("t.scm"), "_load prog.hex\r\n_viewassembler\r\n");
    ASSERT_EQ(MScript::ExecuteScript(QStringLiteral("t.scm"), 0), MScript::ScriptCompleted) << Terminal().toStdString();
    const QString stars = QStringLiteral("***************************************");
    // The jump at 010004h has displacement FDh, that is -3 words counted from the next
    // instruction: 010006h - 6 = 010000h. F800 ends just the first range: the bytes CB 00 at
    // 01000Ah are skipped, and listing resumes at 010100h. A line of stars closes both ranges.
    EXPECT_EQ(OutputOf(QStringLiteral("_viewassembler")), (QStringList{
                                                              "010000: E6F03412    MOV     R0,#1234h",
                                                              "010004: 0DFD        JMPR    cc_UC,10000h",
                                                              "010006: CC00        NOP     ",
                                                              "010008: F800        Illegal Instruction",
                                                              stars,
                                                              "010100: 3F88        BSET    Z",
                                                              "010102: DA010000    CALLS   01h,0000h",
                                                              stars,
                                                          }))
        << Terminal().toStdString();
}

TEST_F(ViewCommands, EveryReportRunsFromAScript) {
    // "Tamrik" and 0D 0A at 0.
    WriteFile(QStringLiteral("text.hex"), ":080000005461" "6D72696B0D0A" "79\r\n:00000001FF\r\n");
    // The load test above lists straight after _load, so the selections are cleared here before 2
    // to 5 is added. The reports then cover the four bytes 6D 72 69 6B, without the 0D 0A behind
    // them.
    WriteFile(QStringLiteral("r.scm"), "_load text.hex\r\n_clearselections\r\n_addselection 2,5\r\n"
                                       "_showselections\r\n_viewbyte\r\n_viewword\r\n_viewlong\r\n"
                                       "_viewascii\r\n_viewascii 1\r\n_xorchecksum 8\r\n_xorchecksum 16\r\n"
                                       "_addcchecksum 8\r\n_addcchecksum 16,ON\r\n");
    ASSERT_EQ(MScript::ExecuteScript(QStringLiteral("r.scm"), 0), MScript::ScriptCompleted) << Terminal().toStdString();
    const QString stars = QStringLiteral("***************************************");
    // The two trailing spaces are part of the printed line and the comparison is exact.
    const QString checksum = QStringLiteral("*Checksum: %1  ");
    // The command has to repeat the script line with its parameters, because it is looked up as a
    // complete echo.
    struct Case {
        const char *command;
        QStringList lines;
    };
    // Words and longs are little-endian, so 6D 72 reads as 726D. "_viewascii 1" swaps the bytes
    // within each word: "mrik" becomes "rmki". The 8-bit sum with carry runs 6D + 72 = DF, + 69 =
    // 148, then 48 + 6B + 1 = B4. The 16-bit one, 726D + 6B69 = DDD6, leaves no carry, so ON
    // changes nothing here.
    const Case cases[] = {
        {"_showselections", {"Selection 0: 000002 to 000005"}},
        {"_viewbyte", {"000002: 6D", "000003: 72", "000004: 69", "000005: 6B", stars}},
        {"_viewword", {"000002: 726D", "000004: 6B69", stars}},
        {"_viewlong", {"000002: 6B69726D", stars}},
        {"_viewascii", {"000002: mrik", stars}},
        {"_viewascii 1", {"000002: rmki", stars}},
        {"_xorchecksum 8", {checksum.arg("1D")}},
        // The words at 2 and 4.
        {"_xorchecksum 16", {checksum.arg("1904")}},
        {"_addcchecksum 8", {checksum.arg("B4")}},
        {"_addcchecksum 16,ON", {checksum.arg("DDD6")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutputOf(QLatin1String(c.command)), c.lines) << c.command;
}

TEST_F(ViewCommands, ViewSfrsListsTheNamedOrTheCurrentSetAndRefusesOthers) {
    MSfr::SetSfrSetTitle(3, QStringLiteral("T3"));
    // The command below names no set, so the title printed has to come from this static value.
    MSfr::CurrentSfrSet = 3;
    EXPECT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_viewsfrs"), false), 0);
    EXPECT_EQ(OutputOf(QStringLiteral("_viewsfrs")), QStringList{"Selected Set: 'T3'"});
    for (const char *line : {"_viewsfrs 8", "_viewsfrs -1"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(MCommands::ExecuteShellCommand(QLatin1String(line), false), -2);
        // The terminal keeps growing across the loop, so the check looks at its end.
        EXPECT_TRUE(Terminal().endsWith(QStringLiteral("usage: _viewsfrs [<SFR set>]\r\n"))) << Terminal().toStdString();
    }
}

TEST_F(ViewCommands, ChecksumWidthsOtherThan8And16AreRefused) {
    // With two bytes selected, a missing checksum line can't be put down to having nothing to sum.
    MSelections::AddSelection(0x1000, 0x1001);
    for (const char *line : {"_xorchecksum 12", "_addcchecksum 0,1", "_addcchecksum 32"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(MCommands::ExecuteShellCommand(QLatin1String(line), false), -2);
        // "_addcchecksum 0,1" has a valid carry switch, so its width alone has to cause the
        // refusal.
        EXPECT_FALSE(Terminal().contains(QStringLiteral("*Checksum")));
        EXPECT_TRUE(Terminal().endsWith(QStringLiteral("usage: _xorchecksum 8|16\r\n")) ||
                    Terminal().endsWith(QStringLiteral("usage: _addcchecksum 8|16[,<lastcarry>]\r\n")))
            << Terminal().toStdString();
    }
}

TEST_F(ViewCommands, TheLastCarrySwitchReadsOnAndOneAlike) {
    // FF + 01: 00 and a carry.
    WriteFile(QStringLiteral("c.hex"), ":02100000FF01EE\r\n:00000001FF\r\n");
    ASSERT_EQ(MCommands::ExecuteShellCommand(QStringLiteral("_load c.hex"), false), 0);
    // The sum is 100h: without the switch the carry out of the last addition is dropped and 00
    // remains, with it the carry is added back and gives 01. Leaving the parameter out acts like 0
    // or off.
    const struct {
        const char *line;
        const char *sum;
    } cases[] = {{"_addcchecksum 8", "00"}, {"_addcchecksum 8,0", "00"}, {"_addcchecksum 8,off", "00"},
                 {"_addcchecksum 8,1", "01"}, {"_addcchecksum 8,on", "01"}};
    for (const auto &c : cases) {
        EXPECT_EQ(MCommands::ExecuteShellCommand(QLatin1String(c.line), false), 0);
        EXPECT_EQ(OutputOf(QLatin1String(c.line)), QStringList{QStringLiteral("*Checksum: %1  ").arg(c.sum)}) << c.line;
    }
}

} // namespace
