// End to end: the real program, headless, connects to a tamrik-sim process
// over its pseudo-terminal from a command-line script and disconnects again.
#include "tests/support/SimProcess.h"

#include <QFile>

using namespace testing_support;

namespace {

class ProgramConnect : public TamrikTest {
protected:
    // The program folder: the shipped defaults and the fixture kernel.
    void PrepareProgramFolder(const QByteArray &defaultIni) {
        // A failed assertion in here leaves only this helper, so callers wrap their call in
        // ASSERT_NO_FATAL_FAILURE as well. An empty defaultIni writes nothing, and the settings
        // stay as CopyDefaults left them.
        ASSERT_NO_FATAL_FAILURE(CopyDefaults(ProgramDir()));
        ASSERT_NO_FATAL_FAILURE(CopyFixtureKernel(ProgramDir()));
        if (!defaultIni.isEmpty())
            WriteFile("default.ini", defaultIni);
    }
    int RunProgram(const QString &pty, const QString &script) {
        // The whole result stays in run_, because the tests read both output streams after they
        // have checked the exit status.
        run_ = RunTamrik(ProgramDir(), pty, {script});
        return run_.exitCode;
    }

    SimProcess sim_;
    ProgramRun run_;
};

} // namespace

TEST_F(ProgramConnect, TakesOverARunningMonitorFromAScript) {
    ASSERT_NO_FATAL_FAILURE(PrepareProgramFolder({}));
    // This board already runs the monitor, so connecting finds it by autobauding instead of going
    // through the bootstrap loader.
    const QString pty = sim_.Start({"--running"});
    ASSERT_FALSE(pty.isEmpty());
    WriteFile("connect.scm", "_logfile ON\r\n_connect NOPROMPT\r\n_disconnect\r\n_quit\r\n");
    EXPECT_EQ(RunProgram(pty, ProgramDir() + "/connect.scm"), 0) << run_.stderrText.toStdString();
    const QString log = QString::fromLatin1(ReadFile("LOG.TXT"));
    EXPECT_TRUE(log.contains("*Autobauding Tamrik detected\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("*Tamrik successfully launched\r\n"));
    EXPECT_TRUE(log.contains("*disconnect: tamrik disconnected - comm port available\r\n"));
    EXPECT_FALSE(ReadFile("kernel.dat").isEmpty()) << "exit writes the kernel catalogue back";

    // A CI log: standard output holds the terminal's lines as they came,
    // standard error nothing but the program's own texts (none here).
    const QByteArray out = run_.stdoutText;
    EXPECT_TRUE(out.contains("*Serial port " + pty.toLocal8Bit() + " opened (port 1, 9600,n,8,1)\n")) << out.data();
    for (const char *line : {">_connect NOPROMPT\n", "*Autobauding Tamrik detected\n*Tamrik successfully launched\n",
                             ">_disconnect\n*disconnect: tamrik disconnected - comm port available\n>_quit\n"})
        EXPECT_TRUE(out.contains(line)) << line;
    // Both texts were looked for above; indexOf gives -1 for a missing one, so the order means
    // something only together with those checks.
    EXPECT_LT(out.indexOf("launched"), out.indexOf(">_disconnect"));
    // LOG.TXT ends its lines with CR LF, standard output with LF alone.
    EXPECT_FALSE(out.contains('\r'));
    EXPECT_EQ(run_.stderrText, QByteArray());
}

TEST_F(ProgramConnect, LaunchesTheKernelPlainAndKLine) {
    for (bool kline : {false, true}) {
        SCOPED_TRACE(kline ? "K-line" : "RS232");
        ASSERT_NO_FATAL_FAILURE(
            PrepareProgramFolder(kline ? QByteArray("[COMMUNICATION]\r\nKLINE=1\r\n") : QByteArray()));
        QStringList simArguments = SimProcess::Bootstrap();
        // Both ends must agree on the line: KLINE=1 in the settings sets the program, --kline sets
        // the board.
        if (kline)
            simArguments << "--kline";
        const QString pty = sim_.Start(simArguments);
        ASSERT_FALSE(pty.isEmpty());
        WriteFile("launch.scm", "_logfile ON\r\n_connect NOPROMPT\r\n_disconnect\r\n_quit\r\n");
        EXPECT_EQ(RunProgram(pty, ProgramDir() + "/launch.scm"), 0) << run_.stderrText.toStdString();
        const QString log = QString::fromLatin1(ReadFile("LOG.TXT"));
        // One search across two lines: the launch message must follow the acknowledge directly,
        // with no other line between them.
        EXPECT_TRUE(log.contains("*RECEIVE - Tamrik ACK 03 received\r\n*Tamrik successfully launched\r\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("*disconnect: tamrik disconnected - comm port available\r\n"));
        // The test wrote KLINE=1 without a space, so finding "KLINE= 1" shows that the program
        // wrote the file itself and kept the setting. In the plain pass the text must be absent.
        EXPECT_EQ(ReadFile("default.ini").contains("KLINE= 1"), kline) << "exit writes the settings back";
        sim_.Stop();
        // Nothing of one pass may reach the next: a LOG.TXT left behind could satisfy the checks
        // of a run that logged nothing.
        QFile::remove(ProgramDir() + "/LOG.TXT");
        QFile::remove(ProgramDir() + "/default.ini");
    }
}

TEST_F(ProgramConnect, DownloadsUploadsAndComparesFromAScript) {
    ASSERT_NO_FATAL_FAILURE(PrepareProgramFolder({}));
    const QString pty = sim_.Start(SimProcess::Bootstrap());
    ASSERT_FALSE(pty.isEmpty());
    // 3000 bytes out and back; then a changed image gives 3000 differences,
    // and the script goes on after that compare, to its end: status 3.
    WriteFile("transfer.scm", "_logfile ON\r\n"
                              "_connect NOPROMPT\r\n"
                              "_addselection 010000,010BB7\r\n"
                              "_fillmemory A5\r\n"
                              "_download\r\n"
                              "_clearmemory\r\n"
                              "_upload\r\n"
                              "_compare SAME.TXT\r\n"
                              "_fillmemory 5A\r\n"
                              "_compare\r\n"
                              "_disconnect\r\n"
                              "_quit\r\n");
    EXPECT_EQ(RunProgram(pty, ProgramDir() + "/transfer.scm"), 3) << run_.stderrText.toStdString();
    const QString log = QString::fromLatin1(ReadFile("LOG.TXT"));
    EXPECT_TRUE(log.contains("*Tamrik successfully launched\r\n")) << log.toStdString();
    // Both ends of the selection count: 010BB7h - 010000h + 1 = 3000. The progress lines give
    // running totals, so the last step adds 952 bytes to the 2048 before it.
    EXPECT_TRUE(log.contains("*Download:  1024 bytes \r\n*Download:  2048 bytes \r\n*Download:  3000 bytes \r\n"));
    EXPECT_TRUE(log.contains("*Upload:  3000 bytes \r\n"));
    // The script clears the memory between download and upload. Without that, this compare would
    // succeed on the A5 bytes left by _fillmemory even if the upload had brought nothing back.
    EXPECT_EQ(QString::fromLatin1(ReadFile("SAME.TXT")), "*Comparison:  3000 Bytes OK -  0 Bytes different\r\n\r\n");
    // Expected is the program's memory, refilled with 5A; found is the board, which still holds
    // A5. The address is the last one selected, so the list of differences runs to the end.
    EXPECT_TRUE(log.contains("*Comparison at address 010BB7 expected: 5A found: A5\r\n"));
    EXPECT_TRUE(log.contains("*Comparison:  0 Bytes OK -  3000 Bytes different\r\n"));
    EXPECT_TRUE(log.contains("*disconnect: tamrik disconnected - comm port available\r\n"));
}
