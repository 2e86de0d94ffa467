// tamrik-bench-link: block writes to the simulated target paced at a real
// line rate. Prints the payload rate as a share of what the line can carry
// (baud / 10 bytes per second) and the CPU time the two ends used for it.
//   tamrik-bench-link [--pipe] [--kline] [--baud 115200] [--kib 256] [--turnaround-us 0]
// Default: over a pseudo-terminal through QSerialPort, as the program talks
// to a port; --pipe uses the in-memory back end instead.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "link/FComPort.h"
#include "platform/SerialPipe.h"
#include "sim/PtyServer.h"
#include "sim/SimTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("pipe"), QStringLiteral("In-memory pipe instead of a pseudo-terminal.")},
        {QStringLiteral("kline"), QStringLiteral("K-line interface: every byte echoed.")},
        {QStringLiteral("baud"), QStringLiteral("Line rate (default 115200)."), QStringLiteral("baud"), QStringLiteral("115200")},
        {QStringLiteral("kib"), QStringLiteral("KiB to write (default 256)."), QStringLiteral("n"), QStringLiteral("256")},
        {QStringLiteral("turnaround-us"), QStringLiteral("Target's answer delay (default 0)."), QStringLiteral("us"),
         QStringLiteral("0")},
    });
    parser.process(app);
    const bool pipe = parser.isSet(QStringLiteral("pipe")), kline = parser.isSet(QStringLiteral("kline"));
    const int baud = parser.value(QStringLiteral("baud")).toInt();
    const int32_t total = parser.value(QStringLiteral("kib")).toInt() * 1024;
    if (baud <= 0 || total <= 0) {
        std::fprintf(stderr, "tamrik-bench-link: bad --baud or --kib\n");
        return 2;
    }

    sim::SimOptions o;
    o.monitorRunning = true;
    o.kline = kline;
    o.pacedBaud = baud;
    o.turnaroundUs = parser.value(QStringLiteral("turnaround-us")).toInt();
    sim::SimTarget target(o);
    sim::PtyServer server(target);

    FComPort &port = FComPort::instance();
    auto &serial = port.XSerialInterface;
    if (pipe) {
        auto back = std::make_unique<platform::SerialPipe>();
        QObject::connect(back.get(), &platform::SerialPipe::written, &target, &sim::SimTarget::fromHost);
        QObject::connect(&target, &sim::SimTarget::toHost, back.get(), &platform::SerialPipe::deliver);
        serial.setBackend(std::move(back));
    } else {
        if (!server.open()) {
            std::fprintf(stderr, "tamrik-bench-link: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        qputenv("TAMRIK_COM1", server.slavePath().toLocal8Bit());
        serial.setBackend(nullptr);
        serial.setCommPort(1);
    }
    serial.setSettings(QStringLiteral("%1,n,8,1").arg(baud));
    if (!serial.setPortOpen(true)) {
        std::fprintf(stderr, "tamrik-bench-link: %s\n", qPrintable(serial.LastError().text));
        return 1;
    }
    serial.setInputLen(1);
    MPreferences::KLine = kline ? 1 : 0;
    MPreferences::KernelAreaStart = int32_t(target.monitorStart());
    MPreferences::KernelAreaEnd = int32_t(target.monitorEnd());

    MMemory::InitMemory();
    constexpr int32_t base = 0x10000, block = 1024;
    for (int32_t i = 0; i < total; ++i)
        MMemory::PutByte(base + i, uint8_t(i * 7 + (i >> 10)));

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    int failures = 0;
    for (int32_t a = base; a < base + total; a += block)
        failures += port.Cmd_Write(a, std::min(block, base + total - a)) != 0;
    const double seconds = double(wall.nsecsElapsed()) / 1e9, cpu = cpuSeconds() - cpu0;

    int wrong = 0;
    for (int32_t i = 0; i < total; ++i)
        wrong += target.byte(quint32(base + i)) != MMemory::GetByte(base + i);
    const double line = baud / 10.0, rate = total / seconds;
    std::printf("%s over %s at %d Bd: %d bytes in %d-byte writes, %.2f s\n", kline ? "K-line" : "RS232",
                pipe ? "the pipe" : "a pseudo-terminal", baud, int(total), int(block), seconds);
    std::printf("payload %.0f bytes/s = %.1f %% of the line rate (%.0f bytes/s)\n", rate, 100.0 * rate / line, line);
    std::printf("CPU %.3f s = %.1f %% of the wall time\n", cpu, 100.0 * cpu / seconds);
    if (failures || wrong)
        std::printf("FAILED: %d frames, %d bytes differ\n", failures, wrong);
    serial.setPortOpen(false);
    serial.setBackend(nullptr);
    return failures || wrong ? 1 : 0;
}
