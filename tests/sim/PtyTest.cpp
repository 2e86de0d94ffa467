// The simulator on a pseudo-terminal, reached through a real serial port
// object, in-process and as the program tamrik-sim.
#include "SimHost.h"
#include "sim/PtyServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace simtest;

namespace {

// Reads n bytes from the port, waiting in the event loop.
QByteArray readPort(QSerialPort &port, int n, int timeoutMs = 3000) {
    // Each readAll takes whatever has arrived, so the result can be longer than n, and it is
    // shorter when the time runs out. Callers compare it with the exact answer, which also catches
    // surplus bytes that came along with it.
    QSignalSpy spy(&port, &QSerialPort::readyRead);
    QByteArray bytes = port.readAll();
    QDeadlineTimer deadline(timeoutMs);
    while (bytes.size() < n && !deadline.hasExpired()) {
        // At least 1 ms is asked for, because the deadline can pass between the loop's test and
        // this line. The wait runs the event loop, in which an in-process server does its work
        // too.
        spy.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        bytes += port.readAll();
    }
    return bytes;
}

bool openPort(QSerialPort &port, const QString &path, int baud = 9600) {
    // Qt keeps a rate set on a closed port and applies it on opening. On false the reason stays in
    // the port's errorString().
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
    // The address 0x00F07E goes out low byte first, as 7E F0 00, and the word 0x1823 comes back
    // the same way, as 23 18.
    port.write(hex("93 CD 7E F0 00"));
    EXPECT_EQ(readPort(port, 6), hex("AAEA AA 2318 EA"));
}

// The program closes the port (a reconnect, another port tried) and opens
// it again: the server must see no hang-up and answer the new client.
TEST(PtyServer, PortClosedAndReopenedStillTalks) {
    sim::SimTarget target(running());
    sim::PtyServer server(target);
    ASSERT_TRUE(server.open());
    for (int round = 0; round < 3; ++round) {
        QSerialPort port;
        ASSERT_TRUE(openPort(port, server.slavePath())) << "round " << round << ": " << port.errorString().toStdString();
        port.write(hex("93"));
        EXPECT_EQ(readPort(port, 2), hex("AAEA")) << "round " << round;
        port.close();
        // Let the server run with no client before the next one comes.
        QSignalSpy idle(&target, &sim::SimTarget::toHost);
        // No request is pending, so toHost is not expected here; the spy serves to run the event
        // loop for up to 20 ms while the port is closed.
        idle.wait(20);
    }
    // One 93 was sent in each of the three rounds, so closing and reopening must neither lose a
    // frame nor add one.
    EXPECT_EQ(target.frames().size(), 3);
}

// Before any client sets its own line settings the slave is already raw:
// control characters and CR pass untouched, nothing is echoed by the terminal.
TEST(PtyServer, SlaveIsRaw) {
    sim::SimTarget target(running());
    sim::PtyServer server(target);
    ASSERT_TRUE(server.open());
    // A plain descriptor is used because QSerialPort sets the line up itself on opening and would
    // hide the settings the server made. O_NOCTTY keeps the terminal from becoming the test's
    // controlling terminal.
    const int fd = ::open(server.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    // With these off there is no line buffering, no echo and no character that raises a signal.
    // The input flags below would translate CR and LF, act on XON and XOFF or strip the eighth
    // bit.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));

    QSerialPort port;
    ASSERT_TRUE(openPort(port, server.slavePath()));
    // Among these are CR, LF, the usual interrupt, end-of-file and suspend characters, XON, XOFF
    // and delete, which a terminal in its normal mode would translate, swallow or act on.
    const QByteArray awkward = hex("0D 0A 03 04 11 13 1A 7F FF 00");
    // 84 writes the ten bytes (0A 00) at 0x003000 and 85 reads them back, so they cross the
    // terminal in both directions. The answers make 14 bytes: AA EA for the write, then AA, the
    // ten bytes and EA.
    port.write(hex("84 00 30 00 0A 00") + awkward + hex("85 00 30 00 0A 00"));
    EXPECT_EQ(readPort(port, 14), hex("AAEA AA") + awkward + hex("EA"));
}

TEST(PtyServer, PortAtAnotherRateThanTheTargetGetsNoAnswer) {
    sim::SimTarget target(running());
    sim::PtyServer server(target);
    ASSERT_TRUE(server.open());
    QSerialPort port;
    ASSERT_TRUE(openPort(port, server.slavePath(), 9600));
    // The port stays at 9600, about 0.16 percent below the target's new rate, which is near enough
    // to be understood.
    port.write(hex("82 B4 FE 00 40 00"));  // 9615 Bd at 20 MHz
    EXPECT_EQ(readPort(port, 2), hex("AAEA"));
    ASSERT_TRUE(port.setBaudRate(19200));
    port.write(hex("93"));
    // A single byte is asked for, so any answer at all fails the test; silence costs the full 100
    // ms.
    EXPECT_EQ(readPort(port, 1, 100), QByteArray());
    ASSERT_TRUE(port.setBaudRate(9600));
    // Back at the old rate the same command works, so the byte sent at the wrong rate has not left
    // the target waiting in the middle of a command.
    port.write(hex("93"));
    EXPECT_EQ(readPort(port, 2), hex("AAEA"));
}

TEST(TamrikSimProgram, PrintsItsPathAndServesIt) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik-sim");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    QProcess sim;
    // The short lengths let two loader bytes and three monitor bytes complete a launch, and C5 is
    // the identification the first answer must carry.
    sim.start(program, {QStringLiteral("--kline"), QStringLiteral("--id"), QStringLiteral("C5"),
                        QStringLiteral("--loader-length"), QStringLiteral("2"),
                        QStringLiteral("--monitor-length"), QStringLiteral("3")});
    QSignalSpy started(&sim, &QProcess::readyReadStandardOutput);
    // The printed line is also the sign that the terminal exists, so the port can't be opened
    // before it has been read.
    ASSERT_TRUE(sim.canReadLine() || started.wait(5000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/"))) << path.toStdString();

    QSerialPort port;
    ASSERT_TRUE(openPort(port, path)) << port.errorString().toStdString();
    port.write(hex("00"));
    EXPECT_EQ(readPort(port, 2), hex("00 C5"));
    port.write(hex("A1A2 B1B2B3"));
    // On the K-line the sent bytes come back too: two loader bytes and 01, then three monitor
    // bytes and 03, seven in all.
    EXPECT_EQ(readPort(port, 7), hex("A1A2 01 B1B2B3 03"));
    port.write(hex("93"));
    EXPECT_EQ(readPort(port, 3), hex("93 AAEA"));
    port.close();
    sim.kill();
    sim.waitForFinished(5000);
}

// A tamrik-sim process; its path is the first line it prints.
class SimProcess {
public:
    // `home`: the program folder (TAMRIK_HOME) the simulator takes its
    // kernel from; none when empty.
    explicit SimProcess(const QStringList &args, const QString &home = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited TAMRIK_HOME would give the simulator a kernel the test did not choose.
        env.remove(QStringLiteral("TAMRIK_HOME"));
        if (!home.isEmpty())
            env.insert(QStringLiteral("TAMRIK_HOME"), home);
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik-sim"), args);
        QSignalSpy out(&process_, &QProcess::readyReadStandardOutput);
        if (process_.canReadLine() || out.wait(5000))
            path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~SimProcess() {
        // Waiting after the kill lets the process end before process_ is destroyed.
        process_.kill();
        process_.waitForFinished(5000);
    }
    QString path() const { return path_; }
    // Takes what has arrived so far without waiting, and removes it: a second call returns only
    // newer text.
    QByteArray errors() { return process_.readAllStandardError(); }

private:
    QProcess process_;
    QString path_;
};

QString fixture(const char *name) { return QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel/") + QLatin1String(name); }

// One launch and its expected outcome. monitorAt is used only when the launch is accepted, to read
// the monitor back from there.
struct KernelRun {
    const char *name;
    const char *patch;   // nullptr: not relocated
    bool kline;
    const char *loader;  // what the PC sends
    bool accepted;
    quint32 monitorAt;
    bool paced = false;  // at 115200 baud with a turnaround
};

// Relocation from 0xF600 to 0xE000 shows in loader bytes 3, 7 and 16, counted from 0, which go
// from F6 to E0. The last row sends the first row's loader to a simulator that expects the
// relocated one, so byte 3 is the first to differ.
const KernelRun kKernelRuns[] = {
    {"as built", nullptr, false, "E6F000F6 E6F12FF6 E6F2FFF5 5AA5C300 F63C1122 33445566 7788990D 1E2F4BCB", true, 0xF600},
    {"relocated", "E000", false, "E6F000E0 E6F12FE0 E6F2FFF5 5AA5C300 E03C1122 33445566 7788990D 1E2F4BCB", true, 0xE000},
    {"relocated, K-line, paced", "E000", true, "E6F000E0 E6F12FE0 E6F2FFDF 5AA5C300 E03C1122 33445566 7788990D 1E2F4BCB",
     true, 0xE000, true},
    {"relocated, but the loader sent unpatched", "E000", false,
     "E6F000F6 E6F12FF6 E6F2FFF5 5AA5C300 F63C1122 33445566 7788990D 1E2F4BCB", false, 0xE000},
};

// A program folder whose catalogue names the fixture kernel, its files kept
// in other letter case than the catalogue writes them.
void WriteProgramFolder(const QString &folder, const char *patch) {
    QDir().mkpath(folder + QStringLiteral("/kernel/vela"));
    QFile::copy(fixture("KERNEL/VELA/LOADER.HEX"), folder + QStringLiteral("/kernel/vela/loader.hex"));
    QFile::copy(fixture("KERNEL/VELA/MONITOR.HEX"), folder + QStringLiteral("/kernel/vela/Monitor.hex"));
    QFile in(fixture("kernel.dat"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Both kernels, the plain and the K-line one, moved alike.
    QString catalogue = QString::fromLatin1(in.readAll());
    // The patch is inserted right behind the equals sign: PATCHSTARTADDRESS(0)= becomes
    // PATCHSTARTADDRESS(0)=E000. A null patch leaves the text unchanged.
    catalogue.replace(QRegularExpression(QStringLiteral("(PATCHSTARTADDRESS\\(\\d+\\)=)")),
                      QStringLiteral("\\1") + QLatin1String(patch ? patch : ""));
    QFile out(folder + QStringLiteral("/kernel.dat"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The text is flushed when `out` closes at the return, before the caller starts the simulator
    // that reads it.
    out.write(catalogue.toLatin1());
}

TEST(TamrikSimProgram, LaunchesExactlyTheKernelFiles) {
    const QByteArray monitor = hex("6B1431D2FF9885A6436C092AD7F09DBE5B4461022FC8F596B35C791A0720CDEE"
                                   "8BB451721F3825C6E38CA94A77103DDE");
    for (const KernelRun &c : kKernelRuns)
        // The files named on the command line, or those the program folder's
        // catalogue names when nothing is said about the launch.
        for (bool fromCatalogue : {false, true}) {
            SCOPED_TRACE(fromCatalogue ? "from the catalogue" : "from the options");
            // Declared before `sim`, so the folder is removed after the process that uses it has
            // ended.
            QTemporaryDir home;
            QStringList args;
            if (fromCatalogue) {
                ASSERT_NO_FATAL_FAILURE(WriteProgramFolder(home.path(), c.patch));
            } else {
                args << QStringLiteral("--loader-hex") << fixture("KERNEL/VELA/LOADER.HEX")
                     << QStringLiteral("--monitor-hex") << fixture("KERNEL/VELA/MONITOR.HEX");
                if (c.patch)
                    args << QStringLiteral("--patch-address") << QLatin1String(c.patch);
            }
            if (c.kline)
                args << QStringLiteral("--kline");
            if (c.paced)
                args << QStringLiteral("--baud-paced") << QStringLiteral("115200") << QStringLiteral("--turnaround-us")
                     << QStringLiteral("300");
            SimProcess sim(args, fromCatalogue ? home.path() : QString());
            ASSERT_FALSE(sim.path().isEmpty()) << c.name << ": " << sim.errors().toStdString();
            QSerialPort port;
            ASSERT_TRUE(openPort(port, sim.path())) << c.name;
            // Step by step as the program does: each part after the answer to the one before.
            const auto step = [&](const QByteArray &sent, const QByteArray &answer) {
                port.write(sent);
                // With the K-line the sent bytes precede the answer: 00 is expected back as 00 55,
                // without it as 55 alone.
                const QByteArray expected = (c.kline ? sent : QByteArray()) + answer;
                EXPECT_EQ(readPort(port, int(expected.size())), expected) << c.name;
            };
            step(hex("00"), hex("55"));
            step(hex(c.loader), hex("01"));
            // A wrong loader is still answered with 01; the refusal, FC in place of 03, comes
            // after the monitor.
            step(monitor, c.accepted ? hex("03") : hex("FC"));
            if (!c.accepted) {
                EXPECT_TRUE(sim.errors().contains("loader byte 3")) << c.name;
                continue;
            }
            step(hex("85"), hex("AA"));
            QByteArray params = hex("00 00 00 30 00");
            // The address goes in low byte first, 0xE000 giving 00 E0 00, followed by the length
            // 30 00, the monitor's 48 bytes. The third byte stays 0 because both load addresses
            // lie below 0x10000.
            params[0] = char(c.monitorAt & 0xFF);
            params[1] = char((c.monitorAt >> 8) & 0xFF);
            step(params, monitor + hex("EA"));  // the monitor in its place
        }
}

// Without the kernel the program will send, the simulator says what it
// needs and ends.
TEST(TamrikSimProgram, SaysWhatKernelItLacks) {
    struct Case {
        const char *name;
        const char *catalogue;  // nullptr: none
        QStringList arguments;
        QStringList told;       // in what it says
    };
    // An @ in an expected text stands for the temporary home folder, whose path is known only when
    // the case runs.
    const Case cases[] = {
        {"no catalogue", nullptr, {}, {"no kernel catalogue kernel.dat in the program folder", "--loader-hex"}},
        {"the catalogue's files missing", "KERNELNAME(0)=VELA_DEFAULT\nLOADERPATH(0)=KERNEL\\VELA\\LOADER.HEX\n"
                                          "TAMRIKPATH(0)=KERNEL\\VELA\\MONITOR.HEX\n",
         {},
         {"names the loader file KERNEL\\VELA\\LOADER.HEX, which is not there: @/KERNEL/VELA/LOADER.HEX",
          "names the monitor file KERNEL\\VELA\\MONITOR.HEX", "are not shipped", "Monitor kernels", "scripts/run.sh --sim"}},
        {"no such kernel", "KERNELNAME(0)=VELA_DEFAULT\n", {"--kernel", "ZADIZ_KLINE"}, {"has no kernel ZADIZ_KLINE"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        if (c.catalogue) {
            QFile f(home.path() + QStringLiteral("/kernel.dat"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.catalogue);
        }
        QProcess sim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set even for the case without a catalogue, so that an inherited folder can't supply one.
        env.insert(QStringLiteral("TAMRIK_HOME"), home.path());
        sim.setProcessEnvironment(env);
        sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik-sim"), c.arguments);
        ASSERT_TRUE(sim.waitForFinished(5000));
        EXPECT_EQ(sim.exitCode(), 2);
        const QString said = QString::fromLocal8Bit(sim.readAllStandardError());
        // `text` is a copy because replace() changes the string in place.
        for (QString text : c.told)
            EXPECT_TRUE(said.contains(text.replace(QLatin1Char('@'), home.path()))) << said.toStdString();
        EXPECT_TRUE(sim.readAllStandardOutput().isEmpty()) << "no terminal is served";
    }
}

TEST(TamrikSimProgram, RefusesABadOption) {
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik-sim"),
              {QStringLiteral("--wrong-ack"), QStringLiteral("x")});
    // QProcess reports the end from the event loop, which first runs in wait(), so a spy made
    // after start() still sees it.
    QSignalSpy finished(&sim, &QProcess::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("--wrong-ack"));
}

}  // namespace
