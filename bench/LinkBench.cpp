// tamrik-bench-link: the program's download of the selection (and with
// --unpaced its upload too) to the simulated target. Paced at a real line
// rate it prints the payload rate as a share of what the line can carry
// (baud / 10 bytes per second), the limit the frames leave, and the CPU
// time of the program and of the simulated board, which runs in a thread of
// its own; unpaced it prints the cost of the frames themselves, the median
// of a few rounds.
//   tamrik-bench-link [--pipe] [--kline] [--unpaced] [--rounds 5] [--baud 115200] [--kib 256]
//                     [--turnaround-us 0] [--realtime]
// Default: over a pseudo-terminal through QSerialPort, as the program talks
// to a port; --pipe uses the in-memory back end instead. On a loaded machine
// the line waits for the threads and the pseudo-terminal's kernel worker to
// be scheduled; --realtime runs the program's and the board's threads at a
// real-time priority, so that with --pipe what is left is the program's.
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
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace {

// CPU seconds of the calling thread.
double threadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The calling thread at a real-time priority; false when the system refuses.
// The threads only ever block in the event loop: they take no core from
// anyone, they are only woken first.
bool RealTime() {
    sched_param p{};
    p.sched_priority = 10;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

// Bytes on the wire for one block write, both directions one after the
// other: command, address (3) and length (2), the data, C_GETCHECKSUM from
// the PC; A_ACK1, A_ACK2, A_ACK1, checksum, A_ACK2 from the target. The
// K-line echo shares the PC's bytes' time on the wire.
constexpr int32_t FrameOverhead = 7 + 5;

struct Run {
    double seconds = 0, cpu = 0, boardCpu = 0;
    int16_t result = 0;
};

// The simulated board in a thread of its own, so that its CPU time is not
// counted as the program's.
class Board {
public:
    Board(const sim::SimOptions &o, bool realTime) {
        context_.moveToThread(&thread_);
        thread_.start();
        onBoard([&] {
            realTime_ = realTime && RealTime();
            target_ = std::make_unique<sim::SimTarget>(o);
            server_ = std::make_unique<sim::PtyServer>(*target_);
        });
    }
    ~Board() {
        onBoard([&] {
            server_.reset();
            target_.reset();
        });
        thread_.quit();
        thread_.wait();
    }
    // Runs fn in the board's thread and waits for it.
    template <typename Fn> void onBoard(Fn fn) { QMetaObject::invokeMethod(&context_, fn, Qt::BlockingQueuedConnection); }
    double cpuSeconds() {
        double s = 0;
        onBoard([&] { s = threadCpuSeconds(); });
        return s;
    }
    sim::SimTarget &target() { return *target_; }
    sim::PtyServer &server() { return *server_; }
    bool realTime() const { return realTime_; }

private:
    QObject context_;   // lives in the thread; the thread has ended when it goes
    QThread thread_;
    std::unique_ptr<sim::SimTarget> target_;
    std::unique_ptr<sim::PtyServer> server_;
    bool realTime_ = false;
};

template <typename Op>
Run Measure(Board &board, Op op) {
    const double cpu0 = threadCpuSeconds(), board0 = board.cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Run r;
    r.result = op();
    r.seconds = double(wall.nsecsElapsed()) / 1e9;
    r.cpu = threadCpuSeconds() - cpu0;
    r.boardCpu = board.cpuSeconds() - board0;
    return r;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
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
        {QStringLiteral("rounds"), QStringLiteral("Unpaced: rounds of download and upload (default 5)."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("baud"), QStringLiteral("Line rate (default 115200)."), QStringLiteral("baud"), QStringLiteral("115200")},
        {QStringLiteral("kib"), QStringLiteral("KiB to download (default 256)."), QStringLiteral("n"), QStringLiteral("256")},
        {QStringLiteral("turnaround-us"), QStringLiteral("Target's answer delay (default 0)."), QStringLiteral("us"),
         QStringLiteral("0")},
        {QStringLiteral("realtime"), QStringLiteral("Program and board threads at a real-time priority.")},
    });
    parser.process(app);
    const bool pipe = parser.isSet(QStringLiteral("pipe")), kline = parser.isSet(QStringLiteral("kline"));
    const bool unpaced = parser.isSet(QStringLiteral("unpaced"));
    const int baud = parser.value(QStringLiteral("baud")).toInt();
    const int32_t total = parser.value(QStringLiteral("kib")).toInt() * 1024;
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    if (baud <= 0 || total <= 0 || total > 0xFF0000 || rounds <= 0) {
        std::fprintf(stderr, "tamrik-bench-link: bad --baud, --kib or --rounds\n");
        return 2;
    }

    sim::SimOptions o;
    o.monitorRunning = true;
    o.kline = kline;
    o.pacedBaud = unpaced ? 0 : baud;
    o.turnaroundUs = parser.value(QStringLiteral("turnaround-us")).toInt();
    const bool realTime = parser.isSet(QStringLiteral("realtime"));
    Board board(o, realTime);
    if (realTime && !(RealTime() && board.realTime())) {
        std::fprintf(stderr, "tamrik-bench-link: no real-time priority here\n");
        return 1;
    }
    sim::SimTarget &target = board.target();
    sim::PtyServer &server = board.server();

    FComPort &port = FComPort::instance();
    auto &serial = port.XSerialInterface;
    if (pipe) {
        auto back = std::make_unique<platform::SerialPipe>();
        QObject::connect(back.get(), &platform::SerialPipe::written, &target, &sim::SimTarget::fromHost);
        QObject::connect(&target, &sim::SimTarget::toHost, back.get(), &platform::SerialPipe::deliver);
        serial.setBackend(std::move(back));
    } else {
        bool opened = false;
    board.onBoard([&] { opened = server.open(); });
    if (!opened) {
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

    const char *link = kline ? "K-line" : "RS232";
    const std::string over = std::string(pipe ? "the pipe" : "a pseudo-terminal") + (realTime ? ", real-time threads" : "");
    // The target's memory is read once its thread has nothing to do.
    const auto differing = [&] {
        int n = 0;
        board.onBoard([&] {
            for (int32_t i = 0; i < total; ++i)
                n += target.byte(quint32(base + i)) != MMemory::GetByte(base + i);
        });
        return n;
    };
    bool failed = false;
    if (unpaced) {
        std::vector<Run> downs, ups;
        for (int round = 0; round < rounds; ++round) {
            downs.push_back(Measure(board, [] { return MCommands::DownloadSelection(); }));
            const int wrong = differing();
            // The upload reads into an image that lost everything.
            MMemory::InitMemory();
            int32_t all = -1;
            ups.push_back(Measure(board, [&all] { return MCommands::UploadSelection(all); }));
            const int lost = differing();
            failed = failed || downs.back().result != 0 || ups.back().result != 0 || wrong != 0 || lost != 0;
        }
        std::printf("%s over %s, unpaced: %d bytes in %d-byte blocks, median of %d rounds\n", link, over.c_str(), int(total),
                    int(block), rounds);
        for (const auto &[name, r] : {std::pair{"download", Median(downs)}, std::pair{"upload", Median(ups)}})
            std::printf("%-8s %8.1f ms, %8.1f KB/s, CPU %.1f %% of the wall time (board %.1f %%)\n", name,
                        r.seconds * 1e3, total / 1024.0 / r.seconds, 100.0 * r.cpu / r.seconds,
                        100.0 * r.boardCpu / r.seconds);
    } else {
        const Run down = Measure(board, [] { return MCommands::DownloadSelection(); });
        const int wrong = differing();
        failed = down.result != 0 || wrong != 0;
        const int32_t blocks = (total + block - 1) / block;
        const double line = baud / 10.0, rate = total / down.seconds;
        const double limit = double(total) / double(total + int64_t(blocks) * FrameOverhead);
        std::printf("%s over %s at %d Bd, turnaround %d us: DownloadSelection of %d bytes in %d-byte blocks, %.2f s\n",
                    link, over.c_str(), baud, o.turnaroundUs, int(total), int(block), down.seconds);
        std::printf("payload %.0f bytes/s = %.2f %% of the line rate (%.0f bytes/s)\n", rate, 100.0 * rate / line, line);
        std::printf("protocol limit %d wire bytes per %d-byte block = %.2f %%; reached %.2f %% of it\n",
                    int(block + FrameOverhead), int(block), 100.0 * limit, 100.0 * rate / line / limit);
        std::printf("CPU: program %.3f s = %.1f %% of the wall time; simulated board %.3f s = %.1f %%\n", down.cpu,
                    100.0 * down.cpu / down.seconds, down.boardCpu, 100.0 * down.boardCpu / down.seconds);
        if (failed)
            std::printf("FAILED: download %d, %d bytes differ\n", int(down.result), wrong);
    }
    if (failed && unpaced)
        std::printf("FAILED: a transfer failed or the memories differ\n");
    serial.setPortOpen(false);
    serial.setBackend(nullptr);
    return failed ? 1 : 0;
}
