// Loads one Intel HEX or S-record file into the memory image and prints the
// time it took and the memory the process used, so it can be timed beside
// objcopy converting the same file:
//   tamrik-bench-hex FILE
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tamrik-bench-hex FILE\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // S-records start with "S", Intel HEX with ":".
    QFile f(file);
    char first = 0;
    if (!f.open(QIODevice::ReadOnly) || !f.getChar(&first)) {
        std::fprintf(stderr, "tamrik-bench-hex: cannot read %s\n", argv[1]);
        return 1;
    }
    f.close();
    MMemory::InitMemory();
    QElapsedTimer t;
    t.start();
    const int32_t result = (first == 'S' || first == 's') ? MFiles::ReadSRecFile(file) : MFiles::ReadHexFile(file);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double bytes = double(MSelections::SelectedByteCount());
    std::printf("%s: %.0f bytes in %d ranges, %.1f ms (%.1f MB/s), peak memory %.1f MB\n", result == 0 ? "read" : "failed",
                bytes, int(MSelections::SelectionList.SelectionCount), ms, bytes / 1048576.0 / (ms / 1000.0),
                double(usage.ru_maxrss) / 1024.0);
    return result == 0 ? 0 : 1;
}
