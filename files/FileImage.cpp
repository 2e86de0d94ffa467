/*
 * Carries bytes between disk files and the memory image for the format readers and writers. A
 * reader walks its file by pieces or lines and passes the bytes to ImageLoad, which puts them into
 * the image at once and notes their address ranges; Finish, called last, turns those ranges into
 * the selection list. A writer of the selection first has SelectionInImage check that list, then
 * opens a FileOut, appends to it and commits.
 */
#include "files/FileImage.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace MFiles::detail {

// HexByte ORs two entries and tests the sign once, which works because -1 has all bits set. Both
// 'b' and 'B' give 11.
const std::array<int8_t, 256> HexDigit = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = int8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        t[size_t(c)] = int8_t(c - 'A' + 10);
        t[size_t(c - 'A' + 'a')] = int8_t(c - 'A' + 10);
    }
    return t;
}();

const std::array<std::array<char, 2>, 256> HexPair = [] {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[size_t(v)] = {hex[v >> 4], hex[v & 0xF]};
    return t;
}();

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

void LineIgnored(int32_t lineNumber, const char *reason) {
    Line(QStringLiteral("*WARNING: Line ") + QString::number(lineNumber) + QLatin1Char(' ') +
         QLatin1String(reason) + QStringLiteral(" - line ignored"));
}

// Only a warning: ReadHexFile goes on to use the record.
void ChecksumWarning(int32_t lineNumber, int read, int calculated) {
    Line(QStringLiteral("*WARNING: Checksum in line ") + QString::number(lineNumber) +
         QStringLiteral(" wrong. Read: 0x") + MMisc::HexPad(read, 2) + QStringLiteral(", calculated: 0x") +
         MMisc::HexPad(calculated, 2));
}

namespace {
constexpr qint64 Piece = 1 << 20;

void ReadError(const QString &native) {
    Line(QStringLiteral("*ERROR: File ") + native + QStringLiteral(" could not be read"));
}
} // namespace

// Also true when fn stopped the walk, so a caller that stops for an error must remember that
// itself.
bool ForEachFilePiece(const QString &path, const std::function<bool(const char *, qsizetype)> &fn) {
    if (MMisc::RefuseSpecialFile(path, false))
        return false;
    const QString native = MMisc::NativePath(path);
    QFile f(native);
    if (!f.open(QIODevice::ReadOnly)) {
        ReadError(native);
        return false;
    }
    QByteArray piece(Piece, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(piece.data(), Piece);
        if (n < 0 || f.error() != QFileDevice::NoError) {
            ReadError(native);
            return false;
        }
        if (n == 0 || !fn(piece.constData(), qsizetype(n)))
            return true;
    }
}

bool ForEachFileLine(const QString &path, const std::function<void(int32_t, const char *, int32_t)> &fn) {
    return MMisc::ForEachTextLine(path, MMisc::LineEnds::CrOrLf, MaxLineLength,
                                  [&fn](int32_t lineNumber, const char *p, qsizetype length) {
                                      fn(lineNumber, p, int32_t(length));
                                      return true;
                                  });
}

bool FileOut::Opened() {
    if (file_.ok())
        return true;
    WriteError();
    return false;
}

// One block of at most Piece bytes is used repeatedly: 2.5 MiB go out as 1, 1 and 0.5. The last
// step may take count below zero, which ends the loop.
void FileOut::AppendFill(qsizetype count, char value) {
    const QByteArray fill(qsizetype(std::min<qsizetype>(count, Piece)), value);
    for (; count > 0; count -= fill.size())
        file_.Append(fill.constData(), std::min(count, fill.size()));
}

bool FileOut::Commit() {
    if (file_.Commit())
        return true;
    WriteError();
    return false;
}

void FileOut::WriteError() {
    Line(QStringLiteral("*ERROR: File ") + file_.path() + QStringLiteral(" could not be written"));
}

// All tests come before the changes, so a refused record leaves the image and the ranges as they
// were. A record without bytes counts as stored.
ImageLoad::Result ImageLoad::Store(int64_t address, const uint8_t *bytes, int64_t count) {
    if (count <= 0)
        return Stored;
    const int64_t end = address + count - 1;
    if (address < 0 || end > MMemory::MemoryEnd)
        return BeyondImage;
    // Records mostly follow one another: extend the range of the last one.
    bool appended = false;
    if (last_ != ranges_.end() && address == last_->second + 1) {
        const auto next = std::next(last_);
        // Only while a gap remains to the following range; otherwise the two must become one,
        // which the general path does. With 100-10F and 120-12F held, 110-11F ends right before
        // 120 and all three merge into 100-12F.
        if (next == ranges_.end() || next->first > end + 1) {
            last_->second = end;
            appended = true;
        }
    }
    if (!appended) {
        const auto after = ranges_.upper_bound(address);
        auto first = after;
        int64_t start = address, stop = end;
        // Ranges are disjoint, so of those starting at or below the address only the nearest can
        // reach or touch it.
        if (after != ranges_.begin()) {
            const auto prev = std::prev(after);
            if (prev->second + 1 >= address) {
                first = prev;
                start = prev->first;
                stop = std::max(stop, prev->second);
            }
        }
        auto last = after;
        while (last != ranges_.end() && last->first <= end + 1) {
            stop = std::max(stop, last->second);
            ++last;
        }
        // Nothing absorbed means one more entry; a merge never lengthens the list and passes even
        // when it is full.
        if (first == last && ranges_.size() >= size_t(MSelections::MaxRanges))
            return ListFull;
        // Erased first, because emplace inserts nothing while the old start key is still there.
        // last_ may point at an erased range, so it is set anew.
        ranges_.erase(first, last);
        last_ = ranges_.emplace(start, stop).first;
    }
    MMemory::PutBytes(int32_t(address), {bytes, size_t(count)});
    MMemory::ChangeFlags(int32_t(address), count, MMemory::Defined, MMemory::InSync);
    return Stored;
}

void ImageLoad::StoreRecord(int32_t lineNumber, int64_t address, const uint8_t *bytes, int64_t count) {
    switch (Store(address, bytes, count)) {
    case Stored:
        break;
    case BeyondImage:
        LineIgnored(lineNumber, "lies beyond the memory image");
        break;
    case ListFull:
        LineIgnored(lineNumber, "would need more address ranges than the selection list holds");
        break;
    }
}

// Store never lets the map outgrow MaxRanges, so the entries fit the list. If nothing was stored,
// the old selection is cleared all the same.
void ImageLoad::Finish() {
    MSelections::ClearSelections();
    auto &list = MSelections::SelectionList;
    int16_t n = 0;
    for (const auto &[start, end] : ranges_) {
        list.SelectionStart[size_t(n)] = int32_t(start);
        list.SelectionEnd[size_t(n)] = int32_t(end);
        ++n;
    }
    list.SelectionCount = n;
    MSelections::SortAndMerge();
}

// Sorts the list as well as checking it; WriteBinFile relies on that order to compute gaps. An
// empty list passes.
bool SelectionInImage() {
    MSelections::SortAndMerge();
    const auto &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i) {
        const int32_t start = list.SelectionStart[size_t(i)], end = list.SelectionEnd[size_t(i)];
        if (start < 0 || end > MMemory::MemoryEnd || start > end) {
            Line(QStringLiteral("*ERROR: Selection ") + MMisc::HexPad(start, 6) + QStringLiteral(" to ") +
                 MMisc::HexPad(end, 6) + QStringLiteral(" lies outside the memory image - nothing written"));
            return false;
        }
    }
    return true;
}

} // namespace MFiles::detail
