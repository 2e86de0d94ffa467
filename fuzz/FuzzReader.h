#pragma once
// Shared by the reader fuzz targets: the input goes through a file, since the
// readers take a file name, and what the reader leaves is checked, so a
// range outside the image is a crash the fuzzer reports.
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline int RunReader(const uint8_t *data, size_t size, int32_t (*read)(const QString &)) {
    // Created once: a new folder per input would cost more than the read.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input"));

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    f.close();

    MMemory::InitMemory();
    MSelections::ClearSelections();
    // The buffer is bounded, but a fresh one keeps each run's cost alike.
    TerminalLog::instance().ClearTerminal();
    if (read(path) != 0)
        std::abort();   // the file exists, so it must be read

    const auto &list = MSelections::SelectionList;
    if (list.SelectionCount < 0 || list.SelectionCount > MSelections::MaxRanges)
        std::abort();
    for (int i = 0; i < list.SelectionCount; ++i) {
        const int32_t start = list.SelectionStart[size_t(i)], end = list.SelectionEnd[size_t(i)];
        if (start > end || !MMemory::InImage(start) || !MMemory::InImage(end) ||
            !MMemory::IsDefined(start) || !MMemory::IsDefined(end))
            std::abort();
    }
    return 0;
}

} // namespace fuzz
