#include "files/FileImage.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace MFiles::detail {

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

void ChecksumWarning(int32_t lineNumber, int read, int calculated) {
    Line(QStringLiteral("*WARNING: Checksum in line ") + QString::number(lineNumber) +
         QStringLiteral(" wrong. Read: 0x") + MMisc::HexPad(read, 2) + QStringLiteral(", calculated: 0x") +
         MMisc::HexPad(calculated, 2));
}

bool ReadWholeFile(const QString &path, QByteArray &data) {
    const QString native = MMisc::NativePath(path);
    QFile f(native);
    if (!QFileInfo(native).isDir() && f.open(QIODevice::ReadOnly)) {
        data = f.readAll();
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    data.clear();
    Line(QStringLiteral("*ERROR: File ") + native + QStringLiteral(" could not be read"));
    return false;
}

bool ForEachFileLine(const QString &path, const std::function<void(int32_t, const char *, int32_t)> &fn) {
    return MMisc::ForEachTextLine(path, MMisc::LineEnds::CrOrLf, MaxLineLength,
                                  [&fn](int32_t lineNumber, const char *p, qsizetype length) {
                                      fn(lineNumber, p, int32_t(length));
                                      return true;
                                  });
}

bool WriteWholeFile(const QString &path, const QByteArray &data) {
    if (MMisc::WriteFileAtomic(path, data))
        return true;
    Line(QStringLiteral("*ERROR: File ") + MMisc::NativePath(path) + QStringLiteral(" could not be written"));
    return false;
}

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
        if (next == ranges_.end() || next->first > end + 1) {
            last_->second = end;
            appended = true;
        }
    }
    if (!appended) {
        const auto after = ranges_.upper_bound(address);
        auto first = after;
        int64_t start = address, stop = end;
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
        if (first == last && ranges_.size() >= size_t(MSelections::MaxRanges))
            return ListFull;
        ranges_.erase(first, last);
        last_ = ranges_.emplace(start, stop).first;
    }
    for (int64_t i = 0; i < count; ++i) {
        const int32_t a = int32_t(address + i);
        MMemory::PutByte(a, bytes[i]);
        MMemory::SetDefined(a, true);
        MMemory::SetInSync(a, false);
    }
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

ImageReader::ImageReader() : data_(MMemory::SegmentSize), flags_(MMemory::SegmentSize) {}

bool ImageReader::Allocated(int32_t address) {
    return MMemory::InImage(address) && MMemory::IsAllocated(address / MMemory::SegmentSize);
}

void ImageReader::Load(int32_t segment) {
    segment_ = segment;
    const int32_t base = segment * MMemory::SegmentSize;
    if (!Allocated(base)) {
        std::fill(data_.begin(), data_.end(), uint8_t(0));
        std::fill(flags_.begin(), flags_.end(), uint8_t(0));
        return;
    }
    for (int32_t i = 0; i < MMemory::SegmentSize; ++i) {
        data_[size_t(i)] = MMemory::GetByte(base + i);
        flags_[size_t(i)] = MMemory::GetFlags(base + i);
    }
}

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
