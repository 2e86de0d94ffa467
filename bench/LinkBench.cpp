// tamrik-bench-link: the program's download of the selection (and with
// --unpaced its upload too) to the simulated target. Paced at a real line
// rate it prints the payload rate as a share of what the line can carry
// (baud / 10 bytes per second), the limit the frames leave, and the CPU
// time both ends used; unpaced it prints the cost of the frames themselves.
//   tamrik-bench-link [--pipe] [--kline] [--unpaced] [--baud 115200] [--kib 256] [--turnaround-us 0]
// Default: over a pseudo-terminal through QSerialPort, as the program talks
// to a port; --pipe uses the in-memory back end instead.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "link/FComPort.h"
#include "link/MTransfers.h"
#include "platform/SerialPipe.h"
#include "sim/PtyServer.h"
#include "sim/SimTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <utility>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Bytes on the wire for one block write, both directions one after the
// other: command, address (3) and length (2), the data, C_GETCHECKSUM from
// the PC; A_ACK1, A_ACK2, A_ACK1, checksum, A_ACK2 from the target. The
// K-line echo shares the PC's bytes' time on the wire.
constexpr int32_t FrameOverhead = 7 + 5;

struct Run {
    double seconds = 0, cpu = 0;
    int16_t result = 0;
};

template <typename Op>
Run Measure(Op op) {
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Run r;
    r.result = op();
    r.seconds = double(wall.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds() - cpu0;
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("pipe"), QStringLiteral("In-memory pipe instead of a pseudo-terminal.")},
        {QStringLiteral("kline"), QStringLiteral("K-line interface: every byte echoed.")},
        {QStringLiteral("unpaced"), QStringLiteral("No line rate: download and upload as fast as the frames go.")},
        {QStringLiteral("baud"), QStringLiteral("Line rate (default 115200)."), QStringLiteral("baud"), QStringLiteral("115200")},
        {QStringLiteral("kib"), QStringLiteral("KiB to download (default 256)."), QStringLiteral("n"), QStringLiteral("256")},
        {QStringLiteral("turnaround-us"), QStringLiteral("Target's answer delay (default 0)."), QStringLiteral("us"),
         QStringLiteral("0")},
    });
    parser.process(app);
    const bool pipe = parser.isSet(QStringLiteral("pipe")), kline = parser.isSet(QStringLiteral("kline"));
    const bool unpaced = parser.isSet(QStringLiteral("unpaced"));
    const int baud = parser.value(QStringLiteral("baud")).toInt();
    const int32_t total = parser.value(QStringLiteral("kib")).toInt() * 1024;
    if (baud <= 0 || total <= 0 || total > 0xFF0000) {
        std::fprintf(stderr, "tamrik-bench-link: bad --baud or --kib\n");
        return 2;
    }

    sim::SimOptions o;
    o.monitorRunning = true;
    o.kline = kline;
    o.pacedBaud = unpaced ? 0 : baud;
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
    serial.setRThreshold(1);

    // What a connect leaves behind: the monitor runs, its kernel moves blocks.
    MPreferences::KLine = kline ? 1 : 0;
    MRunState::KernelAreaStart = int32_t(target.monitorStart());
    MRunState::KernelAreaEnd = int32_t(target.monitorEnd());
    MRunState::SetTargetState(MRunState::Connected);
    MKernel::KernelCount = 0;
    MKernel::CurrentKernel = MKernel::AddKernel();
    MKernel::AddFeature(QStringLiteral("WRITEBLOCK"), -1);
    MKernel::AddFeature(QStringLiteral("READBLOCK"), -1);

    MMemory::InitMemory();
    constexpr int32_t base = 0x10000, block = MCommands::TransferBlockLength;
    for (int32_t i = 0; i < total; ++i) {
        MMemory::PutByte(base + i, uint8_t(i * 7 + (i >> 10)));
        MMemory::SetDefined(base + i, true);
    }
    MSelections::ClearSelections();
    MSelections::AddSelection(base, base + total - 1);

    const Run down = Measure([] { return MCommands::DownloadSelection(); });
    int wrong = 0;
    for (int32_t i = 0; i < total; ++i)
        wrong += target.byte(quint32(base + i)) != MMemory::GetByte(base + i);

    const char *link = kline ? "K-line" : "RS232";
    const char *over = pipe ? "the pipe" : "a pseudo-terminal";
    bool failed = down.result != 0 || wrong != 0;
    if (unpaced) {
        // The upload reads into an image that lost everything.
        MMemory::InitMemory();
        int32_t all = -1;
        const Run up = Measure([&all] { return MCommands::UploadSelection(all); });
        int lost = 0;
        for (int32_t i = 0; i < total; ++i)
            lost += target.byte(quint32(base + i)) != MMemory::GetByte(base + i);
        failed = failed || up.result != 0 || lost != 0;
        std::printf("%s over %s, unpaced: %d bytes in %d-byte blocks\n", link, over, int(total), int(block));
        for (const auto &[name, r] : {std::pair{"download", down}, std::pair{"upload", up}})
            std::printf("%-8s %8.1f ms, %8.1f KB/s, CPU %.1f %% of the wall time\n", name, r.seconds * 1e3,
                        total / 1024.0 / r.seconds, 100.0 * r.cpu / r.seconds);
    } else {
        const int32_t blocks = (total + block - 1) / block;
        const double line = baud / 10.0, rate = total / down.seconds;
        const double limit = double(total) / double(total + int64_t(blocks) * FrameOverhead);
        std::printf("%s over %s at %d Bd, turnaround %d us: DownloadSelection of %d bytes in %d-byte blocks, %.2f s\n",
                    link, over, baud, o.turnaroundUs, int(total), int(block), down.seconds);
        std::printf("payload %.0f bytes/s = %.2f %% of the line rate (%.0f bytes/s)\n", rate, 100.0 * rate / line, line);
        std::printf("protocol limit %d wire bytes per %d-byte block = %.2f %%; reached %.2f %% of it\n",
                    int(block + FrameOverhead), int(block), 100.0 * limit, 100.0 * rate / line / limit);
        std::printf("CPU %.3f s = %.1f %% of the wall time\n", down.cpu, 100.0 * down.cpu / down.seconds);
    }
    if (failed)
        std::printf("FAILED: download %d, %d bytes differ\n", int(down.result), wrong);
    serial.setPortOpen(false);
    serial.setBackend(nullptr);
    return failed ? 1 : 0;
}
