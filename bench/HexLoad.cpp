// tamrik-bench-hex: program images of 16 MiB beside objcopy, in pairs.
//   tamrik-bench-hex [--rounds n]    Intel HEX and S-record load, Intel HEX
//                                    save: our time and peak memory against
//                                    objcopy's on the same files, per round
//                                    and the median of the ratios
//   tamrik-bench-hex FILE            loads one HEX or S-record file
//   tamrik-bench-hex --save BIN OUT  loads a binary image, saves it as HEX
// Our figures are the operation's own time; objcopy's the whole process
// (its start is a millisecond). Peak memory is each process's largest
// resident set.
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Linux counts ru_maxrss in KiB, so dividing by 1024 gives MiB. The figure covers the whole life
// of the process up to this call, not just the load.
double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int LoadOne(const QString &file) {
    QFile f(file);
    char first = 0;
    // An empty file opens but has no first byte, so it ends here too, with exit code 1.
    if (!f.open(QIODevice::ReadOnly) || !f.getChar(&first)) {
        std::fprintf(stderr, "tamrik-bench-hex: cannot read %s\n", qPrintable(file));
        return 1;
    }
    f.close();
    MMemory::InitMemory();
    // The clock starts after InitMemory, so preparing the image is not in the time, though its
    // pages do count towards the peak.
    QElapsedTimer t;
    t.start();
    // One character decides the format: S or s goes to the S-record reader, anything else to the
    // HEX reader.
    const int32_t result = (first == 'S' || first == 's') ? MFiles::ReadSRecFile(file) : MFiles::ReadHexFile(file);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double bytes = double(MSelections::SelectedByteCount());
    // The bare time must stay first in the output, because Run parses the number at its start.
    std::printf("%.3f ms\n%s: %.0f bytes in %d ranges, %.1f ms (%.1f MB/s), peak memory %.1f MB\n", ms,
                result == 0 ? "read" : "failed", bytes, int(MSelections::SelectionList.SelectionCount), ms,
                bytes / 1048576.0 / (ms / 1000.0), PeakMb());
    return result == 0 ? 0 : 1;
}

int SaveOne(const QString &bin, const QString &out) {
    MMemory::InitMemory();
    // The image is loaded before the timer starts, so only the HEX writing is measured.
    if (MFiles::ReadBinFile(bin, 0) != 0)
        return 1;
    QElapsedTimer t;
    t.start();
    const int32_t result = MFiles::WriteHexFile(out, 16, 4);
    // The time is printed even after a failed save; the exit code is what makes Run discard it.
    std::printf("%.3f ms\n", double(t.nsecsElapsed()) / 1e6);
    return result == 0 ? 0 : 1;
}

struct Figure {
    // A negative ms marks a run that gave no valid result, and main tests for that.
    double ms = -1, peakMb = 0;
};

// Runs a program; its time is the first line it prints (ours) or the wall
// time (objcopy); its peak memory from the system.
Figure Run(const std::vector<std::string> &args, bool ownTime) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    // Started before the fork, so the wall time takes in process creation, exec and exit.
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. Status 127 makes the parent drop the run, and _exit leaves
        // output buffered before the fork from being printed twice.
        _exit(127);
    }
    // While the parent held this write end open, the read loop below would never see end of file.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // Draining the pipe before waiting keeps a child with much output from blocking on a full
    // pipe.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so an earlier, larger process cannot raise the
    // peak.
    wait4(pid, &status, 0, &usage);
    Figure f;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return f;
    // atof stops at the first character that is not part of the number: "12.500 ms" gives 12.5.
    f.ms = ownTime ? std::atof(text.c_str()) : double(wall.nsecsElapsed()) / 1e6;
    f.peakMb = double(usage.ru_maxrss) / 1024.0;
    return f;
}

// Needs at least one value. With an even count it takes the upper of the middle two: of four
// sorted values, v[2].
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && !args[1].startsWith(QLatin1String("--")))
        return LoadOne(QFileInfo(args[1]).absoluteFilePath());
    if (args.size() == 4 && args[1] == QLatin1String("--save"))
        return SaveOne(QFileInfo(args[2]).absoluteFilePath(), QFileInfo(args[3]).absoluteFilePath());
    int rounds = 5;
    // Text that is not a number converts to 0, which max raises to one round, as it does negative
    // values.
    if (args.size() == 3 && args[1] == QLatin1String("--rounds"))
        rounds = std::max(1, args[2].toInt());
    else if (args.size() != 1) {
        std::fprintf(stderr, "usage: tamrik-bench-hex [--rounds n] | FILE | --save BIN OUT\n");
        return 2;
    }

    QTemporaryDir dir;
    const auto path = [&dir](const char *name) { return dir.filePath(QLatin1String(name)).toStdString(); };
    // Our side runs this same program again as a child, so each operation gets a fresh process and
    // its own peak memory.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string bin = path("image.bin"), hex = path("image.hex"), srec = path("image.srec");
    {
        QFile f(QString::fromStdString(bin));
        QByteArray data(16 << 20, Qt::Uninitialized);
        // The fixed seed gives the same image on each run. The top byte is used because the low
        // bits of such a generator repeat quickly; the first step leaves x at 87628868, which
        // yields byte 5.
        uint32_t x = 12345;
        for (char &c : data) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 1;
    }
    // Besides making the input files, this shows whether objcopy runs at all: a failed exec comes
    // back as a negative ms.
    if (Run({"objcopy", "-I", "binary", "-O", "ihex", bin, hex}, false).ms < 0 ||
        Run({"objcopy", "-I", "binary", "-O", "srec", bin, srec}, false).ms < 0) {
        std::fprintf(stderr, "tamrik-bench-hex: objcopy is needed\n");
        return 1;
    }
    std::printf("16 MiB image: Intel HEX %.1f MB, S-record %.1f MB; %d rounds, ours beside objcopy\n",
                double(QFileInfo(QString::fromStdString(hex)).size()) / 1e6,
                double(QFileInfo(QString::fromStdString(srec)).size()) / 1e6, rounds);
    struct Pair {
        const char *name;
        std::vector<std::string> ours, theirs;
        // One ratio for each round in which both programs succeeded, so the two vectors keep equal
        // length.
        std::vector<double> time, memory;
    };
    std::vector<Pair> pairs = {
        {"HEX load", {self, hex}, {"objcopy", "-I", "ihex", "-O", "binary", hex, path("out.bin")}, {}, {}},
        {"S-record load", {self, srec}, {"objcopy", "-I", "srec", "-O", "binary", srec, path("out.bin")}, {}, {}},
        {"HEX save", {self, "--save", bin, path("ours.hex")}, {"objcopy", "-I", "binary", "-O", "ihex", bin, path("theirs.hex")},
         {}, {}},
    };
    bool failed = false;
    for (int round = 1; round <= rounds; ++round)
        for (Pair &p : pairs) {
            const Figure ours = Run(p.ours, true), theirs = Run(p.theirs, false);
            // A failure on either side drops the round for this pair only; the others go on, and
            // the exit code becomes 1.
            if (ours.ms < 0 || theirs.ms < 0) {
                failed = true;
                continue;
            }
            // Below 1 means ours is faster: 50 ms against 100 ms gives 0.50.
            p.time.push_back(ours.ms / theirs.ms);
            p.memory.push_back(ours.peakMb / theirs.peakMb);
            std::printf("  %-14s %7.1f ms %6.1f MB   objcopy %7.1f ms %6.1f MB   time %.2f x, memory %.2f x\n", p.name,
                        ours.ms, ours.peakMb, theirs.ms, theirs.peakMb, ours.ms / theirs.ms,
                        ours.peakMb / theirs.peakMb);
        }
    std::printf("median of the rounds:\n");
    // A pair with no successful round is left out, which also keeps Median from indexing an empty
    // vector.
    for (const Pair &p : pairs)
        if (!p.time.empty())
            std::printf("  %-14s time %.2f x objcopy's, peak memory %.2f x\n", p.name, Median(p.time), Median(p.memory));
    return failed ? 1 : 0;
}
