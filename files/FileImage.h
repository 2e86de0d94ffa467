#pragma once
// What the program-image readers and writers share: the piecewise file read,
// the line walk, the file being written, the bounded store into the memory
// image and the selection list, and the messages.
#include "core/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>

namespace MFiles::detail {

// -1 for a character that is not a hex digit.
extern const std::array<int8_t, 256> HexDigit;

// The value of the two hex digits at p, or -1.
inline int HexByte(const char *p) {
    const int hi = HexDigit[uint8_t(p[0])];
    const int lo = HexDigit[uint8_t(p[1])];
    return (hi | lo) < 0 ? -1 : hi * 16 + lo;
}

// Decodes count byte pairs from p into out; false at a character that is not
// a hex digit.
inline bool HexBytes(const char *p, int count, uint8_t *out) {
    for (int i = 0; i < count; ++i) {
        const int v = HexByte(p + 2 * i);
        if (v < 0)
            return false;
        out[i] = uint8_t(v);
    }
    return true;
}

// Far beyond the longest record of either format: a longer line is passed
// cut there, so a file without line ends is never held whole.
constexpr qsizetype MaxLineLength = 64 * 1024;

// The lines of a text file, read in pieces so that a large file never sits
// in memory whole; false with an "*ERROR: " line when it is no regular file
// or cannot be opened or read.
bool ForEachFileLine(const QString &path, const std::function<void(int32_t, const char *, int32_t)> &fn);

// Calls fn(begin, length) for the file's bytes in pieces of at most 1 MiB;
// fn returns false to stop. False with an "*ERROR: " line when the file
// cannot be opened or read (the pieces before the failure were passed on).
bool ForEachFilePiece(const QString &path, const std::function<bool(const char *, qsizetype)> &fn);

// A program file being written: streamed through MMisc::AtomicFile, so an
// existing file is replaced only by a file written whole. Dropped without
// Commit (a record refused half-way), nothing changes.
class FileOut {
public:
    // The resolved path (the save folder already applied).
    explicit FileOut(const QString &path) : file_(path) {}
    // False with the error line when the file cannot be created.
    bool Opened();
    void Append(const char *data, qsizetype length) { file_.Append(data, length); }
    // See MMisc::AtomicFile: a record is formatted in place.
    char *Room(qsizetype length) { return file_.Room(length); }
    void Advance(qsizetype length) { file_.Advance(length); }
    void AppendFill(qsizetype count, char value);
    // False with the error line when the file could not be written.
    bool Commit();

private:
    void WriteError();
    MMisc::AtomicFile file_;
};

void Line(const QString &text);
// "*WARNING: Line <n> <reason> - line ignored"
void LineIgnored(int32_t lineNumber, const char *reason);
void ChecksumWarning(int32_t lineNumber, int read, int calculated);

// Collects the loaded ranges while a reader stores bytes, so that a record
// is refused whole when it lies outside the image or would need a range
// more than the selection list holds; Finish makes them the selection list.
class ImageLoad {
public:
    enum Result { Stored, BeyondImage, ListFull };
    Result Store(int64_t address, const uint8_t *bytes, int64_t count);
    // Warns for a refused record of the given line.
    void StoreRecord(int32_t lineNumber, int64_t address, const uint8_t *bytes, int64_t count);
    void Finish();

private:
    std::map<int64_t, int64_t> ranges_;   // start -> end, disjoint, not touching
    std::map<int64_t, int64_t>::iterator last_ = ranges_.end();
};

// The two upper-case hex digits of every byte value.
extern const std::array<std::array<char, 2>, 256> HexPair;

// The two hex digits of v at p; returns the end.
inline char *PutHexByte(char *p, uint8_t v) {
    std::memcpy(p, HexPair[v].data(), 2);
    return p + 2;
}

// Writes the low `digits` (even) hex digits of the value at p; returns the end.
inline char *PutHex(char *p, uint32_t value, int digits) {
    for (int shift = 4 * digits - 8; shift >= 0; shift -= 8)
        p = PutHexByte(p, uint8_t(value >> shift));
    return p;
}

// The hex digits of n bytes at p, their sum added to `sum`; returns the end.
inline char *PutHexBytes(char *p, const uint8_t *data, int n, uint8_t &sum) {
    uint32_t total = sum;
    for (int i = 0; i < n; ++i) {
        std::memcpy(p + 2 * i, HexPair[data[i]].data(), 2);
        total += data[i];
    }
    sum = uint8_t(total);
    return p + 2 * n;
}

// The selection list sorted and merged; false with an "*ERROR: " line when a
// range lies outside the memory image.
bool SelectionInImage();

} // namespace MFiles::detail
