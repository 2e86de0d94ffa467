#pragma once
// The simulator's own reading of the program's kernel catalogue ("kernel.dat"),
// so that tamrik-sim can serve the kernel the program will send without
// being told the files.

#include <QString>

#include <optional>

namespace sim {

// One kernel record as the launch needs it.
struct CatalogueKernel {
    QString name;
    QString loaderPath;   // as the catalogue writes them: backslashes, any case
    QString monitorPath;
    bool relocatable = false;
    quint32 start = 0, end = 0, patch = 0;
};

// The record named `name` (case ignored) of the catalogue file; nullopt with
// the reason in *why when the file cannot be read or holds no such kernel.
std::optional<CatalogueKernel> readCatalogueKernel(const QString &file, const QString &name, QString *why = nullptr);

// The file a catalogue path names, as the program finds it: relative to the
// program folder, a drive standing for "/", backslashes as separators and
// every component matched without regard to case. Empty when there is none.
QString findCatalogueFile(const QString &programFolder, const QString &path);

// Where the file would be, for a message: the path joined as written.
QString catalogueFilePath(const QString &programFolder, const QString &path);

}  // namespace sim
