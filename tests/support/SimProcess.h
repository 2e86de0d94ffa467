#pragma once
// The end-to-end pieces: tamrik-sim as a process of its own, the real program
// run headless on a script, a program folder like a shipped one, and a test
// whose port 1 is a real pseudo-terminal.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// A program built beside the test programs.
QString Beside(const QString &name);

// tamrik-sim, started with arguments; it names the pseudo-terminal of its
// board on its first output line. Killed at the latest when it goes.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // The pseudo-terminal's path, or empty (with a failure) when the program
    // does not start or names none.
    QString Start(const QStringList &arguments);
    void Stop();
    // The board in its bootstrap loader, taking the fixture kernel's loader
    // and monitor: the whole launch.
    static QStringList Bootstrap();

private:
    QProcess process_;
};

// The fixture kernel's file (tests/fixtures/kernel): catalogue, loader, monitor.
QString FixtureKernel(const QString &name);
// Copies the catalogue and the VELA loader and monitor of the fixture kernel
// into the folder.
void CopyFixtureKernel(const QString &folder);
// Copies the shipped defaults (build/defaults) into the folder.
void CopyDefaults(const QString &folder);

struct ProgramRun {
    int exitCode = -1;   // -1 when it crashed or did not end (a failure then)
    QByteArray stdoutText;   // the terminal's texts, as a batch run writes them
    QByteArray stderrText;
};
// Runs build/tamrik headless in batch mode on the program folder `home`,
// port 1 on the device `com1` (none when empty).
ProgramRun RunTamrik(const QString &home, const QString &com1, const QStringList &arguments);

// A test against a pseudo-terminal through QSerialPort: the real-port
// control, idle, time limits for a real line; afterwards port 1 is closed
// and no longer redirected.
class PtyPortTest : public TamrikTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Port 1 is the device at the path from now on.
    static void UsePty(const QString &path);
    // What the board at the path holds, read by this test's own link with
    // the line settings in force (a reconnect to the running monitor, then
    // one block read); empty when the monitor does not answer or the read
    // fails. The port is closed and the state not connected afterwards.
    static QByteArray TargetBytes(const QString &path, int32_t address, int32_t length);
};

} // namespace testing_support
