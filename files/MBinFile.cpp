// Plain binary images: the bytes and nothing else.
#include "files/FileImage.h"
#include "files/MFiles.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"

#include <QFileInfo>
#include <vector>

namespace MFiles {

using namespace detail;

namespace {

// An empty file fits at any offset. Otherwise the last byte, offset + size - 1, decides: 16 bytes
// at 100 hex end at 10F. The sum is taken in 64 bits so that a large size cannot wrap.
bool FitsTheImage(const QString &path, int32_t offset, int64_t size) {
    if (size == 0 || (offset >= 0 && int64_t(offset) + size - 1 <= MMemory::MemoryEnd))
        return true;
    Line(QStringLiteral("*ERROR: File ") + MMisc::NativePath(path) + QStringLiteral(" at offset ") +
         MMisc::HexPad(offset, 6) + QStringLiteral(" reaches beyond the memory image (") +
         MMisc::HexPad(MMemory::MemoryEnd, 6) + QStringLiteral(") - nothing loaded"));
    return false;
}

} // namespace

int32_t ReadBinFile(const QString &fileName, int32_t addressOffset) {
    const QString path = MMisc::LoadPath(fileName);
    // Refused before a file far too large is read.
    const QFileInfo info(MMisc::NativePath(path));
    // Anything but a regular file passes on to ForEachFilePiece, which reports it.
    if (info.isFile() && !FitsTheImage(path, addressOffset, info.size()))
        return -1;
    ImageLoad load;
    int64_t read = 0;
    bool fits = true;
    // In pieces, straight into the image: the file never sits in memory whole.
    const bool done = ForEachFilePiece(path, [&](const char *data, qsizetype length) {
        fits = FitsTheImage(path, addressOffset, read + length);
        if (!fits)
            return false;   // a file that grew while it was read
        // The result needs no test: the piece was just found to fit, and consecutive pieces extend
        // one range, so the list cannot fill up.
        load.Store(int64_t(addressOffset) + read, reinterpret_cast<const uint8_t *>(data), length);
        read += length;
        return true;
    });
    // done is also true when the callback stopped the walk, hence the second test. Without Finish
    // the old selection stays.
    if (!done || !fits)
        return -1;
    load.Finish();
    return 0;
}

// Memory runs are copied into piece, with fill put in for empty bytes, and appended range by
// range. Any return before Commit drops the output.
int32_t WriteBinFile(const QString &fileName, int32_t fill) {
    if (fill > 255) {
        Line(QStringLiteral("*ERROR: Fill byte ") + QString::number(fill) +
             QStringLiteral(" not possible (0 to 255, or none) - nothing written"));
        return -1;
    }
    if (!SelectionInImage())
        return -1;
    FileOut out(MMisc::SavePath(fileName));
    if (!out.Opened())
        return -1;
    const auto &list = MSelections::SelectionList;
    std::vector<char> piece(size_t(MMemory::SegmentSize));
    for (int r = 0; r < list.SelectionCount; ++r) {
        const int32_t end = list.SelectionEnd[size_t(r)];
        for (int32_t a = list.SelectionStart[size_t(r)]; a <= end;) {
            // The run may be shorter than asked for, so a advances by what came back. piece holds
            // one segment, the most a run may bring.
            const MMemory::RunView run = MMemory::ViewRun(a, int64_t(end) - a + 1);
            const size_t n = run.data.size();
            for (size_t i = 0; i < n; ++i) {
                if (run.flags[i] & (MMemory::Defined | MMemory::InSync)) {
                    piece[i] = char(run.data[i]);
                } else if (fill >= 0) {
                    piece[i] = char(fill);
                } else {
                    // Leaving the byte out would move every later byte.
                    Line(QStringLiteral("*ERROR: Address ") + MMisc::HexPad(a + int32_t(i), 6) +
                         QStringLiteral(" holds no byte and no fill byte is given - nothing written"));
                    return -1;
                }
            }
            out.Append(piece.data(), qsizetype(n));
            a += int32_t(n);
        }
        // Sorted, merged ranges make the gap positive: after 100-10F, a range at 120 needs 120 -
        // 10F - 1 = 10 hex, or 16 fill bytes. Nothing follows the last range.
        if (fill >= 0 && r + 1 < list.SelectionCount)
            out.AppendFill(qsizetype(list.SelectionStart[size_t(r + 1)]) - end - 1, char(fill));
    }
    return out.Commit() ? 0 : -1;
}

} // namespace MFiles
