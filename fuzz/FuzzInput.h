#pragma once
// Shared by the fuzz targets: the application object, a scratch program
// folder, and the input written to a file there, since every reader takes a
// file name.
#include "core/MMisc.h"
#include "core/TerminalLog.h"

#include <QCoreApplication>
#include <QList>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The folder every target works in; created once, it is the program folder.
inline const QString &Folder() {
    // Created once: a new folder per input would cost more than the read.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const bool set = (MMisc::SetProgramFolder(dir.path()), true);
    (void)set;
    return dir.path();
}

// Writes the input under the name in the folder and gives its path; a fresh
// terminal buffer keeps each run's cost alike.
inline QString WriteInput(const QString &name, const uint8_t *data, size_t size) {
    const QString path = Folder() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    f.close();
    TerminalLog::instance().ClearTerminal();
    return path;
}

// A broken promise of the reader, named: the fuzzer reports it as a crash.
inline void Require(bool holds, const char *what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken: %s\n", what);
    std::abort();
}

// A file of the folder, whole.
inline QByteArray ReadBack(const QString &name) {
    QFile f(Folder() + QLatin1Char('/') + name);
    Require(f.open(QIODevice::ReadOnly), "the file written is there");
    return f.readAll();
}

// Two files written one from the other's read are the same; else the first
// line that differs is shown.
inline void RequireSameFile(const QString &first, const QString &second) {
    const QList<QByteArray> a = ReadBack(first).split('\n'), b = ReadBack(second).split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i)) {
            std::fprintf(stderr, "fuzz: line %d: \"%s\" then \"%s\"\n", int(i + 1), a.value(i).constData(),
                         b.value(i).constData());
            Require(false, "read back to the same file");
        }
}

} // namespace fuzz
