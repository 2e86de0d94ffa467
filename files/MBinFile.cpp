// Plain binary images: the bytes and nothing else.
#include "files/FileImage.h"
#include "files/MFiles.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"

#include <QFileInfo>

namespace MFiles {

using namespace detail;

namespace {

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
    // Refused before a file far too large is read into memory.
    const QFileInfo info(MMisc::NativePath(path));
    if (info.isFile() && !FitsTheImage(path, addressOffset, info.size()))
        return -1;
    QByteArray data;
    if (!ReadWholeFile(path, data) || !FitsTheImage(path, addressOffset, data.size()))
        return -1;
    ImageLoad load;
    load.Store(addressOffset, reinterpret_cast<const uint8_t *>(data.constData()), data.size());
    load.Finish();
    return 0;
}

int32_t WriteBinFile(const QString &fileName, int32_t fill) {
    if (fill > 255) {
        Line(QStringLiteral("*ERROR: Fill byte ") + QString::number(fill) +
             QStringLiteral(" not possible (0 to 255, or none) - nothing written"));
        return -1;
    }
    if (!SelectionInImage())
        return -1;
    const auto &list = MSelections::SelectionList;
    ImageReader image;
    QByteArray out;
    for (int r = 0; r < list.SelectionCount; ++r) {
        const int32_t end = list.SelectionEnd[size_t(r)];
        for (int32_t a = list.SelectionStart[size_t(r)]; a <= end; ++a) {
            if (image.Flags(a) & (MMemory::Defined | MMemory::InSync)) {
                out.append(char(image.Byte(a)));
            } else if (fill >= 0) {
                out.append(char(fill));
            } else {
                // Leaving the byte out would move every later byte.
                Line(QStringLiteral("*ERROR: Address ") + MMisc::HexPad(a, 6) +
                     QStringLiteral(" holds no byte and no fill byte is given - nothing written"));
                return -1;
            }
        }
        if (fill >= 0 && r + 1 < list.SelectionCount)
            out.append(qsizetype(list.SelectionStart[size_t(r + 1)]) - end - 1, char(fill));
    }
    return WriteWholeFile(MMisc::SavePath(fileName), out) ? 0 : -1;
}

} // namespace MFiles
