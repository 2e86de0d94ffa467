// End to end: the real program, headless, runs a command-line script of
// reports over a loaded image and writes them to its log; the test reads
// the log back.
#include "tests/support/SimProcess.h"

using namespace testing_support;

namespace {

class ReportsRun : public TamrikTest {};

TEST_F(ReportsRun, EveryReportReachesTheLog) {
    ASSERT_NO_FATAL_FAILURE(CopyDefaults(ProgramDir()));
    // At 10000h: MOV R0,#1234h and NOP; at 10010h: "Hi!", 00 and a line end,
    // which also read as code.
    WriteFile("prog.hex", ":020000040001F9\r\n"
                          ":06000000E6F03412CC0012\r\n"
                          ":0500100048692100" "0A" "0F\r\n"
                          ":00000001FF\r\n");
    // _clearselections makes the two added ranges numbers 0 and 1. The checksums run over both
    // ranges together: the XOR of all eleven bytes is F6. The words F0E6, 1234, 00CC, 6948, 0021
    // and the odd last byte as 000A add up to 16D59h; its low 16 bits plus one give 6D5A.
    WriteFile("reports.scm", "_setlogfile reports.log\r\n"
                             "_load prog.hex\r\n"
                             "_clearselections\r\n"
                             "_addselection 10000,10005\r\n"
                             "_addselection 10010,10014\r\n"
                             "_showselections\r\n"
                             "_xorchecksum 8\r\n"
                             "_addcchecksum 16,1\r\n"
                             "_viewbyte\r\n"
                             "_viewword\r\n"
                             "_viewlong\r\n"
                             "_viewassembler\r\n"
                             "_viewascii\r\n"
                             "_viewascii 1\r\n"
                             "_quit\r\n");
    const ProgramRun run = RunTamrik(ProgramDir(), QString(), {ProgramDir() + "/reports.scm"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();

    QStringList log = QString::fromLatin1(ReadFile("reports.log")).split("\r\n");
    // Only the reports are compared, so the lines before _showselections and from _quit on are cut
    // away.
    const qsizetype from = log.indexOf(">_showselections");
    ASSERT_GE(from, 0) << log.join('\n').toStdString();
    log = log.mid(from, log.indexOf(">_quit") - from);
    const QString stars(39, QLatin1Char('*'));
    // Words and longs are little-endian: E6 F0 reads as F0E6. A unit that runs past its selection
    // shows dots, as the word at 010014 does with one byte left. A row of stars closes each
    // selection in the views. _viewascii 1 swaps each byte pair, so "Hi" becomes "iH", and the
    // unpaired last byte gives two dots. The literal is split before the 4 because \xF04 would be
    // read as one escape.
    const QStringList expected = {
        ">_showselections", "Selection 0: 010000 to 010005", "Selection 1: 010010 to 010014",
        ">_xorchecksum 8", "*Checksum: F6  ",
        ">_addcchecksum 16,1", "*Checksum: 6D5A  ",
        ">_viewbyte", "010000: E6", "010001: F0", "010002: 34", "010003: 12", "010004: CC", "010005: 00", stars,
        "010010: 48", "010011: 69", "010012: 21", "010013: 00", "010014: 0A", stars,
        ">_viewword", "010000: F0E6", "010002: 1234", "010004: 00CC", stars,
        "010010: 6948", "010012: 0021", "010014: ....", stars,
        ">_viewlong", "010000: 1234F0E6", "010004: ........", stars, "010010: 00216948", "010014: ........", stars,
        ">_viewassembler", "010000: E6F03412    MOV     R0,#1234h", "010004: CC00        NOP     ", stars,
        "010010: 4869        CMP     R6,[R1]", "010012: 2100        SUBB    RL0,RL0", "010014: ....", stars,
        ">_viewascii", QString::fromLatin1("010000: \xE6\xF0" "4.\xCC."), stars, "010010: Hi!..", stars,
        ">_viewascii 1", QString::fromLatin1("010000: \xF0\xE6.4.\xCC"), stars, "010010: iH.!..", stars,
    };
    EXPECT_EQ(log, expected) << log.join('\n').toStdString();
}

} // namespace
