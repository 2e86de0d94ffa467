// End to end: the real program, without a display, runs a script named on
// its command line against a separate tamrik-sim process: connect, load an
// Intel HEX file, download, clear, upload, compare, quit. The test then reads
// the simulated board's memory back itself.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "tests/support/FlashFixture.h"
#include "tests/support/SimProcess.h"

using namespace testing_support;

namespace {

// 32 bytes 00..1F at 010000h and 16 bytes of text at 020100h.
const QByteArray ProgramHex = ":020000040001F9\r\n"
                              ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                              ":10001000101112131415161718191A1B1C1D1E1F68\r\n"
                              ":020000040002F8\r\n"
                              ":1001000054616D72696B207363726970742121216F\r\n"
                              ":00000001FF\r\n";
const QByteArray ProgramText = "Tamrik script!!!";

class ScriptRun : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        // The kernel catalogue and the loader and monitor files that the
        // simulated bootstrap loader accepts.
        ASSERT_NO_FATAL_FAILURE(CopyFixtureKernel(ProgramDir()));
        WriteFile(QStringLiteral("prog.hex"), ProgramHex);
    }
    void StartSim(bool kline) {
        // The whole launch: the board starts in its bootstrap loader.
        QStringList arguments = SimProcess::Bootstrap();
        if (kline)
            arguments << QStringLiteral("--kline");
        ptyPath_ = sim_.Start(arguments);
    }
    // Runs build/tamrik headless on the script; its exit status.
    int RunProgram(const QString &script) {
        const ProgramRun run = RunTamrik(ProgramDir(), ptyPath_, {ProgramDir() + QLatin1Char('/') + script});
        stderr_ = run.stderrText;
        return run.exitCode;
    }
    // The log lines, without their CR LF.
    QStringList Log(const QString &name) const {
        QStringList lines = QString::fromLatin1(ReadFile(name)).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // What the simulated board holds, read over the same pseudo-terminal by
    // this test's own link once the program has gone.
    QByteArray TargetBytes(int32_t address, int32_t length, bool kline) {
        MPreferences::KLine = kline ? 1 : 0;
        return PtyPortTest::TargetBytes(ptyPath_, address, length);
    }

    SimProcess sim_;
    QString ptyPath_;
    QByteArray stderr_;
};

TEST_F(ScriptRun, ConnectLoadDownloadUploadCompareQuit) {
    WriteFile(QStringLiteral("main.scm"), "; the main road, driven by a script\r\n"
                                          "_setlogfile run.log\r\n"
                                          "_connect NOPROMPT\r\n"
                                          "_load prog.hex\r\n"
                                          "_download\r\n"
                                          "_clearmemory\r\n"
                                          "_upload\r\n"
                                          "_compare\r\n"
                                          "_quit\r\n"
                                          "_assign %1=1 ; never runs\r\n");
    for (bool kline : {false, true}) {
        SCOPED_TRACE(kline ? "K-line" : "RS232");
        WriteFile(QStringLiteral("default.ini"), kline ? "[COMMUNICATION]\r\nKLINE=1\r\n" : "[COMMUNICATION]\r\nKLINE=0\r\n");
        ASSERT_NO_FATAL_FAILURE(StartSim(kline));
        ASSERT_FALSE(ptyPath_.isEmpty());
        ASSERT_EQ(RunProgram(QStringLiteral("main.scm")), 0) << stderr_.toStdString() << ReadFile("run.log").toStdString();

        const QStringList log = Log(QStringLiteral("run.log"));
        QStringList commands;
        for (const QString &line : log)
            if (line.startsWith(QLatin1Char('>')))
                commands << line;
        EXPECT_EQ(commands, (QStringList{">_connect NOPROMPT", ">_load prog.hex", ">_download", ">_clearmemory",
                                         ">_upload", ">_compare", ">_quit"}))
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("*Tamrik successfully launched")));
        EXPECT_TRUE(log.contains(QStringLiteral("*Download:  48 bytes ")));
        EXPECT_TRUE(log.contains(QStringLiteral("*Upload:  48 bytes ")));
        EXPECT_TRUE(log.contains(QStringLiteral("*Comparison:  48 Bytes OK -  0 Bytes different")));
        const QStringList afterConnect = log.mid(int(log.indexOf(QStringLiteral(">_load prog.hex"))));
        EXPECT_FALSE(afterConnect.join('\n').contains(QStringLiteral("*ERROR"))) << log.join('\n').toStdString();

        QByteArray first;
        for (int i = 0; i < 32; ++i)
            first += char(i);
        EXPECT_EQ(TargetBytes(0x10000, 32, kline), first);
        EXPECT_EQ(TargetBytes(0x20100, 16, kline), ProgramText);
        sim_.Stop();
    }
}

TEST_F(ScriptRun, AScriptThatAbortsMakesTheExitStatusNonZero) {
    // Not connected: the download is refused and the script stops there.
    ASSERT_NO_FATAL_FAILURE(StartSim(false));
    ASSERT_FALSE(ptyPath_.isEmpty());
    WriteFile(QStringLiteral("fail.scm"), "_setlogfile fail.log\r\n_download\r\n_assign %1=1\r\n");
    EXPECT_EQ(RunProgram(QStringLiteral("fail.scm")), 1);
    EXPECT_EQ(Log(QStringLiteral("fail.log")),
              (QStringList{">_download", "*ERROR: Not Connected to Target", "*ERROR: Script aborted"}));
}

TEST_F(ScriptRun, ProgramWritesTheLoadedImageIntoTheSimulatedFlash) {
    // The flash from 010000h in four 4 KiB sectors, its driver at E000h.
    FlashUnitShape shape;
    WriteFile(QStringLiteral("default.ini"),
              "[COMMUNICATION]\r\nKLINE=0\r\n[MEMORY]\r\n" + MPreferences::MemUnitLines(FlashUnit(shape)).toLatin1());
    WriteFile(shape.driverPath, ":04E00000DEADBEEFE4\r\n:00000001FF\r\n");
    ptyPath_ = sim_.Start(SimProcess::Bootstrap() << QStringLiteral("--flash-entry") << QStringLiteral("E000")
                                                  << QStringLiteral("--flash-sectors") << QStringLiteral("010000:1000:4"));
    ASSERT_FALSE(ptyPath_.isEmpty());
    WriteFile(QStringLiteral("flash.scm"), "_setlogfile flash.log\r\n"
                                           "_connect NOPROMPT\r\n"
                                           "_load prog.hex\r\n"
                                           "_program\r\n"
                                           "_quit\r\n");
    ASSERT_EQ(RunProgram(QStringLiteral("flash.scm")), 0) << stderr_.toStdString() << ReadFile("flash.log").toStdString();

    const QStringList log = Log(QStringLiteral("flash.log"));
    EXPECT_EQ(log.filter(QStringLiteral("*Program: loading driver ")).size(), 2) << log.join('\n').toStdString();
    // The burst at 010000h; the text at 020100h lies in no memory unit.
    EXPECT_TRUE(log.contains(QStringLiteral("*Program:128 bytes successfully programmed"))) << log.join('\n').toStdString();
    QByteArray image;
    for (int i = 0; i < 32; ++i)
        image += char(i);
    EXPECT_EQ(TargetBytes(0x10000, 0x80, false), image + QByteArray(0x60, char(0xFF)));
}

} // namespace
