// tamrik-bench-flash: IProgram of an image into the simulated flash, paced
// at a real line rate over the in-memory pipe. Prints the programmed bytes
// per second as a share of what the line can carry (baud / 10 bytes per
// second) and the share of the time the target spent inside the driver's
// routines (the simulated flash timing).
//   tamrik-bench-flash [--baud 115200] [--kib 256] [--burst 128] [--program-ms 1] [--erase-ms 50]
#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MSfrDefs.h"
#include "flash/MProgram.h"
#include "link/FComPort.h"
#include "platform/SerialPipe.h"
#include "sim/SimFlash.h"
#include "sim/SimTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Returns 2 for bad options, 1 when the set-up fails or the flash does not match the image, and 0
// otherwise.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("baud"), QStringLiteral("Line rate (default 115200)."), QStringLiteral("baud"), QStringLiteral("115200")},
        {QStringLiteral("kib"), QStringLiteral("KiB to program (default 256)."), QStringLiteral("n"), QStringLiteral("256")},
        {QStringLiteral("burst"), QStringLiteral("Bytes per driver call (default 128)."), QStringLiteral("n"),
         QStringLiteral("128")},
        {QStringLiteral("program-ms"), QStringLiteral("Simulated time of one burst (default 1)."), QStringLiteral("ms"),
         QStringLiteral("1")},
        {QStringLiteral("erase-ms"), QStringLiteral("Simulated time of one 16 KiB sector erase (default 50)."),
         QStringLiteral("ms"), QStringLiteral("50")},
    });
    // Handles --help and unknown options itself by ending the program.
    parser.process(app);
    const int baud = parser.value(QStringLiteral("baud")).toInt();
    const int32_t total = parser.value(QStringLiteral("kib")).toInt() * 1024;
    const int burst = parser.value(QStringLiteral("burst")).toInt();
    constexpr int32_t base = 0x100000, sector = 0x4000;
    // Text that is no number becomes 0 and is refused here. A burst must fit the 16-bit BurstSize
    // and divide the 16 KiB sector evenly: 128 does, 100 leaves 84 bytes over.
    if (baud <= 0 || total <= 0 || total > 0x800000 || burst < 1 || burst > 0xFFFF || sector % burst != 0) {
        std::fprintf(stderr, "tamrik-bench-flash: bad --baud, --kib or --burst\n");
        return 2;
    }

    sim::SimOptions o;
    // The monitor already runs in the simulated target, so no bootstrap is needed before
    // programming.
    o.monitorRunning = true;
    o.pacedBaud = baud;
    sim::SimTarget target(o);
    // This is the address that the SFR table below lists as CP; the two have to agree for the
    // register bank to be found at 0xFC00.
    target.setWord(0xFE10, 0xFC00);

    // The memory unit and the flash behind it.
    QTemporaryDir home;
    // A reference into the global table: everything set through it is what IProgram will see. The
    // empty assignment clears whatever the entry held.
    MPreferences::MemUnit &unit = MPreferences::MemUnits[0];
    MPreferences::MemUnitCount = 1;
    unit = {};
    unit.Name = QStringLiteral("IFLASH");
    unit.Type = QStringLiteral("IFLASH");
    unit.Blank = 0xFF;
    unit.BurstSize = uint16_t(burst);
    // Rounds up to whole sectors: 20 KiB is 20480 bytes and takes 2 sectors, 256 KiB takes exactly
    // 16.
    const int sectors = (total + sector - 1) / sector;
    unit.SectionCount = int16_t(sectors);
    sim::FlashOptions f;
    // Must equal the load address in the driver file written below.
    f.entry = 0x00E000;
    f.programMs = parser.value(QStringLiteral("program-ms")).toInt();
    f.eraseMs = parser.value(QStringLiteral("erase-ms")).toInt();
    // The unit's sections and the simulator's sectors are built from the same numbers, so both
    // sides agree on the boundaries; sector 1 starts at 0x104000.
    for (int s = 0; s < sectors; ++s) {
        unit.Sections[s].RegionCount = 1;
        unit.Sections[s].Regions[0] = {base + s * sector, sector};
        f.sectors << sim::FlashSector{quint32(base + s * sector), quint32(sector)};
    }
    unit.FeatureCount = 2;
    unit.Features[0] = QStringLiteral("PROGRAM");
    unit.Features[1] = QStringLiteral("ERASE");
    unit.DriverPath = home.path() + QStringLiteral("/flash.hex");
    unit.DriverBufferAddress = 0x00C000;
    QFile driver(unit.DriverPath);
    // An Intel HEX data record with 4 bytes at E000, the entry address above, followed by the end
    // record. Changing the address or a byte changes the checksum: the bytes before it sum to 41C,
    // and E4 brings the low byte to zero.
    if (!driver.open(QIODevice::WriteOnly) || driver.write(":04E00000DEADBEEFE4\r\n:00000001FF\r\n") < 0) {
        std::fprintf(stderr, "tamrik-bench-flash: cannot write the driver file\n");
        return 1;
    }
    driver.close();
    sim::SimFlash flash(f);
    flash.install(target);

    // How long the target runs driver routines.
    QElapsedTimer clock;
    clock.start();
    // since is the start of the routine now running, or 0 when none runs. It is cleared when the
    // time is added, so a repeated change to Monitor adds nothing twice.
    qint64 inDriver = 0, since = 0;
    QObject::connect(&target, &sim::SimTarget::stateChanged, [&](sim::SimTarget::State s) {
        if (s == sim::SimTarget::State::RoutineRunning)
            since = clock.nsecsElapsed();
        else if (s == sim::SimTarget::State::Monitor && since > 0)
            inDriver += clock.nsecsElapsed() - std::exchange(since, 0);
    });

    FComPort &port = FComPort::instance();
    auto &serial = port.XSerialInterface;
    auto back = std::make_unique<platform::SerialPipe>();
    // Both directions are wired before the pipe is moved into the port, because back is empty
    // afterwards.
    QObject::connect(back.get(), &platform::SerialPipe::written, &target, &sim::SimTarget::fromHost);
    QObject::connect(&target, &sim::SimTarget::toHost, back.get(), &platform::SerialPipe::deliver);
    serial.setBackend(std::move(back));
    // No parity, 8 data bits and 1 stop bit make 10 bits per byte with the start bit, which is
    // where baud / 10 comes from.
    serial.setSettings(QStringLiteral("%1,n,8,1").arg(baud));
    if (!serial.setPortOpen(true)) {
        std::fprintf(stderr, "tamrik-bench-flash: %s\n", qPrintable(serial.LastError().text));
        return 1;
    }
    serial.setInputLen(1);
    serial.setRThreshold(1);

    // What a connect leaves behind: the monitor runs, its kernel moves
    // blocks and calls routines; CP names the register bank.
    MRunState::KernelAreaStart = int32_t(target.monitorStart());
    MRunState::KernelAreaEnd = int32_t(target.monitorEnd());
    MRunState::SetTargetState(MRunState::Connected);
    // Dropping earlier kernels first makes the added one the only entry, and the features that
    // follow belong to it.
    MKernel::KernelCount = 0;
    MKernel::CurrentKernel = MKernel::AddKernel();
    for (const char *feature : {"WRITEBLOCK", "READBLOCK", "CALL"})
        MKernel::AddFeature(QString::fromLatin1(feature), -1);
    MPreferences::SfrTable[0].Name = QStringLiteral("CP");
    MPreferences::SfrTable[0].Address = 0xFE10;
    MPreferences::SfrCount = 1;

    MMemory::InitMemory();
    for (int32_t i = 0; i < total; ++i) {
        // The product alone repeats every 256 bytes; the shifted term adds 1 per KiB, so data
        // landing in a neighbouring KiB shows up as a difference. Offset 0 holds 0, offset 1024
        // holds 1.
        MMemory::PutByte(base + i, uint8_t(i * 7 + (i >> 10)));
        MMemory::SetDefined(base + i, true);
    }
    MSelections::ClearSelections();
    MSelections::AddSelection(base, base + total - 1);

    QElapsedTimer wall;
    wall.start();
    const int16_t result = MFlash::IProgram();
    // The time is taken before the comparison, which looks straight into the simulator's memory
    // and so adds nothing to the line's traffic.
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    int wrong = 0;
    for (int32_t i = 0; i < total; ++i)
        wrong += target.byte(quint32(base + i)) != MMemory::GetByte(base + i);

    // At 115200 baud the line carries 11520 bytes/s, so 256 KiB need at least about 22.8 s.
    const double line = baud / 10.0, rate = total / seconds;
    std::printf("IProgram of %d bytes at %d Bd, %d-byte bursts, %d sector erases: %.2f s\n", int(total), baud, burst,
                sectors, seconds);
    std::printf("programmed %.0f bytes/s = %.2f %% of the line rate (%.0f bytes/s)\n", rate, 100.0 * rate / line, line);
    std::printf("target in driver routines %.2f s = %.1f %% of the time (simulated: %d ms per burst, %d ms per erase)\n",
                double(inDriver) / 1e9, 100.0 * double(inDriver) / 1e9 / seconds, f.programMs, f.eraseMs);
    std::printf("driver calls: %d\n", int(flash.calls().size()));
    const bool failed = result != 0 || wrong != 0;
    if (failed)
        std::printf("FAILED: IProgram %d, %d bytes differ\n", int(result), wrong);
    // The port is a singleton that outlives the locals of main, so it is closed and gives up its
    // pipe while the target still exists.
    serial.setPortOpen(false);
    serial.setBackend(nullptr);
    return failed ? 1 : 0;
}
