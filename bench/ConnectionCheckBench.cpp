// The idle connected program: build/tamrik, connected to tamrik-sim over its
// pseudo-terminal by a start-up script, then left alone. Prints the program's
// CPU use and the connection check's traffic over the measured seconds, with
// the check on (every 10 ms) and, for comparison, off.
//   tamrik-bench-check [seconds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Looks beside the bench's own executable, so the current directory does not matter.
QString Beside(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

// Waits inside an event loop, so Run's handler keeps draining the simulator's trace meanwhile. A
// plain sleep would leave those bytes uncounted until later.
void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Copies recursively and stops at the first failure; a missing source folder counts as one. Hidden
// entries are not listed and so not copied.
bool CopyTree(const QString &from, const QString &to) {
    QDir source(from);
    if (!source.exists())
        return false;
    QDir().mkpath(to);
    for (const QFileInfo &entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // QFile::copy refuses to overwrite, so an existing target is removed first. The comma
        // drops the result of remove(), which is false whenever there was nothing to remove.
        if (entry.isDir() ? !CopyTree(entry.filePath(), target)
                          : !(QFile::remove(target), QFile::copy(entry.filePath(), target)))
            return false;
    }
    return true;
}

// CPU time of a process so far, from /proc.
bool CpuSeconds(qint64 pid, double &seconds) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may itself hold blanks or parentheses, so
    // splitting starts two characters after the last ")". That makes fields[0] the line's field 3,
    // and fields[11] and fields[12] its fields 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return false;
    // utime and stime are fields 14 and 15 of the whole line.
    seconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    return true;
}

// The bytes that the simulator's trace shows in each direction.
struct Traffic {
    qint64 toTarget = 0, fromTarget = 0;
    QByteArray pending;
    // Output arrives in chunks that can end in the middle of a line; the unfinished rest stays in
    // pending until the next call completes it.
    void Take(const QByteArray &text) {
        pending += text;
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            // After the three-character arrow each byte takes two digits and a blank, except that
            // the last has no blank, hence the + 1. "-> 55 AA" has 8 characters: (8 - 3 + 1) / 3 =
            // 2 bytes.
            const qint64 bytes = line.size() > 3 ? (line.size() - 3 + 1) / 3 : 0;
            if (line.startsWith("-> "))
                toTarget += bytes;
            else if (line.startsWith("<- "))
                fromTarget += bytes;
        }
    }
};

// One run: the simulator, the program connected through a script, the
// measurement. False with a message when something did not start.
bool Run(bool check, int seconds) {
    // Declared before both processes and therefore destroyed after them: on an early return the
    // QProcess destructors end the children before their folder is removed. The fixtures are
    // copied second and replace default files of the same name.
    QTemporaryDir home;
    if (!CopyTree(Beside(QStringLiteral("defaults")), home.path()) ||
        !CopyTree(QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel"), home.path())) {
        std::fprintf(stderr, "cannot prepare a program folder\n");
        return false;
    }
    QFile ini(home.filePath(QStringLiteral("default.ini")));
    // With the check on, the condition ends at its first term and the settings file stays as
    // copied.
    if (!check && (!ini.open(QIODevice::Append) || ini.write("[COMMUNICATION]\r\nCHECKCONNECTION=0\r\n") < 0)) {
        std::fprintf(stderr, "cannot switch the check off\n");
        return false;
    }
    ini.close();
    QFile script(home.filePath(QStringLiteral("connect.scm")));
    // The log is switched on before connecting, because the wait below recognises the connection
    // by its message in LOG.TXT.
    if (!script.open(QIODevice::WriteOnly) || script.write("_logfile ON\r\n_connect NOPROMPT\r\n") < 0)
        return false;
    script.close();

    QProcess sim;
    Traffic traffic;
    // The trace comes over standard error; standard output is left for the line that names the
    // pseudo-terminal.
    QObject::connect(&sim, &QProcess::readyReadStandardError, [&] { traffic.Take(sim.readAllStandardError()); });
    sim.start(Beside(QStringLiteral("tamrik-sim")), {QStringLiteral("--running"), QStringLiteral("--trace")});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "tamrik-sim did not start\n");
        return false;
    }
    const QByteArray first = sim.readLine().trimmed();
    // Takes the word after the first "=": "x=/dev/pts/5 y" gives "/dev/pts/5". Without a "=",
    // indexOf returns -1 and the line's first word is taken.
    const QByteArray pty = first.mid(first.indexOf('=') + 1).split(' ').value(0);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIK_HOME"), home.path());
    env.insert(QStringLiteral("TAMRIK_COM1"), QString::fromLocal8Bit(pty));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An inherited batch setting would make the program exit after its script, leaving no idle
    // program to measure.
    env.remove(QStringLiteral("TAMRIK_BATCH"));
    program.setProcessEnvironment(env);
    program.start(Beside(QStringLiteral("tamrik")), {script.fileName()});
    if (!program.waitForStarted(5000)) {
        std::fprintf(stderr, "tamrik did not start\n");
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    QFile log(home.filePath(QStringLiteral("LOG.TXT")));
    // The log is reopened every 100 ms, since it may not exist yet at first, and the wait is given
    // up after 10 seconds.
    for (;;) {
        if (log.open(QIODevice::ReadOnly)) {
            const bool connected = log.readAll().contains("successfully launched");
            log.close();
            if (connected)
                break;
        }
        if (waited.elapsed() > 10000) {
            std::fprintf(stderr, "tamrik did not connect\n");
            program.kill();
            return false;
        }
        Pause(100);
    }
    Pause(1000);   // start-up's last steps and the first ticks
    double before = 0, after = 0;
    if (!CpuSeconds(program.processId(), before))
        return false;
    // The counters have been running since the simulator started, so a copy serves as baseline and
    // only the difference is reported.
    const Traffic start = traffic;
    Pause(seconds * 1000);
    if (!CpuSeconds(program.processId(), after))
        return false;
    QFile logAfter(home.filePath(QStringLiteral("LOG.TXT")));
    // Read before the program is killed. A run that lost its connection still prints its figures,
    // but marked, since they no longer describe a connected program.
    const bool lost = logAfter.open(QIODevice::ReadOnly) && logAfter.readAll().contains("Connection to target lost");
    program.kill();
    program.waitForFinished(5000);
    sim.kill();
    sim.waitForFinished(5000);

    // 0.35 s of CPU time over 10 s gives 3.5 %.
    const double cpu = (after - before) / seconds * 100.0;
    const double written = double(traffic.toTarget - start.toTarget) / seconds;
    const double read = double(traffic.fromTarget - start.fromTarget) / seconds;
    std::printf("check %-3s  CPU %5.2f %% of one core   to the target %7.1f bytes/s   from it %7.1f bytes/s%s\n",
                check ? "on" : "off", cpu, written, read, lost ? "   (the connection was reported lost!)" : "");
    return true;
}

} // namespace

// This machine's floor: what a bare 10 ms timer costs a Qt program here.
void BareTimer(int seconds) {
    QTimer tick;
    // Qt's default coarse timer may shift its ticks by some percent to save wake-ups; a precise
    // one holds the 10 ms.
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start(10);
    double before = 0, after = 0;
    CpuSeconds(QCoreApplication::applicationPid(), before);
    Pause(seconds * 1000);
    CpuSeconds(QCoreApplication::applicationPid(), after);
    std::printf("a bare 10 ms timer  CPU %5.2f %% of one core\n", (after - before) / seconds * 100.0);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number; the lower bound of 1 keeps the later divisions by
    // seconds away from zero.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    std::printf("idle connected program over %d s (one test: 1 byte out, 2 bytes back)\n", seconds);
    BareTimer(seconds);
    // The comparison run without the check is skipped when the first run fails.
    const bool ok = Run(true, seconds) && Run(false, seconds);
    return ok ? 0 : 1;
}
