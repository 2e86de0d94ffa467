// End to end over a real pseudo-terminal: the settings procedure configures
// and opens it through QSerialPort, and the frames reach the simulated target
// served on the master side.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "sim/PtyServer.h"
#include "sim/SimTarget.h"
#include "tests/support/SimLink.h"
#include "tests/support/SimProcess.h"

#include <QFileInfo>

using namespace testing_support;

namespace {

// A simulated target in this process, served on the master side of a
// pseudo-terminal; it speaks the settings' protocol bytes.
struct PtyBoard {
    // The settings' bytes are put into the options before the target is built, because the target
    // is constructed from them here.
    explicit PtyBoard(sim::SimOptions options) : target(WithSettingsBytes(options)), server(target) {}
    // Works on its own copy, so the caller's options stay as they were. The settings are read at
    // this moment; a board built earlier keeps the bytes it got.
    static sim::SimOptions WithSettingsBytes(sim::SimOptions options) {
        options.bytes = SimLink::ProtocolFromSettings();
        return options;
    }
    // Declared before the server, which is constructed from it: members are built in this order
    // and destroyed in reverse, so the server never outlives its target.
    sim::SimTarget target;
    sim::PtyServer server;
};

} // namespace

using PtyLink = PtyPortTest;

TEST_F(PtyLink, SettingsOpenThePortAndFramesReachTheTarget) {
    // Each pass builds a new board, so nothing written in the first mode can satisfy the checks of
    // the second.
    for (bool kline : {false, true}) {
        sim::SimOptions o;
        o.monitorRunning = true;
        o.fill = 0xCC;
        o.kline = kline;
        PtyBoard board(o);
        sim::SimTarget &target = board.target;
        ASSERT_TRUE(board.server.open()) << board.server.errorString().toStdString();
        // The slave path comes from the opened server, and the settings must hold it before
        // initialize opens the port.
        UsePty(board.server.slavePath());
        MPreferences::KLine = kline ? 1 : 0;
        // The kernel area follows the simulated monitor's own bounds, so both sides agree on where
        // the monitor lies.
        MRunState::KernelAreaStart = int32_t(target.monitorStart());
        MRunState::KernelAreaEnd = int32_t(target.monitorEnd());

        FComPort &port = FComPort::instance();
        port.initialize();
        ASSERT_TRUE(port.XSerialInterface.PortOpen()) << Terminal().toStdString();
        EXPECT_TRUE(dialogs.shown.isEmpty());

        EXPECT_EQ(port.Cmd_testconnection(), 0) << kline;
        QByteArray data(1024, 0);
        for (int i = 0; i < data.size(); ++i) {
            // Since 13 is odd, 256 successive bytes are all different: 1, 14, 27 and so on, cut to
            // eight bits.
            data[i] = char(i * 13 + 1);
            MMemory::PutByte(0x10000 + i, uint8_t(data[i]));
        }
        // Only an address and a length are passed; the bytes come from the memory image filled
        // above.
        EXPECT_EQ(port.Cmd_Write(0x10000, 1024), 0) << kline;
        EXPECT_EQ(target.read(0x10000, 1024), data) << kline;
        // Written straight into the target at an address the image was not given, so the check
        // after Cmd_Read can pass only with bytes that came over the link.
        target.write(0x20000, data.left(512));
        EXPECT_EQ(port.Cmd_Read(0x20000, 512), 0) << kline;
        EXPECT_EQ(MMemory::GetByte(0x20000 + 511), uint8_t(data[511]));
        // The word is low byte first: data[0] is 0x01 and data[1] is 0x0E, which gives 0x0E01.
        EXPECT_EQ(port.Cmd_ReadWord_Value(0x10000), (uint8_t(data[1]) << 8) | uint8_t(data[0]));
        EXPECT_TRUE(target.protocolErrors().isEmpty()) << target.protocolErrors().join("; ").toStdString();
        // The port is a single instance that lives on into the next pass, so it is closed before
        // this pass's board goes away.
        port.XSerialInterface.setPortOpen(false);
    }
}

TEST_F(PtyLink, WhatAPseudoTerminalCannotTakeIsLoggedOnceAndTheLinkStillWorks) {
    sim::SimOptions o;
    o.monitorRunning = true;
    PtyBoard board(o);
    ASSERT_TRUE(board.server.open()) << board.server.errorString().toStdString();
    UsePty(board.server.slavePath());
    MPreferences::Parity = 2;
    FComPort &port = FComPort::instance();
    port.initialize();
    // Applies the same settings a second time; a warning repeated here would push the count below
    // past three.
    port.get_preferences();
    port.setPort(0, 1);
    port.setPort(1, 1);
    port.setPort(0, 0);
    ASSERT_TRUE(port.XSerialInterface.PortOpen());
    // A setting the device refuses goes to the terminal as a warning. It opens no dialog and
    // leaves the port open.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Parity and both modem lines: one line each, however often applied.
    EXPECT_EQ(Terminal().count("*WARNING: "), 3) << Terminal().toStdString();
    EXPECT_EQ(Terminal().count("does not take the parity"), 1);
    EXPECT_EQ(Terminal().count("does not take the RTS line"), 1);
    EXPECT_EQ(Terminal().count("does not take the DTR line"), 1);
    EXPECT_EQ(port.Cmd_testconnection(), 0);
}

TEST_F(PtyLink, ADeviceThatIsNotThereIsReportedWithItsName) {
    UsePty(QStringLiteral("/nonexistent/ttyTAMRIK"));
    FComPort::instance().initialize();
    EXPECT_FALSE(FComPort::instance().XSerialInterface.PortOpen());
    // Exactly one dialog, with the general text; the device name appears only in the terminal
    // line.
    EXPECT_EQ(dialogs.shown, QStringList{FComPort::PortMessage()});
    EXPECT_TRUE(Terminal().startsWith("*ERROR: Cannot open serial port /nonexistent/ttyTAMRIK: ")) << Terminal().toStdString();
}

TEST_F(PtyLink, TheSimulatorProgramServesTheFramesFromAnotherProcess) {
    // Checked first, so that a simulator that was not built shows up as that and not as a failed
    // start.
    ASSERT_TRUE(QFileInfo(Beside(QStringLiteral("tamrik-sim"))).isExecutable());
    SimProcess sim;
    const QString pty = sim.Start({QStringLiteral("--running"), QStringLiteral("--kline"), QStringLiteral("--word"),
                                   QStringLiteral("F07E=1823")});
    ASSERT_FALSE(pty.isEmpty());
    UsePty(pty);
    // Has to match the --kline the simulator was started with.
    MPreferences::KLine = 1;

    FComPort &port = FComPort::instance();
    port.initialize();
    ASSERT_TRUE(port.XSerialInterface.PortOpen()) << Terminal().toStdString();
    EXPECT_EQ(port.Cmd_testconnection(), 0);
    EXPECT_EQ(port.Cmd_ReadWord_Value(0xF07E), 0x1823);
    EXPECT_EQ(port.Cmd_WriteWord(0xFE00, 0xA55A), 0);
    EXPECT_EQ(port.Cmd_Read(0xFE00, 2), 0);
    // 0xA55A is stored low byte first, so 0x5A lies at the even address and 0xA5 after it.
    EXPECT_EQ(MMemory::GetByte(0xFE00), 0x5A);
    EXPECT_EQ(MMemory::GetByte(0xFE01), 0xA5);
    // Our end is closed before the process that serves the other end is stopped.
    port.XSerialInterface.setPortOpen(false);
    sim.Stop();
}
