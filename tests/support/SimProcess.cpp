/*
 * Runs the simulator and the real program as child processes, prepares their program folders and
 * reads a board's memory back over this process's own link. The path that SimProcess::Start
 * returns goes to RunTamrik or TargetBytes, and both pass it on as TAMRIK_COM1: RunTamrik in the
 * child's environment, TargetBytes through UsePty in this process. Start and RunTamrik record a
 * failure and still return, so callers have to expect an empty path or an exit code of -1.
 */
#include "tests/support/SimProcess.h"

#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "link/MConnect.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace testing_support {

QString Beside(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

QString SimProcess::Start(const QStringList &arguments) {
    // QProcess does not start a second program while one is running, so an earlier simulator is
    // ended first.
    Stop();
    process_.setProgram(Beside(QStringLiteral("tamrik-sim")));
    process_.setArguments(arguments);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        ADD_FAILURE() << "tamrik-sim does not start: " << process_.errorString().toStdString();
        return QString();
    }
    // Output may arrive in pieces, so the wait repeats until a whole line is buffered. The 5
    // seconds apply to each wait, not to the sum, and a simulator that exits early ends the wait
    // as a failure.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(5000)) {
            ADD_FAILURE() << "tamrik-sim names no pseudo-terminal: "
                          << process_.readAllStandardError().toStdString();
            return QString();
        }
    const QString path = QString::fromLocal8Bit(process_.readLine().trimmed());
    EXPECT_FALSE(path.isEmpty());
    return path;
}

void SimProcess::Stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // kill() does not wait for the end. The state has to return to NotRunning before process_
        // is started again or destroyed.
        process_.waitForFinished(5000);
    }
}

QStringList SimProcess::Bootstrap() {
    return {QStringLiteral("--loader-hex"), FixtureKernel(QStringLiteral("KERNEL/VELA/LOADER.HEX")),
            QStringLiteral("--monitor-hex"), FixtureKernel(QStringLiteral("KERNEL/VELA/MONITOR.HEX"))};
}

QString FixtureKernel(const QString &name) { return QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel/") + name; }

namespace {
void CopyInto(const QString &source, const QString &target) {
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy refuses to overwrite, so an existing target is removed first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
}
} // namespace

void CopyFixtureKernel(const QString &folder) {
    // A failed ASSERT leaves just the function it stands in. The macro around CopyInto makes such
    // a failure end this loop as well.
    for (const char *f : {"kernel.dat", "KERNEL/VELA/LOADER.HEX", "KERNEL/VELA/MONITOR.HEX"})
        ASSERT_NO_FATAL_FAILURE(CopyInto(FixtureKernel(QLatin1String(f)), folder + QLatin1Char('/') + QLatin1String(f)));
}

void CopyDefaults(const QString &folder) {
    const QString defaults = Beside(QStringLiteral("defaults"));
    QDirIterator it(defaults, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Keeps the folder structure: defaults/a/b.dat is copied to a/b.dat under the target
        // folder.
        ASSERT_NO_FATAL_FAILURE(CopyInto(source, folder + QLatin1Char('/') + QDir(defaults).relativeFilePath(source)));
    }
}

ProgramRun RunTamrik(const QString &home, const QString &com1, const QStringList &arguments) {
    QProcess tamrik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIK_BATCH"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAMRIK_HOME"), home);
    if (!com1.isEmpty())
        env.insert(QStringLiteral("TAMRIK_COM1"), com1);
    tamrik.setProcessEnvironment(env);
    tamrik.setProgram(Beside(QStringLiteral("tamrik")));
    tamrik.setArguments(arguments);
    tamrik.start();
    ProgramRun run;
    if (!tamrik.waitForStarted(5000)) {
        ADD_FAILURE() << "tamrik does not start: " << tamrik.errorString().toStdString();
        return run;
    }
    if (!tamrik.waitForFinished(60000)) {
        // A program that hangs is killed after a minute, and the result keeps exitCode -1 and
        // empty texts.
        tamrik.kill();
        tamrik.waitForFinished(5000);
        ADD_FAILURE() << "tamrik did not end";
        return run;
    }
    run.stdoutText = tamrik.readAllStandardOutput();
    run.stderrText = tamrik.readAllStandardError();
    // QProcess has no valid exit code after a crash, so exitCode stays -1 there, though both texts
    // are already filled in.
    if (tamrik.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << "tamrik crashed: " << run.stderrText.toStdString();
    else
        run.exitCode = tamrik.exitCode();
    return run;
}

void PtyPortTest::SetUp() {
    TamrikTest::SetUp();
    // The base set-up may have put an in-memory pipe on the control. A null back end brings the
    // real port back and the pipe goes with the old one, so these tests must not call Pipe().
    FComPort::instance().XSerialInterface.setBackend(nullptr);
    FComPort::instance().LockFlags = 0;
    MPreferences::Timeout = 1000;
    MPreferences::ConnectTimeout = 200;
}

void PtyPortTest::TearDown() {
    FComPort::instance().XSerialInterface.setPortOpen(false);
    FComPort::instance().XSerialInterface.setRThreshold(0);
    // The variable belongs to the whole process and would redirect port 1 for later tests too.
    qunsetenv("TAMRIK_COM1");
    TamrikTest::TearDown();
}

void PtyPortTest::UsePty(const QString &path) {
    qputenv("TAMRIK_COM1", path.toLocal8Bit());
    MPreferences::Port = 1;
}

QByteArray PtyPortTest::TargetBytes(const QString &path, int32_t address, int32_t length) {
    UsePty(path);
    MPreferences::Timeout = 1000;
    FComPort &port = FComPort::instance();
    port.XSerialInterface.setBackend(nullptr);
    port.XSerialInterface.setPortOpen(false);
    port.LockFlags = 0;
    port.initialize();
    QByteArray bytes;
    if (MCommands::Reconnect() == 0) {
        // Clears the memory image so that the bytes collected below come from this read. Whatever
        // image the calling test had built is lost.
        MMemory::InitMemory();
        if (port.Cmd_Read(address, length) == 0)
            for (int32_t a = address; a < address + length; ++a)
                bytes += char(MMemory::GetByte(a));
    }
    port.XSerialInterface.setPortOpen(false);
    MRunState::SetTargetState(MRunState::NotConnected);
    return bytes;
}

} // namespace testing_support
