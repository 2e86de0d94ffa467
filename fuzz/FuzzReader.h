#pragma once
// Shared by the program-file fuzz targets: what the reader leaves is checked,
// so a range outside the image is a crash the fuzzer reports.
#include "FuzzInput.h"
#include "core/MMemory.h"
#include "core/MSelections.h"

namespace fuzz {

inline int RunReader(const uint8_t *data, size_t size, int32_t (*read)(const QString &)) {
    const QString path = WriteInput(QStringLiteral("input"), data, size);
    MMemory::InitMemory();
    MSelections::ClearSelections();
    Require(read(path) == 0, "the file read");   // the file exists, so it must be read

    const auto &list = MSelections::SelectionList;
    Require(list.SelectionCount >= 0 && list.SelectionCount <= MSelections::MaxRanges, "selection list in bounds");
    for (int i = 0; i < list.SelectionCount; ++i) {
        const int32_t start = list.SelectionStart[size_t(i)], end = list.SelectionEnd[size_t(i)];
        Require(start <= end && MMemory::InImage(start) && MMemory::InImage(end) && MMemory::IsDefined(start) &&
                MMemory::IsDefined(end), "ranges inside the image and defined");
    }
    return 0;
}

} // namespace fuzz
