// tamrik-sim: a simulated board on a pseudo-terminal. Prints the terminal's
// path on its first line and serves it until killed:
//   TAMRIK_COM1=$(path) tamrik
#include "sim/KernelImage.h"
#include "sim/PtyServer.h"
#include "sim/SimTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <utility>

namespace {
bool number(const QString &text, int base, qint64 &value) {
    bool ok = false;
    QString t = text.trimmed();
    if (base == 16 && t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    value = t.toLongLong(&ok, base);
    return ok;
}
// The launch as the kernel files give it.
bool takeKernel(const QCommandLineParser &parser, sim::SimOptions &o, QTextStream &err) {
    const auto read = [&](const char *option) -> std::optional<sim::HexImage> {
        QString why;
        auto image = sim::readIntelHexFile(parser.value(QLatin1String(option)), &why);
        if (!image)
            err << "tamrik-sim: " << why << Qt::endl;
        else
            for (const QString &w : image->warnings)
                err << "tamrik-sim: " << parser.value(QLatin1String(option)) << ": " << w << Qt::endl;
        return image;
    };
    std::optional<sim::HexImage> loader, monitor;
    if (parser.isSet(QStringLiteral("loader-hex")) && !(loader = read("loader-hex")))
        return false;
    if (parser.isSet(QStringLiteral("monitor-hex")) && !(monitor = read("monitor-hex")))
        return false;
    qint64 patch = 0, start = monitor ? monitor->lowest() : 0, end = monitor ? monitor->highest() : 0;
    for (auto [name, field] : {std::pair{"patch-address", &patch}, {"kernel-start", &start}, {"kernel-end", &end}}) {
        const QString key = QLatin1String(name);
        if (parser.isSet(key) && !number(parser.value(key), 16, *field)) {
            err << "tamrik-sim: bad value for --" << key << ": " << parser.value(key) << Qt::endl;
            return false;
        }
    }
    if (patch > 0 && loader && (start == 0 || end == 0)) {
        err << "tamrik-sim: --patch-address needs the monitor file or --kernel-start and --kernel-end" << Qt::endl;
        return false;
    }
    if (loader) {
        if (patch > 0)
            sim::patchLoader(*loader, quint32(start), quint32(end), quint32(patch), o.kline);
        o.expectedLoader = loader->sendOrder();
    }
    if (monitor) {
        o.expectedMonitor = monitor->sendOrder();
        if (!parser.isSet(QStringLiteral("monitor-address")))
            o.monitorAddress = patch > 0 ? quint32(patch) : monitor->lowest();
    }
    return true;
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamrik-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated target board on a pseudo-terminal."));
    parser.addHelpOption();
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
        {QStringLiteral("trace"), QStringLiteral("Print every byte in and out on stderr.")},
    };
    parser.addOptions(options);
    parser.process(app);

    QTextStream err(stderr);
    sim::SimOptions o;
    bool ok = true;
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
        field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    };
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
    integer("baud-paced", 10, o.pacedBaud);
    integer("turnaround-us", 10, o.turnaroundUs);
    if (parser.isSet(QStringLiteral("clock"))) {
        o.clockHz = parser.value(QStringLiteral("clock")).toDouble(&ok);
        if (!ok)
            err << "tamrik-sim: bad value for --clock" << Qt::endl;
    }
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
    if (!ok || !takeKernel(parser, o, err))
        return 2;

    sim::SimTarget target(o);
    sim::PtyServer server(target);
    if (!server.open()) {
        err << "tamrik-sim: " << server.errorString() << Qt::endl;
        return 1;
    }
    QObject::connect(&target, &sim::SimTarget::protocolError,
                     [&err](const QString &what) { err << "tamrik-sim: " << what << Qt::endl; });
    if (parser.isSet(QStringLiteral("trace"))) {
        QObject::connect(&target, &sim::SimTarget::toHost, [&err](const QByteArray &b) {
            err << "<- " << b.toHex(' ') << Qt::endl;
        });
        QObject::connect(&server, &sim::PtyServer::received, [&err](const QByteArray &b) {
            err << "-> " << b.toHex(' ') << Qt::endl;
        });
    }
    std::printf("%s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);
    return app.exec();
}
