// End to end: a serial device chosen by name in the communication settings
// is the device the next start of the program opens. Two pseudo-terminals
// stand for two USB adapters; the program started again sends to the one
// chosen last and not to the other.
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "link/FComPort.h"
#include "platform/PortMap.h"
#include "tests/support/SimProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// A pseudo-terminal whose slave stays open here, so the program may open
// and close it without a hang-up; what the program sends waits at the master.
class Pty {
public:
    Pty() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = QString::fromLocal8Bit(ttyname(slave_));
    }
    ~Pty() {
        if (master_ >= 0)
            close(master_);
        if (slave_ >= 0)
            close(slave_);
    }
    QString Path() const { return path_; }
    QByteArray Received() const {
        QByteArray bytes;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
        return bytes;
    }

private:
    int master_ = -1, slave_ = -1;
    QString path_;
};

class PortByDevice : public PtyPortTest {};

TEST_F(PortByDevice, TheDeviceChosenLastIsOpenedAgainAfterARestart) {
    Pty first, second;
    ASSERT_FALSE(first.Path().isEmpty());
    ASSERT_FALSE(second.Path().isEmpty());
    platform::ports::SetDeviceSource([&] {
        return QList<platform::ports::SerialDevice>{{first.Path(), first.Path(), "adapter A", true},
                                                    {second.Path(), second.Path(), "adapter B", true}};
    });
    FComPort &port = FComPort::instance();
    port.initialize();
    const auto choose = [&port](const QString &path) {
        for (int i = 0; i < port.OtherDevices.size(); ++i)
            if (port.OtherDevices[i].path == path)
                return port.ChooseDevice(i);
        ADD_FAILURE() << "not offered: " << path.toStdString();
    };
    port.Visible = true;
    choose(first.Path());
    const int16_t firstPort = MPreferences::Port;
    choose(second.Path());
    const int16_t secondPort = MPreferences::Port;
    ASSERT_NE(firstPort, secondPort);
    port.BOk_Click();
    ASSERT_EQ(port.XSerialInterface.Device(), second.Path()) << Terminal().toStdString();
    port.XSerialInterface.setPortOpen(false);

    // The program's exit writes the settings; a new start reads them.
    CopyDefaults(ProgramDir());
    ASSERT_TRUE(MPreferences::WritePreferences(MMisc::AppPath("default.ini")));
    WriteFile("send.scm", "_send HELLO\n");
    const ProgramRun run = RunTamrik(ProgramDir(), QString(), {ProgramDir() + "/send.scm"});
    EXPECT_EQ(run.exitCode, 0) << run.stdoutText.toStdString();
    EXPECT_TRUE(run.stdoutText.contains(
        QStringLiteral("*Serial port %1 opened (port %2, ").arg(second.Path()).arg(secondPort).toLocal8Bit()))
        << run.stdoutText.toStdString();
    EXPECT_EQ(second.Received(), "HELLO");
    EXPECT_TRUE(first.Received().isEmpty());
}

} // namespace
