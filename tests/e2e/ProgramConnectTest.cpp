// End to end: the real program, headless, connects to a tamrik-sim process
// over its pseudo-terminal from a command-line script and disconnects again.
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {

class ProgramConnect : public testing_support::TamrikTest {
protected:
    void TearDown() override {
        for (QProcess *p : {&program_, &sim_})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        TamrikTest::TearDown();
    }
    static QString Beside(const QString &name) { return QCoreApplication::applicationDirPath() + '/' + name; }

    // The program folder: the shipped defaults and the fixture kernel.
    void PrepareProgramFolder(const QByteArray &defaultIni) {
        const QString defaults = Beside("defaults");
        QDirIterator it(defaults, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = ProgramDir() + '/' + QDir(defaults).relativeFilePath(source);
            QDir().mkpath(QFileInfo(target).path());
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(source, target));
        }
        // The fixture kernel: small made-up loader and monitor images.
        const QString fixture = QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel/");
        for (const char *f : {"kernel.dat", "KERNEL/VELA/LOADER.HEX", "KERNEL/VELA/MONITOR.HEX"}) {
            QFile in(fixture + f);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << f;
            WriteFile(f, in.readAll());
        }
        if (!defaultIni.isEmpty())
            WriteFile("default.ini", defaultIni);
    }

    QString StartSim(const QStringList &arguments) {
        sim_.setProgram(Beside("tamrik-sim"));
        sim_.setArguments(arguments);
        sim_.start();
        EXPECT_TRUE(sim_.waitForStarted(5000));
        while (!sim_.canReadLine())
            if (!sim_.waitForReadyRead(5000))
                return QString();
        return QString::fromLocal8Bit(sim_.readLine().trimmed());
    }

    int RunProgram(const QString &pty, const QString &script) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAMRIK_HOME", ProgramDir());
        env.insert("TAMRIK_COM1", pty);
        env.insert("TAMRIK_BATCH", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program_.setProcessEnvironment(env);
        program_.setProgram(Beside("tamrik"));
        program_.setArguments({script});
        program_.start();
        EXPECT_TRUE(program_.waitForStarted(5000));
        EXPECT_TRUE(program_.waitForFinished(30000)) << program_.readAllStandardError().toStdString();
        return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
    }

    QProcess sim_, program_;
};

} // namespace

TEST_F(ProgramConnect, TakesOverARunningMonitorFromAScript) {
    PrepareProgramFolder({});
    const QString pty = StartSim({"--running"});
    ASSERT_FALSE(pty.isEmpty());
    WriteFile("connect.scm", "_logfile ON\r\n_connect NOPROMPT\r\n_disconnect\r\n_quit\r\n");
    EXPECT_EQ(RunProgram(pty, ProgramDir() + "/connect.scm"), 0) << program_.readAllStandardError().toStdString();
    const QString log = QString::fromLatin1(ReadFile("LOG.TXT"));
    EXPECT_TRUE(log.contains("*Autobauding Tamrik detected\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("*Tamrik successfully launched\r\n"));
    EXPECT_TRUE(log.contains("*disconnect: tamrik disconnected - comm port available\r\n"));
    EXPECT_FALSE(ReadFile("kernel.dat").isEmpty()) << "exit writes the kernel catalogue back";
}

TEST_F(ProgramConnect, LaunchesTheKernelPlainAndKLine) {
    for (bool kline : {false, true}) {
        SCOPED_TRACE(kline ? "K-line" : "RS232");
        PrepareProgramFolder(kline ? QByteArray("[COMMUNICATION]\r\nKLINE=1\r\n") : QByteArray());
        const QString kernel = ProgramDir() + "/KERNEL/VELA/";
        QStringList simArguments{"--loader-hex", kernel + "LOADER.HEX", "--monitor-hex", kernel + "MONITOR.HEX"};
        if (kline)
            simArguments << "--kline";
        const QString pty = StartSim(simArguments);
        ASSERT_FALSE(pty.isEmpty());
        WriteFile("launch.scm", "_logfile ON\r\n_connect NOPROMPT\r\n_disconnect\r\n_quit\r\n");
        EXPECT_EQ(RunProgram(pty, ProgramDir() + "/launch.scm"), 0) << program_.readAllStandardError().toStdString();
        const QString log = QString::fromLatin1(ReadFile("LOG.TXT"));
        EXPECT_TRUE(log.contains("*RECEIVE - Tamrik ACK 03 received\r\n*Tamrik successfully launched\r\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("*disconnect: tamrik disconnected - comm port available\r\n"));
        EXPECT_EQ(ReadFile("default.ini").contains("KLINE= 1"), kline) << "exit writes the settings back";
        sim_.kill();
        sim_.waitForFinished(5000);
        QFile::remove(ProgramDir() + "/LOG.TXT");
        QFile::remove(ProgramDir() + "/default.ini");
    }
}

TEST_F(ProgramConnect, DownloadsUploadsAndComparesFromAScript) {
    PrepareProgramFolder({});
    const QString kernel = ProgramDir() + "/KERNEL/VELA/";
    const QString pty = StartSim({"--loader-hex", kernel + "LOADER.HEX", "--monitor-hex", kernel + "MONITOR.HEX"});
    ASSERT_FALSE(pty.isEmpty());
    // 3000 bytes out and back; then a changed image gives 3000 differences,
    // and the script goes on after that compare.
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
    EXPECT_EQ(RunProgram(pty, ProgramDir() + "/transfer.scm"), 0) << program_.readAllStandardError().toStdString();
    const QString log = QString::fromLatin1(ReadFile("LOG.TXT"));
    EXPECT_TRUE(log.contains("*Tamrik successfully launched\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("*Download:  1024 bytes \r\n*Download:  2048 bytes \r\n*Download:  3000 bytes \r\n"));
    EXPECT_TRUE(log.contains("*Upload:  3000 bytes \r\n"));
    EXPECT_EQ(QString::fromLatin1(ReadFile("SAME.TXT")), "*Comparison:  3000 Bytes OK -  0 Bytes different\r\n\r\n");
    EXPECT_TRUE(log.contains("*Comparison at address 010BB7 expected: 5A found: A5\r\n"));
    EXPECT_TRUE(log.contains("*Comparison:  0 Bytes OK -  3000 Bytes different\r\n"));
    EXPECT_TRUE(log.contains("*disconnect: tamrik disconnected - comm port available\r\n"));
}
