// The simulator on a pseudo-terminal, reached through a real serial port
// object, in-process and as the program tamrik-sim.
#include "SimHost.h"
#include "sim/PtyServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Reads n bytes from the port, waiting in the event loop.
QByteArray readPort(QSerialPort &port, int n, int timeoutMs = 3000) {
    QSignalSpy spy(&port, &QSerialPort::readyRead);
    QByteArray bytes = port.readAll();
    QDeadlineTimer deadline(timeoutMs);
    while (bytes.size() < n && !deadline.hasExpired()) {
        spy.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        bytes += port.readAll();
    }
    return bytes;
}

bool openPort(QSerialPort &port, const QString &path, int baud = 9600) {
    port.setPortName(path);
    port.setBaudRate(baud);
    return port.open(QIODevice::ReadWrite);
}

TEST(PtyServer, ServesTheMonitorOverTheSlaveSide) {
    sim::SimTarget target(running());
    target.setWord(0xF07E, 0x1823);
    sim::PtyServer server(target);
    ASSERT_TRUE(server.open()) << server.errorString().toStdString();
    QSerialPort port;
    ASSERT_TRUE(openPort(port, server.slavePath())) << port.errorString().toStdString();
    port.write(hex("93 CD 7E F0 00"));
    EXPECT_EQ(readPort(port, 6), hex("AAEA AA 2318 EA"));
}

TEST(PtyServer, PortAtAnotherRateThanTheTargetGetsNoAnswer) {
    sim::SimTarget target(running());
    sim::PtyServer server(target);
    ASSERT_TRUE(server.open());
    QSerialPort port;
    ASSERT_TRUE(openPort(port, server.slavePath(), 9600));
    port.write(hex("82 B4 FE 00 40 00"));  // 9615 Bd at 20 MHz
    EXPECT_EQ(readPort(port, 2), hex("AAEA"));
    ASSERT_TRUE(port.setBaudRate(19200));
    port.write(hex("93"));
    EXPECT_EQ(readPort(port, 1, 100), QByteArray());
    ASSERT_TRUE(port.setBaudRate(9600));
    port.write(hex("93"));
    EXPECT_EQ(readPort(port, 2), hex("AAEA"));
}

TEST(TamrikSimProgram, PrintsItsPathAndServesIt) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik-sim");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    QProcess sim;
    sim.start(program, {QStringLiteral("--kline"), QStringLiteral("--id"), QStringLiteral("C5"),
                        QStringLiteral("--loader-length"), QStringLiteral("2"),
                        QStringLiteral("--monitor-length"), QStringLiteral("3")});
    QSignalSpy started(&sim, &QProcess::readyReadStandardOutput);
    ASSERT_TRUE(sim.canReadLine() || started.wait(5000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/"))) << path.toStdString();

    QSerialPort port;
    ASSERT_TRUE(openPort(port, path)) << port.errorString().toStdString();
    port.write(hex("00"));
    EXPECT_EQ(readPort(port, 2), hex("00 C5"));
    port.write(hex("A1A2 B1B2B3"));
    EXPECT_EQ(readPort(port, 7), hex("A1A2 01 B1B2B3 03"));
    port.write(hex("93"));
    EXPECT_EQ(readPort(port, 3), hex("93 AAEA"));
    port.close();
    sim.kill();
    sim.waitForFinished(5000);
}

TEST(TamrikSimProgram, RefusesABadOption) {
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik-sim"),
              {QStringLiteral("--wrong-ack"), QStringLiteral("x")});
    QSignalSpy finished(&sim, &QProcess::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("--wrong-ack"));
}

}  // namespace
