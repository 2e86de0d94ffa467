// End to end: the real program, without a display, runs a script against a
// separate tamrik-sim process serving a flash driver over a pseudo-terminal:
// program a sector, erase it, program it anew, lock another, read the status
// words. Then the test reads the simulated flash back itself, and checks
// that the password stands in no log line and no settings file.
#include "core/MMemUnits.h"
#include "core/MPreferences.h"
#include "tests/support/FlashFixture.h"
#include "tests/support/SimProcess.h"

using namespace testing_support;

namespace {

// 32 bytes 00..1F at 010000h, then 16 bytes A0..AF over their start.
const QByteArray FirstHex = ":020000040001F9\r\n"
                            ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                            ":10001000101112131415161718191A1B1C1D1E1F68\r\n"
                            ":00000001FF\r\n";
const QByteArray SecondHex = ":020000040001F9\r\n"
                             ":10000000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF78\r\n"
                             ":00000001FF\r\n";

class FlashSectorsOverPty : public PtyPortTest {};

TEST_F(FlashSectorsOverPty, AScriptErasesASectorProgramsItAndReadsTheStatus) {
    ASSERT_NO_FATAL_FAILURE(CopyFixtureKernel(ProgramDir()));
    // The flash from 010000h in four 4 KiB sectors, its driver at E000h.
    FlashUnitShape shape;
    shape.statusWords = {{"FSR", 0x0100}, {"ID", 0xBEEF}};
    WriteFile(QStringLiteral("default.ini"),
              "[COMMUNICATION]\r\nKLINE=0\r\n[MEMORY]\r\n" + MPreferences::MemUnitLines(FlashUnit(shape)).toLatin1());
    WriteFile(shape.driverPath, ":04E00000DEADBEEFE4\r\n:00000001FF\r\n");
    WriteFile(QStringLiteral("first.hex"), FirstHex);
    WriteFile(QStringLiteral("second.hex"), SecondHex);
    SimProcess sim;
    const QString pty = sim.Start(SimProcess::Bootstrap()
                                  << QStringLiteral("--flash-entry") << QStringLiteral("E000")
                                  << QStringLiteral("--flash-sectors") << QStringLiteral("010000:1000:4")
                                  << QStringLiteral("--flash-status") << QStringLiteral("0100,BEEF"));
    ASSERT_FALSE(pty.isEmpty());
    WriteFile(QStringLiteral("sectors.scm"), "_setlogfile sectors.log\r\n"
                                             "_connect NOPROMPT\r\n"
                                             "_load first.hex\r\n"
                                             "_program\r\n"
                                             "_erase IFLASH,0\r\n"
                                             "_load second.hex\r\n"
                                             "_program\r\n"
                                             "_lock IFLASH,S3cret,1\r\n"
                                             "_status IFLASH\r\n"
                                             "_quit\r\n");
    const ProgramRun run = RunTamrik(ProgramDir(), pty, {ProgramDir() + QStringLiteral("/sectors.scm")});
    const QString log = QString::fromLatin1(ReadFile(QStringLiteral("sectors.log")));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString() << log.toStdString();

    const QStringList lines = log.split(QStringLiteral("\r\n"));
    const QStringList expected{"*Program:128 bytes successfully programmed",
                               "*Erase: Sector 0 in IFLASH successfully erased",
                               "*Program:128 bytes successfully programmed",
                               ">_lock IFLASH,****,1",
                               "*Lock: IFLASH successfully locked",
                               // The first word shows the lock of sector 1.
                               "*Status: Statusword 0 in IFLASH read: FSR=0102",
                               "*Status: Statusword 1 in IFLASH read: ID=BEEF"};
    qsizetype at = 0;
    for (const QString &line : expected) {
        at = lines.indexOf(line, at);
        ASSERT_GE(at, 0) << "missing in order: " << line.toStdString() << "\n" << log.toStdString();
    }
    EXPECT_FALSE(log.mid(log.indexOf(QStringLiteral(">_load"))).contains(QStringLiteral("*ERROR"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("S3cret")));
    EXPECT_FALSE(run.stdoutText.contains("S3cret")) << "the terminal mirror";
    EXPECT_FALSE(ReadFile(QStringLiteral("default.ini")).contains("S3cret")) << "the settings written at exit";

    // The sector holds the second image alone: erased before it was programmed.
    QByteArray flash;
    for (int i = 0xA0; i < 0xB0; ++i)
        flash += char(i);
    EXPECT_EQ(TargetBytes(pty, 0x010000, 0x80), flash + QByteArray(0x70, char(0xFF)));
}

} // namespace
