// tamrik-sim: a simulated board on a pseudo-terminal. Prints the terminal's
// path on its first line and serves it until killed:
//   TAMRIK_COM1=$(path) tamrik
#include "sim/CodeFollower.h"
#include "sim/KernelCatalogue.h"
#include "sim/KernelImage.h"
#include "sim/PtyServer.h"
#include "sim/SimFlash.h"
#include "sim/SimTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

namespace {
// Reads one option value. Spaces around it are dropped and with base 16 a leading 0x is optional,
// so "F600" and "0xF600" both give 0xF600. On failure value becomes 0, because toLongLong returns
// that, so a caller's default is gone and the result has to be tested first. Negative numbers
// pass; ranges are the caller's to check.
bool number(const QString &text, int base, qint64 &value) {
    bool ok = false;
    QString t = text.trimmed();
    if (base == 16 && t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    value = t.toLongLong(&ok, base);
    return ok;
}
// The kernel's two programs and where a relocation moves them.
struct LaunchFiles {
    // An empty name stands for no file: takeKernel then skips it, leaves the expected bytes empty,
    // and the lengths in SimOptions apply.
    QString loader, monitor;
    // Above 0 the address the kernel moves to; otherwise it stays where its files put it.
    qint64 patch = 0;
    std::optional<qint64> start, end;  // default: the monitor file's range
};

// The launch as the kernel files give it.
bool takeKernel(const LaunchFiles &files, bool monitorAddressGiven, sim::SimOptions &o, QTextStream &err) {
    // Prints the reason itself when a file can't be read, so the code below just returns false.
    // Warnings are printed too, but the image is still taken.
    const auto read = [&](const QString &file) -> std::optional<sim::HexImage> {
        QString why;
        auto image = sim::readIntelHexFile(file, &why);
        if (!image)
            err << "tamrik-sim: " << why << Qt::endl;
        else
            for (const QString &w : image->warnings)
                err << "tamrik-sim: " << file << ": " << w << Qt::endl;
        return image;
    };
    std::optional<sim::HexImage> loader, monitor;
    // The assignment inside the condition runs only for a named file. So a missing name leaves
    // loader empty and is no error, while a named file that can't be read ends the launch. The
    // monitor below works the same way.
    if (!files.loader.isEmpty() && !(loader = read(files.loader)))
        return false;
    if (!files.monitor.isEmpty() && !(monitor = read(files.monitor)))
        return false;
    const qint64 patch = files.patch;
    // An address given in files wins over the monitor file's own range. With neither at hand both
    // become 0, which the next test takes as unknown.
    const qint64 start = files.start.value_or(monitor ? monitor->lowest() : 0);
    const qint64 end = files.end.value_or(monitor ? monitor->highest() : 0);
    // Patching the loader needs the kernel's range. With --loader-hex and --patch-address E000
    // alone, start and end are both 0 and the launch is refused. An explicit --kernel-start 0 is
    // refused as well, since 0 can't be told from unknown here.
    if (patch > 0 && loader && (start == 0 || end == 0)) {
        err << "tamrik-sim: --patch-address needs the monitor file or --kernel-start and --kernel-end" << Qt::endl;
        return false;
    }
    if (loader) {
        // The patch changes the image in place, so it has to come before sendOrder(). The board
        // compares what the PC sends with expectedLoader, and a relocated kernel arrives with its
        // loader already patched; the bytes of the untouched file would count as a protocol error.
        if (patch > 0)
            sim::patchLoader(*loader, quint32(start), quint32(end), quint32(patch), o.kline);
        o.expectedLoader = loader->sendOrder();
    }
    if (monitor) {
        o.expectedMonitor = monitor->sendOrder();
        // An address from --monitor-address has the last word. Otherwise the monitor goes where
        // the kernel was moved to, or to the lowest address of its file: with a file starting at
        // F600 and a patch of E000 it lands at E000, without the patch at F600.
        if (!monitorAddressGiven)
            o.monitorAddress = patch > 0 ? quint32(patch) : monitor->lowest();
    }
    return true;
}

// The launch as the command line names it. Options that are absent leave their field empty or 0,
// so with --running alone this succeeds without naming a file, and takeKernel then changes
// nothing.
bool filesFromOptions(const QCommandLineParser &parser, LaunchFiles &files, QTextStream &err) {
    files.loader = parser.value(QStringLiteral("loader-hex"));
    files.monitor = parser.value(QStringLiteral("monitor-hex"));
    qint64 start = 0, end = 0;
    // Each name is paired with the variable its value goes to. The pointers refer to files.patch
    // and to the two locals above, not yet to files.start and files.end.
    for (auto [name, field] : {std::pair{"patch-address", &files.patch}, {"kernel-start", &start}, {"kernel-end", &end}}) {
        const QString key = QLatin1String(name);
        if (parser.isSet(key) && !number(parser.value(key), 16, *field)) {
            err << "tamrik-sim: bad value for --" << key << ": " << parser.value(key) << Qt::endl;
            return false;
        }
    }
    // Copied only when the option was given: an optional holding 0 would keep takeKernel from
    // falling back to the monitor file's range.
    if (parser.isSet(QStringLiteral("kernel-start")))
        files.start = start;
    if (parser.isSet(QStringLiteral("kernel-end")))
        files.end = end;
    return true;
}

// The program folder as the program finds it: TAMRIK_HOME, else the folder
// both programs stand in.
QString programFolder() {
    // A variable set to nothing counts as unset. A relative path is resolved against the current
    // directory, so messages show the full folder. The other branch needs the QCoreApplication of
    // main to exist already.
    const QString home = qEnvironmentVariable("TAMRIK_HOME");
    return home.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(home).absolutePath();
}

// The kernel the program will send: the named record of the program
// folder's catalogue (the shipped one before the program's first start),
// its files in the program folder.
bool filesFromCatalogue(const QString &kernel, LaunchFiles &files, QTextStream &err) {
    const QString folder = programFolder();
    // The program folder's own catalogue comes first, so that changes made there count; the one
    // under defaults is tried only when it is absent.
    QString catalogue = QDir(folder).filePath(QStringLiteral("kernel.dat"));
    if (!QFileInfo::exists(catalogue))
        catalogue = QDir(folder).filePath(QStringLiteral("defaults/kernel.dat"));
    // Tests whichever path was chosen above, so this fails only when both catalogues are absent.
    if (!QFileInfo::exists(catalogue)) {
        err << "tamrik-sim: no kernel catalogue kernel.dat in the program folder " << folder
            << " (TAMRIK_HOME, else the folder of tamrik-sim). Point TAMRIK_HOME at the program folder, or name "
               "the kernel with --loader-hex and --monitor-hex."
            << Qt::endl;
        return false;
    }
    QString why;
    const std::optional<sim::CatalogueKernel> k = sim::readCatalogueKernel(catalogue, kernel, &why);
    if (!k) {
        err << "tamrik-sim: " << why << ". Name another with --kernel, or the files with --loader-hex and --monitor-hex."
            << Qt::endl;
        return false;
    }
    // Both files are looked up before giving up, so that one run names the loader and the monitor
    // when both are absent.
    bool found = true;
    for (auto [role, path, field] : {std::tuple{"loader", k->loaderPath, &files.loader},
                                     {"monitor", k->monitorPath, &files.monitor}}) {
        *field = sim::findCatalogueFile(folder, path);
        // An empty path is the sign that the file was not found; the message then gives the place
        // where it was expected.
        if (field->isEmpty()) {
            err << "tamrik-sim: kernel " << k->name << " of " << catalogue << " names the " << role << " file " << path
                << ", which is not there: " << sim::catalogueFilePath(folder, path) << Qt::endl;
            found = false;
        }
    }
    if (!found) {
        err << "tamrik-sim: the loader and monitor kernel are not shipped: put your Intel HEX files there (README, "
               "\"Monitor kernels\"), or name them with --loader-hex and --monitor-hex. scripts/run.sh --sim serves "
               "the test kernel."
            << Qt::endl;
        return false;
    }
    // A record that is not relocatable, or has no patch address, leaves patch at 0 and the range
    // empty. takeKernel then uses the files unpatched and places the monitor at its file's lowest
    // address.
    if (k->relocatable && k->patch > 0) {
        files.patch = k->patch;
        files.start = k->start;
        files.end = k->end;
    }
    err << "tamrik-sim: kernel " << k->name << " of " << catalogue << ": " << files.loader << ", " << files.monitor
        << Qt::endl;
    return true;
}
}  // namespace

int main(int argc, char **argv) {
    // Has to come first: the parser takes its arguments from it, programFolder() asks it for the
    // program's directory, and the event loop that serves the terminal is its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamrik-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated target board on a pseudo-terminal. Prints the terminal's path on its first line\n"
        "and serves it until stopped: TAMRIK_COM1=<path> build/tamrik.\n"
        "The board waits in its bootstrap loader for the kernel that the program will send: without\n"
        "--loader-hex and --monitor-hex (or --running, --loader-length, --monitor-length) it takes\n"
        "the files that kernel.dat in the program folder names for --kernel (TAMRIK_HOME, else the\n"
        "folder of this program; before the program's first start its defaults/kernel.dat)."));
    parser.addHelpOption();
    // An option with a third text takes a value; one without is a plain switch. The parser does
    // not check the values, that happens as they are read below. Names are matched as text, so a
    // name changed here must change below as well.
    const QList<QCommandLineOption> options = {
        {QStringLiteral("kline"), QStringLiteral("Echo every byte, as a K-line interface does.")},
        {QStringLiteral("id"), QStringLiteral("Identification byte of the bootstrap loader (hex)."), QStringLiteral("hex")},
        {QStringLiteral("running"), QStringLiteral("Start with the monitor already running.")},
        {QStringLiteral("no-loader-ack"), QStringLiteral("The loader does not announce itself.")},
        {QStringLiteral("loader-length"), QStringLiteral("Bytes the bootstrap loader takes."), QStringLiteral("n")},
        {QStringLiteral("monitor-length"), QStringLiteral("Bytes the loader takes."), QStringLiteral("n")},
        {QStringLiteral("monitor-address"), QStringLiteral("Where the monitor is placed (hex)."), QStringLiteral("hex")},
        {QStringLiteral("family"), QStringLiteral("0 VELA, 1 QZ, 2 TESK (baud-rate generator)."), QStringLiteral("n")},
        {QStringLiteral("clock"), QStringLiteral("CPU clock in Hz."), QStringLiteral("hz")},
        {QStringLiteral("fill"), QStringLiteral("Content of memory never written (hex)."), QStringLiteral("hex")},
        {QStringLiteral("word"), QStringLiteral("Preset a memory word, e.g. F07E=1823 (hex)."), QStringLiteral("addr=value")},
        {QStringLiteral("follow-code"),
         QStringLiteral("A jumped-to program runs instruction by instruction until it reaches a break call.")},
        {QStringLiteral("program-ms"), QStringLiteral("A jumped-to program returns after ms (default: never)."), QStringLiteral("ms")},
        {QStringLiteral("drop-to-host"), QStringLiteral("Drop the n-th byte the target sends."), QStringLiteral("n")},
        {QStringLiteral("corrupt-to-host"), QStringLiteral("Invert the n-th byte the target sends."), QStringLiteral("n")},
        {QStringLiteral("drop-from-host"), QStringLiteral("The target misses the n-th byte it is sent."), QStringLiteral("n")},
        {QStringLiteral("corrupt-from-host"), QStringLiteral("The target receives the n-th byte inverted."), QStringLiteral("n")},
        {QStringLiteral("wrong-ack"), QStringLiteral("Invert the n-th acknowledge."), QStringLiteral("n")},
        {QStringLiteral("silent-after"), QStringLiteral("Say nothing after n bytes."), QStringLiteral("n")},
        {QStringLiteral("delay"), QStringLiteral("Every answer this many ms late."), QStringLiteral("ms")},
        {QStringLiteral("byte-gap"), QStringLiteral("Send answer bytes one by one with this gap."), QStringLiteral("ms")},
        {QStringLiteral("lying-writes"), QStringLiteral("Block writes acknowledge but store nothing.")},
        {QStringLiteral("wrong-checksum"), QStringLiteral("Invert the n-th checksum after C_GETCHECKSUM."), QStringLiteral("n")},
        {QStringLiteral("drop-echo"), QStringLiteral("K-line: no echo of the n-th byte the PC sends."), QStringLiteral("n")},
        {QStringLiteral("drop-echo-count"), QStringLiteral("Echoes dropped from --drop-echo on (default 1; -1 all)."),
         QStringLiteral("n")},
        {QStringLiteral("corrupt-echo"), QStringLiteral("K-line: the echo of the n-th byte the PC sends comes back inverted."),
         QStringLiteral("n")},
        {QStringLiteral("baud-paced"), QStringLiteral("Bytes take 10 bit times at this rate, both ways (default: unpaced)."),
         QStringLiteral("baud")},
        {QStringLiteral("turnaround-us"), QStringLiteral("The target starts an answer this many microseconds late."),
         QStringLiteral("us")},
        {QStringLiteral("loader-hex"), QStringLiteral("Take exactly the loader of this Intel HEX file."), QStringLiteral("file")},
        {QStringLiteral("monitor-hex"), QStringLiteral("Take exactly the monitor of this Intel HEX file; it lands at its own address."),
         QStringLiteral("file")},
        {QStringLiteral("patch-address"), QStringLiteral("Relocatable kernel moved here: the loader patched, the monitor placed here (hex)."),
         QStringLiteral("hex")},
        {QStringLiteral("kernel-start"), QStringLiteral("Kernel start address for the patch (hex; default: the monitor file's lowest)."),
         QStringLiteral("hex")},
        {QStringLiteral("kernel-end"), QStringLiteral("Kernel end address for the patch (hex; default: the monitor file's highest)."),
         QStringLiteral("hex")},
        {QStringLiteral("kernel"), QStringLiteral("Kernel of the catalogue to serve (default VELA_DEFAULT, with --kline VELA_KLINE)."),
         QStringLiteral("name")},
        {QStringLiteral("trace"), QStringLiteral("Print every byte in and out on stderr.")},
        {QStringLiteral("flash-entry"), QStringLiteral("A flash driver is called here (hex), with the flash of the --flash options."),
         QStringLiteral("hex")},
        {QStringLiteral("flash-sectors"), QStringLiteral("The flash's sectors: first start, length (hex) and count (default 010000:1000:16)."),
         QStringLiteral("start:length:count")},
        {QStringLiteral("flash-mode"), QStringLiteral("The driver's function codes: 0 Tamrik, 1 Pravok driver mode."), QStringLiteral("n")},
        {QStringLiteral("flash-blank"), QStringLiteral("Value of an erased flash byte (hex, default FF)."), QStringLiteral("hex")},
        {QStringLiteral("flash-module"), QStringLiteral("Module number the sector erase expects (default 0)."), QStringLiteral("n")},
        {QStringLiteral("flash-wordline"), QStringLiteral("Bytes of a wordline (hex, default 100)."), QStringLiteral("hex")},
        {QStringLiteral("flash-program-ms"), QStringLiteral("Driver time of one burst."), QStringLiteral("ms")},
        {QStringLiteral("flash-erase-ms"), QStringLiteral("Driver time of one erase."), QStringLiteral("ms")},
        {QStringLiteral("flash-status"), QStringLiteral("The driver's status words by index (hex, comma-separated)."),
         QStringLiteral("words")},
    };
    parser.addOptions(options);
    // Does not return for --help or an unknown option: Qt prints its text and ends the program.
    parser.process(app);

    QTextStream err(stderr);
    sim::SimOptions o;
    bool ok = true;
    // Leaves the field at its default when the option is absent. A bad value is reported without
    // stopping, so one run can name several of them.
    const auto integer = [&](const char *name, int base, auto &field) {
        const QString key = QLatin1String(name);
        if (!parser.isSet(key))
            return;
        qint64 v = 0;
        if (!number(parser.value(key), base, v)) {
            err << "tamrik-sim: bad value for --" << key << ": " << parser.value(key) << Qt::endl;
            ok = false;
            return;
        }
        // The parameter is a reference, so its type is stripped of that before the cast. This lets
        // one lambda fill bytes, ints and 32-bit addresses alike.
        field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    };
    // Read before the launch is settled, because it also picks the default kernel and is handed to
    // patchLoader.
    o.kline = parser.isSet(QStringLiteral("kline"));
    o.monitorRunning = parser.isSet(QStringLiteral("running"));
    o.loaderAck = !parser.isSet(QStringLiteral("no-loader-ack"));
    o.lyingWrites = parser.isSet(QStringLiteral("lying-writes"));
    integer("id", 16, o.identification);
    integer("loader-length", 10, o.loaderLength);
    integer("monitor-length", 10, o.monitorLength);
    integer("monitor-address", 16, o.monitorAddress);
    integer("family", 10, o.family);
    integer("fill", 16, o.fill);
    integer("program-ms", 10, o.programRunMs);
    integer("drop-to-host", 10, o.dropToHost);
    integer("corrupt-to-host", 10, o.corruptToHost);
    integer("drop-from-host", 10, o.dropFromHost);
    integer("corrupt-from-host", 10, o.corruptFromHost);
    integer("wrong-ack", 10, o.wrongAck);
    integer("silent-after", 10, o.silentAfter);
    integer("delay", 10, o.answerDelayMs);
    integer("byte-gap", 10, o.byteGapMs);
    integer("wrong-checksum", 10, o.wrongChecksum);
    integer("drop-echo", 10, o.dropEcho);
    integer("drop-echo-count", 10, o.dropEchoCount);
    integer("corrupt-echo", 10, o.corruptEcho);
    integer("baud-paced", 10, o.pacedBaud);
    integer("turnaround-us", 10, o.turnaroundUs);
    if (parser.isSet(QStringLiteral("clock"))) {
        o.clockHz = parser.value(QStringLiteral("clock")).toDouble(&ok);
        if (!ok)
            err << "tamrik-sim: bad value for --clock" << Qt::endl;
    }
    // May be given several times. F07E=1823 splits into two parts and presets the word at 0xF07E
    // with 0x1823; for an address given twice the later value replaces the earlier one.
    for (const QString &w : parser.values(QStringLiteral("word"))) {
        const QStringList parts = w.split(QLatin1Char('='));
        qint64 address = 0, value = 0;
        if (parts.size() != 2 || !number(parts[0], 16, address) || !number(parts[1], 16, value)) {
            err << "tamrik-sim: bad --word " << w << Qt::endl;
            ok = false;
            continue;
        }
        o.words.insert(quint32(address), quint16(value));
    }
    sim::FlashOptions flash;
    // Emptied because the sectors are appended one by one further down; whatever the list held
    // before would stay in front of them.
    flash.sectors = {};
    integer("flash-entry", 16, flash.entry);
    integer("flash-mode", 10, flash.mode);
    integer("flash-blank", 16, flash.blank);
    integer("flash-module", 10, flash.module);
    integer("flash-wordline", 16, flash.wordline);
    integer("flash-program-ms", 10, flash.programMs);
    integer("flash-erase-ms", 10, flash.eraseMs);
    if (parser.isSet(QStringLiteral("flash-status")))
        for (const QString &w : parser.value(QStringLiteral("flash-status")).split(QLatin1Char(','))) {
            qint64 value = 0;
            // The words are kept in the order given, since the driver picks them by index. An
            // empty entry, as in "1,,2", is not a number and is refused rather than skipped, which
            // would shift the words after it.
            if (!number(w, 16, value) || value < 0 || value > 0xFFFF) {
                err << "tamrik-sim: bad --flash-status word " << w << Qt::endl;
                ok = false;
            }
            flash.statusWords << quint16(value);
        }
    {
        const QStringList parts = parser.value(QStringLiteral("flash-sectors")).split(QLatin1Char(':'));
        // With these defaults the loop below makes 16 sectors of 4 KB, at 010000, 011000 and so on
        // up to 01F000, so the flash ends just before 020000.
        qint64 start = 0x010000, length = 0x1000, count = 16;
        // Without the option the split text has no use and the defaults stand. With it, all three
        // parts are needed. The last sector may end exactly at the top of the 24-bit address
        // space: FF0000:1000:16 gives 0x1000000 and passes, a count of 17 does not.
        if (parser.isSet(QStringLiteral("flash-sectors")) &&
            (parts.size() != 3 || !number(parts[0], 16, start) || !number(parts[1], 16, length) ||
             !number(parts[2], 10, count) || length < 1 || count < 1 || start + length * count > 0x1000000)) {
            err << "tamrik-sim: bad --flash-sectors " << parser.value(QStringLiteral("flash-sectors")) << Qt::endl;
            ok = false;
        }
        for (qint64 n = 0; n < count; ++n)
            flash.sectors << sim::FlashSector{quint32(start + n * length), quint32(length)};
    }
    if (!ok)
        return 2;
    // Told nothing about the launch, the board takes the kernel the program sends.
    static const char *const launchOptions[] = {"loader-hex", "monitor-hex", "running", "loader-length",
                                                "monitor-length"};
    // An explicit --kernel takes the catalogue even together with --running or a length. Otherwise
    // one option of the list is enough to leave it out: --loader-length 64 alone gives a board
    // that takes 64 bytes, whatever they are. --monitor-address is not in the list, as it works
    // with either source.
    const bool fromCatalogue =
        parser.isSet(QStringLiteral("kernel")) ||
        std::none_of(std::begin(launchOptions), std::end(launchOptions),
                     [&](const char *name) { return parser.isSet(QLatin1String(name)); });
    // Refused rather than ranked: --kernel has already chosen the catalogue, so the named files
    // would be left unread without a word.
    if (parser.isSet(QStringLiteral("kernel")) &&
        (parser.isSet(QStringLiteral("loader-hex")) || parser.isSet(QStringLiteral("monitor-hex")))) {
        err << "tamrik-sim: --kernel takes its files from the catalogue; give it or --loader-hex and --monitor-hex"
            << Qt::endl;
        return 2;
    }
    // The name given wins; without one the interface decides, since the K-line has a kernel of its
    // own.
    const QString kernel = parser.isSet(QStringLiteral("kernel")) ? parser.value(QStringLiteral("kernel"))
                           : o.kline ? QStringLiteral("VELA_KLINE")
                                     : QStringLiteral("VELA_DEFAULT");
    LaunchFiles files;
    // The order matters: one of the two sources fills files, and only if that worked does
    // takeKernel read them into the options. Both print their own reason, so nothing is added
    // here.
    if (!(fromCatalogue ? filesFromCatalogue(kernel, files, err) : filesFromOptions(parser, files, err)) ||
        !takeKernel(files, parser.isSet(QStringLiteral("monitor-address")), o, err))
        return 2;

    // The target takes the options by value, so o has to be complete by now. It is declared before
    // the driver, the follower and the server and is therefore destroyed after them.
    sim::SimTarget target(o);
    sim::SimFlash driver(flash);
    // The other flash options are parsed in either case, but without an entry address there is
    // nothing for the monitor to call.
    if (parser.isSet(QStringLiteral("flash-entry")))
        driver.install(target);
    sim::CodeFollower follower;
    // Without the follower, a program jumped to where no routine is set runs for --program-ms, or
    // for good by default.
    if (parser.isSet(QStringLiteral("follow-code")))
        follower.install(target);
    sim::PtyServer server(target);
    // Opened before the path is printed, so that whoever reads the path finds a terminal behind
    // it. The exit code 1 tells this failure from the 2 for bad values and kernel files.
    if (!server.open()) {
        err << "tamrik-sim: " << server.errorString() << Qt::endl;
        return 1;
    }
    // The lambdas hold err by reference. That works because it was declared before the target and
    // the server and so outlives both.
    QObject::connect(&target, &sim::SimTarget::protocolError,
                     [&err](const QString &what) { err << "tamrik-sim: " << what << Qt::endl; });
    if (parser.isSet(QStringLiteral("trace"))) {
        // The arrows are seen from the PC: "<-" marks what the board sends it, "->" below marks
        // what the terminal received from it.
        QObject::connect(&target, &sim::SimTarget::toHost, [&err](const QByteArray &b) {
            err << "<- " << b.toHex(' ') << Qt::endl;
        });
        QObject::connect(&server, &sim::PtyServer::received, [&err](const QByteArray &b) {
            err << "-> " << b.toHex(' ') << Qt::endl;
        });
    }
    // The one thing this code writes to stdout itself; messages and the trace go to stderr, so a
    // script can take the first line as the path.
    std::printf("%s\n", qPrintable(server.slavePath()));
    // Into a pipe or a file stdout is buffered, and the event loop below keeps running. Without
    // the flush a script waiting for the path would get nothing.
    std::fflush(stdout);
    return app.exec();
}
