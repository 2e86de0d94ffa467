#pragma once
// What the program-image readers and writers share: the whole-file read, the
// line walk, the bounded store into the memory image and the selection list,
// and the messages.
#include <QByteArray>
#include <functional>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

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

// Reads the whole file named (already resolved) by path; false with an
// "*ERROR: " line when it cannot be opened or read.
bool ReadWholeFile(const QString &path, QByteArray &data);
// Replaces the file whole; false with an "*ERROR: " line, the old file kept.
bool WriteWholeFile(const QString &path, const QByteArray &data);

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

// Reads the image for a writer: one 64 KB segment at a time is copied, so
// the writer walks bytes without a call per byte, and a segment never
// touched reads as zeros without being allocated.
class ImageReader {
public:
    ImageReader();
    uint8_t Byte(int32_t address) { return Segment(address)[address & 0xFFFF]; }
    uint8_t Flags(int32_t address) {
        Segment(address);
        return flags_[size_t(address & 0xFFFF)];
    }
    bool Allocated(int32_t address);

private:
    const uint8_t *Segment(int32_t address) {
        if ((address >> 16) != segment_)
            Load(address >> 16);
        return data_.data();
    }
    void Load(int32_t segment);

    int32_t segment_ = -1;
    std::vector<uint8_t> data_, flags_;
};

// The two upper-case hex digits of every byte value.
extern const std::array<std::array<char, 2>, 256> HexPair;

// Writes the low `digits` (even) hex digits of the value at p; returns the end.
inline char *PutHex(char *p, uint32_t value, int digits) {
    for (int shift = 4 * digits - 8; shift >= 0; shift -= 8) {
        const auto &pair = HexPair[(value >> shift) & 0xFF];
        *p++ = pair[0];
        *p++ = pair[1];
    }
    return p;
}

// The selection list sorted and merged; false with an "*ERROR: " line when a
// range lies outside the memory image.
bool SelectionInImage();

} // namespace MFiles::detail
