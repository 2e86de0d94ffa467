// The fuzz seeds (tests/fixtures/fuzz/) as regression cases: every malformed
// file is read to its end and leaves a selection list that the writers and
// transfers can walk safely.
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"

#include <QDir>
#include <map>

using namespace files_test;

namespace {

using Reader = int32_t (*)(const QString &);

// Bytes Defined anywhere in the image.
int64_t DefinedBytes() {
    int64_t n = 0;
    for (int s = 0; s < MMemory::SegmentCount; ++s) {
        if (!MMemory::IsAllocated(s))
            continue;
        for (int32_t a = s * MMemory::SegmentSize; a < (s + 1) * MMemory::SegmentSize; ++a)
            n += MMemory::IsDefined(a) ? 1 : 0;
    }
    return n;
}

// Each seed from a fresh image; the named ones also leave the given ranges.
void ReadSeeds(const char *folder, Reader read, const std::map<QString, Ranges> &expected) {
    const QDir dir(QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/fuzz/") + QLatin1String(folder));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 5) << dir.path().toStdString();
    for (const auto &[name, ranges] : expected)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        MMemory::InitMemory();
        MSelections::ClearSelections();
        ASSERT_EQ(read(dir.filePath(name)), 0);
        const auto &list = MSelections::SelectionList;
        ASSERT_GE(list.SelectionCount, 0);
        ASSERT_LE(list.SelectionCount, MSelections::MaxRanges);
        int64_t previousEnd = -2;
        for (int i = 0; i < list.SelectionCount; ++i) {
            const int32_t start = list.SelectionStart[size_t(i)], end = list.SelectionEnd[size_t(i)];
            ASSERT_TRUE(MMemory::InImage(start) && MMemory::InImage(end) && start <= end) << i;
            // Sorted, apart and not touching, as the reader merges them.
            ASSERT_GT(start, previousEnd + 1) << i;
            previousEnd = end;
            for (int32_t a = start; a <= end; ++a)
                ASSERT_TRUE(MMemory::IsDefined(a) && !MMemory::IsInSync(a)) << std::hex << a;
        }
        // Every byte read is selected: nothing was stored beside the list.
        EXPECT_EQ(DefinedBytes(), MSelections::SelectedByteCount());
        const auto it = expected.find(name);
        if (it != expected.end()) {
            EXPECT_EQ(Selected(), it->second);
        }
    }
}

// The first MaxRanges of 1001 one-byte records at every other address.
Ranges EveryOtherByte() {
    Ranges r;
    for (int32_t i = 0; i < MSelections::MaxRanges; ++i)
        r.emplace_back(2 * i, 2 * i);
    return r;
}

TEST_F(FilesTest, HexFuzzSeedsStayInsideTheImage) {
    ReadSeeds("hex", MFiles::ReadHexFile,
              {{QStringLiteral("valid.hex"), {{0x11234, 0x11243}}},
               {QStringLiteral("linear-beyond-image.hex"), {}},
               {QStringLiteral("segment-top.hex"), {{0x10FFE8, 0x10FFF7}}},
               {QStringLiteral("huge-count.hex"), {}},
               {QStringLiteral("address-record-short.hex"), {{0, 0}}},
               {QStringLiteral("odd-line-ends.hex"), {{0, 0}}},
               {QStringLiteral("too-many-ranges.hex"), EveryOtherByte()}});
}

TEST_F(FilesTest, SRecFuzzSeedsStayInsideTheImage) {
    ReadSeeds("srec", MFiles::ReadSRecFile,
              {{QStringLiteral("valid.s28"), {{0x12345, 0x12354}}},
               {QStringLiteral("beyond-image.s37"), {}},
               {QStringLiteral("huge-count.s37"), {}},
               {QStringLiteral("too-short-for-address.s37"), {}},
               {QStringLiteral("too-many-ranges.s19"), EveryOtherByte()}});
}

} // namespace
