// Reading and writing a multi-megabyte program image in each file format,
// beside objcopy and srec_cat converting the same data (when installed; their
// figures include starting the process and writing the converted file).
// Prints milliseconds and MB/s of image bytes.
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "files/MFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// The converters' arguments below repeat this address as the text 0x10000, so both have to change
// together.
constexpr int32_t Base = 0x10000;
constexpr int32_t Length = 8 * 1024 * 1024;

void Fill() {
    MMemory::InitMemory();
    MSelections::ClearSelections();
    // A fixed seed gives the same image on each run, which keeps timings comparable. The
    // multiplication wraps at 32 bits, and the top byte is used because the low bits of such a
    // generator repeat after short periods.
    uint32_t x = 12345;
    for (int32_t i = 0; i < Length; ++i) {
        x = x * 1664525u + 1013904223u;
        MMemory::PutByte(Base + i, uint8_t(x >> 24));
        MMemory::SetDefined(Base + i, true);
    }
    // The end address is inclusive, hence the - 1: the selection covers 0x10000 to 0x80FFFF.
    MSelections::AddSelection(Base, Base + Length - 1);
}

// The rate counts image bytes, not the larger text file: 8 MB in 400 ms is 20 MB/s whatever the
// format.
void Print(const char *what, qint64 ns, const QString &file) {
    const double ms = double(ns) / 1e6;
    std::printf("  %-34s %9.1f ms %8.1f MB/s   (file %.1f MB)\n", what, ms, Length / 1048576.0 / (ms / 1000.0),
                double(QFileInfo(file).size()) / 1048576.0);
}

qint64 Time(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

void Tool(const char *what, const QString &program, const QStringList &args, const QString &file) {
    // A converter that is not installed just has no line in the output, and so does one that ends
    // with an error code.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return;
    QProcess p;
    const qint64 ns = Time([&] {
        p.start(program, args);
        // -1 waits without limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
    });
    if (p.exitCode() == 0)
        Print(what, ns, file);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    MMisc::SetProgramFolder(dir.path());
    MPreferences::InitSettings();
    MPreferences::SetDefaultPreferences();
    // Both file paths point into the temporary folder, which is removed at the end.
    MPreferences::PathLoad = MPreferences::PathSave = dir.path();
    const QString hex = dir.filePath(QStringLiteral("image.hex"));
    const QString srec = dir.filePath(QStringLiteral("image.s37"));
    const QString bin = dir.filePath(QStringLiteral("image.bin"));
    const QString out = dir.filePath(QStringLiteral("tool.bin"));

    std::printf("Program image of %d MB at %X\n", Length / 1048576, unsigned(Base));
    Fill();
    MFiles::WriteBinFile(bin, -1);   // the converters' input
    std::printf("Intel HEX, 32-bit addresses, 32-byte records\n");
    // The order matters from here on: the file written is the input of the read and of the two
    // converters that follow.
    Print("write", Time([&] { MFiles::WriteHexFile(hex, 32, 4); }), hex);
    Tool("objcopy binary -> ihex", QStringLiteral("objcopy"),
         {"-I", "binary", "-O", "ihex", "--change-addresses", "0x10000", bin, out}, out);
    Tool("srec_cat binary -> intel", QStringLiteral("srec_cat"),
         {bin, "-binary", "-offset", "0x10000", "-o", out, "-intel", "-obs=32"}, out);
    Print("read", Time([&] { MFiles::ReadHexFile(hex); }), hex);
    Tool("objcopy ihex -> binary", QStringLiteral("objcopy"), {"-I", "ihex", "-O", "binary", hex, out}, hex);
    // The negative offset moves the data back to address 0; otherwise srec_cat would put 64 KiB of
    // gap before it. objcopy starts a binary at the lowest address by itself.
    Tool("srec_cat intel -> binary", QStringLiteral("srec_cat"),
         {hex, "-intel", "-offset", "-0x10000", "-o", out, "-binary"}, hex);

    std::printf("S-record, format 37, 32-byte records\n");
    Print("write", Time([&] { MFiles::WriteSRecFile(srec, 32, 37); }), srec);
    // Forcing S3 records gives 32-bit addresses, as format 37 has them, so the files compared are
    // alike.
    Tool("objcopy binary -> srec", QStringLiteral("objcopy"),
         {"-I", "binary", "-O", "srec", "--srec-forceS3", "--change-addresses", "0x10000", bin, out}, out);
    Print("read", Time([&] { MFiles::ReadSRecFile(srec); }), srec);
    Tool("objcopy srec -> binary", QStringLiteral("objcopy"), {"-I", "srec", "-O", "binary", srec, out}, srec);
    Tool("srec_cat motorola -> binary", QStringLiteral("srec_cat"),
         {srec, "-motorola", "-offset", "-0x10000", "-o", out, "-binary"}, srec);

    std::printf("Binary\n");
    Print("write", Time([&] { MFiles::WriteBinFile(bin, -1); }), bin);
    Print("read", Time([&] { MFiles::ReadBinFile(bin, Base); }), bin);
    // Taken before the random file is read, which may change the selection. The exit status rests
    // on it: the binary read must leave exactly 8388608 bytes selected.
    const bool loaded = MSelections::SelectedByteCount() == Length;

    // A file that is no program image: one warning per line, and no hang.
    std::printf("Random bytes read as Intel HEX\n");
    Print("read", Time([&] { MFiles::ReadHexFile(bin); }), bin);
    return loaded ? 0 : 1;
}
