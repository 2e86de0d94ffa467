// Block transfers over the in-memory pipe to the simulated target: the cost
// of the byte layer and the frames themselves, without a line's baud rate.
// Prints milliseconds and KB/s for 64 KB in 1024-byte blocks, plain and with
// the K-line echo.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "link/FComPort.h"
#include "platform/SerialPipe.h"
#include "sim/SimTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void Run(bool kline) {
    sim::SimOptions o;
    o.monitorRunning = true;
    o.kline = kline;
    sim::SimTarget target(o);
    auto pipe = std::make_unique<platform::SerialPipe>();
    QObject::connect(pipe.get(), &platform::SerialPipe::written, &target, &sim::SimTarget::fromHost);
    QObject::connect(&target, &sim::SimTarget::toHost, pipe.get(), &platform::SerialPipe::deliver);
    FComPort &port = FComPort::instance();
    port.XSerialInterface.setBackend(std::move(pipe));
    port.XSerialInterface.setPortOpen(true);
    MPreferences::KLine = kline ? 1 : 0;
    MPreferences::KernelAreaStart = int32_t(target.monitorStart());
    MPreferences::KernelAreaEnd = int32_t(target.monitorEnd());

    constexpr int32_t base = 0x10000, total = 64 * 1024, block = 1024;
    for (int32_t i = 0; i < total; ++i)
        MMemory::PutByte(base + i, uint8_t(i * 7));
    for (bool write : {true, false}) {
        QElapsedTimer t;
        t.start();
        int failures = 0;
        for (int32_t a = base; a < base + total; a += block)
            failures += (write ? port.Cmd_Write(a, block) : port.Cmd_Read(a, block)) != 0;
        const qint64 ms = qMax<qint64>(1, t.elapsed());
        std::printf("%-6s %-5s 64 KB: %5lld ms, %7.1f KB/s%s\n", kline ? "K-line" : "plain", write ? "write" : "read",
                    static_cast<long long>(ms), 64.0 * 1000.0 / double(ms), failures ? "  (FAILED blocks)" : "");
    }
    port.XSerialInterface.setBackend(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    MMemory::InitMemory();
    Run(false);
    Run(true);
    return 0;
}
