// The view commands from a script: a program image loaded from its file and
// listed as instructions.
#include "core/MInstructionTable.h"
#include "core/MSfrDefs.h"
#include "shell/MScript.h"
#include "shell/MShellcommands.h"
#include "tests/support/SimProcess.h"

namespace {

class ViewCommands : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::CopyDefaults(ProgramDir()));
        MShellcommands::InitShellCommands();
        MPreferences::ReadInstructionTable();
        MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\KARDUEX.SFR"));
        ASSERT_EQ(Terminal(), "");
    }
    // The terminal lines after the last echo of the command, up to the
    // script's closing line.
    QStringList OutputOf(const QString &command) const {
        const QStringList lines = Terminal().split(QStringLiteral("\r\n"));
        QStringList out;
        for (qsizetype i = lines.lastIndexOf(QLatin1Char('>') + command) + 1;
             i > 0 && i < lines.size() && !lines[i].startsWith(QStringLiteral("*Script")); ++i)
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

} // namespace
