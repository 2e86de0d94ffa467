// End to end: the pseudo-terminal of a connected program goes away (the
// simulator ends, as a USB adapter is pulled); the program closes the port,
// says so, stays idle, and connects again once a board is back at the
// device that port 1 is mapped to.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>

using namespace testing_support;

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class LostPort : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        EmptyKernelFiles(OneKernel({"TEST"}));
        // Port 1 is a fixed name that points at whichever board is there; the
        // name is unique, as the port's lock file is named after it.
        device_ = ProgramDir() + "/" + QDir(ProgramDir()).dirName() + "-com1";
        UsePty(device_);
    }
    // A new board at the mapped device.
    void PlugInBoard() {
        const QString pty = sim_.Start({QStringLiteral("--running")});
        ASSERT_FALSE(pty.isEmpty());
        QFile::remove(device_);
        ASSERT_TRUE(QFile::link(pty, device_));
    }
    static FComPort &Port() { return FComPort::instance(); }

    QString device_;
    SimProcess sim_;
};

TEST_F(LostPort, TheClosedTerminalIsReportedTheProgramIdlesAndConnectsAgain) {
    ASSERT_NO_FATAL_FAILURE(PlugInBoard());
    int16_t noPrompt = 0;
    ASSERT_EQ(MCommands::Connect(noPrompt), 0) << Terminal().toStdString();
    ASSERT_EQ(MRunState::TargetState(), MRunState::Connected);
    EXPECT_TRUE(Terminal().contains("*Serial port " + device_ + " opened (port 1, ")) << Terminal().toStdString();

    QSignalSpy lost(&Port().XSerialInterface, &platform::XSerialInterface::lost);
    view.calls.clear();
    sim_.Stop();
    ASSERT_TRUE(lost.wait(5000)) << "the loss is never noticed";
    EXPECT_FALSE(Port().XSerialInterface.PortOpen());
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Serial port " + device_ + " lost: the device is gone (unplugged or closed)"
                                    " - port closed\r\n"))
        << Terminal().toStdString();

    // Idle afterwards: the events of a dead device no longer wake the loop.
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(500);
    const double share = (CpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
    EXPECT_LT(share, 0.2) << "CPU share after the loss: " << share;
    EXPECT_EQ(lost.count(), 1);

    ASSERT_NO_FATAL_FAILURE(PlugInBoard());
    ASSERT_EQ(MCommands::Connect(noPrompt), 0) << Terminal().toStdString();
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    EXPECT_EQ(Port().Cmd_testconnection(), 0);
}

} // namespace
