/*
 * Checks loading a raw binary file into the memory image and writing the selected ranges back out
 * as one. Tests put bytes and ranges into the global image and selection list, call the reader or
 * writer, then compare the file, the flags, the selection and the terminal lines. Refused calls
 * return -1, and the tests check that they print one error line each and leave existing data as it
 * was. Range ends are inclusive throughout.
 */
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"
#include "tests/support/CaseName.h"

using namespace files_test;

namespace {

// Declared in the unnamed namespace, this hides the different ReadCase of files_test that the
// using directive makes visible. The ranges are the whole selection expected after the read, so
// the one made beforehand must be gone.
struct ReadCase {
    const char *name;
    int32_t size, offset;
    Ranges ranges;
};

class BinRead : public FilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BinRead, PlacesTheFileAtTheOffset) {
    const ReadCase &c = GetParam();
    const QByteArray data = Pattern(c.size, 3);
    PutDefined(0x40, "\x77");   // stays, no longer selected
    // Marked in sync beforehand, so the flag check below proves that loading replaces the flags
    // with Defined alone.
    MMemory::SetInSync(c.offset, true);
    WriteFile(QStringLiteral("t.bin"), data);
    ASSERT_EQ(MFiles::ReadBinFile(QStringLiteral("t.bin"), c.offset), 0);
    EXPECT_EQ(Selected(), c.ranges);
    // With no bytes the range would end before it starts, and the flag set above would still
    // stand.
    if (c.size > 0) {
        EXPECT_EQ(ImageBytes(c.offset, c.offset + c.size - 1), data);
        EXPECT_EQ(MMemory::GetFlags(c.offset), MMemory::Defined);
    }
    EXPECT_EQ(MMemory::GetByte(0x40), 0x77);
    EXPECT_EQ(Lines(), QStringList());
}

// The last selected address is offset + size - 1: 0x1000 + 1025 - 1 = 0x1400. The last case ends
// exactly at 0x100FFFF, the highest address accepted.
INSTANTIATE_TEST_SUITE_P(Cases, BinRead, ::testing::Values(
    ReadCase{"Empty", 0, 0x1000, {}},
    ReadCase{"OneBlockAndOneByte", 1025, 0x1000, {{0x1000, 0x1400}}},
    ReadCase{"TwoBlocks", 2048, 0x1000, {{0x1000, 0x17FF}}},
    ReadCase{"EndingAtTheLastAddress", 0x100, 0x100FF00, {{0x100FF00, 0x100FFFF}}}),
    testing_support::CaseName());

TEST_F(FilesTest, BinReadBeyondTheImageOrUnreadableIsRefusedWhole) {
    PutDefined(0x40, "\x77");
    // At 0x100FF00 these 0x101 bytes would end at 0x1010000, one past the image.
    WriteFile(QStringLiteral("t.bin"), Pattern(0x101, 1));
    EXPECT_EQ(MFiles::ReadBinFile(QStringLiteral("t.bin"), 0x100FF00), -1);
    EXPECT_EQ(MFiles::ReadBinFile(QStringLiteral("t.bin"), -1), -1);
    EXPECT_EQ(MFiles::ReadBinFile(QStringLiteral("nosuch.bin"), 0), -1);
    EXPECT_EQ(Selected(), (Ranges{{0x40, 0x40}}));
    // The first byte would have fitted, so this shows that nothing is loaded in part.
    EXPECT_FALSE(MMemory::IsDefined(0x100FF00));
    const QString file = Path(QStringLiteral("t.bin"));
    EXPECT_EQ(Lines(), (QStringList{
                           "*ERROR: File " + file + " at offset 100FF00 reaches beyond the memory image (100FFFF) - nothing loaded",
                           "*ERROR: File " + file + " at offset FFFFFFFF reaches beyond the memory image (100FFFF) - nothing loaded",
                           "*ERROR: File " + Path("nosuch.bin") + " could not be read"}));
}

struct WriteCase {
    const char *name;
    // From 0 to 255 this is the byte for gaps; -1 leaves gaps out of the file.
    int32_t fill;
    QByteArray expected;
};

class BinWrite : public FilesTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(BinWrite, LaysTheRangesEndToEnd) {
    const WriteCase &c = GetParam();
    WriteFile(QStringLiteral("out.bin"), QByteArray(100, 'x'));   // longer: no tail may stay
    PutDefined(0, "\x10\x11\x12\x13");
    PutDefined(8, "\x18\x19");
    MMemory::SetDefined(2, false);
    MMemory::SetInSync(2, true);   // in sync with the target: its value is written
    MMemory::PutByte(5, 0x55);     // in a gap, never Defined
    ASSERT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), c.fill), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("out.bin")), c.expected);
}

// The ranges 0 to 3 and 8 to 9 give 4 + 4 + 2 = 10 bytes with fill and 6 without. The 55 at
// address 5 appears in none of them. The lengths are explicit because QByteArray would otherwise
// end the text at the first 00.
INSTANTIATE_TEST_SUITE_P(Cases, BinWrite, ::testing::Values(
    WriteCase{"FillFF", 0xFF, QByteArray("\x10\x11\x12\x13\xFF\xFF\xFF\xFF\x18\x19", 10)},
    WriteCase{"Fill00", 0, QByteArray("\x10\x11\x12\x13\x00\x00\x00\x00\x18\x19", 10)},
    WriteCase{"NoFill", -1, QByteArray("\x10\x11\x12\x13\x18\x19", 6)}),
    testing_support::CaseName());

TEST_F(FilesTest, BinWriteFillsAnUnloadedByteInARangeAndRefusesItWithoutFill) {
    PutDefined(0, "\x01\x02\x03");
    // The value 02 is still in the image, but without its flag it counts as not loaded, so the
    // fill byte takes its place.
    MMemory::SetDefined(1, false);
    ASSERT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), 0), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("out.bin")), QByteArray("\x01\x00\x03", 3));
    EXPECT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), -1), -1);
    EXPECT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), 256), -1);
    // Both refusals must come before the file is opened for writing, or the earlier content would
    // be lost.
    EXPECT_EQ(ReadFile(QStringLiteral("out.bin")), QByteArray("\x01\x00\x03", 3));
    EXPECT_EQ(Lines(), (QStringList{"*ERROR: Address 000001 holds no byte and no fill byte is given - nothing written",
                                    "*ERROR: Fill byte 256 not possible (0 to 255, or none) - nothing written"}));
}

TEST_F(FilesTest, BinWriteOfAnEmptySelectionIsAnEmptyFile) {
    WriteFile(QStringLiteral("out.bin"), "old");
    ASSERT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), -1), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("out.bin")), QByteArray());
}

TEST_F(FilesTest, BinWriteRefusesASelectionOutsideTheImage) {
    PutDefined(0x10, "\x01");
    // Moves the range from 0x10 to -0x10, which the message prints as FFFFFFF0.
    MSelections::MoveSelection(0, -0x20);
    EXPECT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), 0), -1);
    EXPECT_EQ(Lines(), QStringList{"*ERROR: Selection FFFFFFF0 to FFFFFFF0 lies outside the memory image - nothing written"});
}

TEST_F(FilesTest, BinRoundTrip) {
    // Starting at 0xFFF0, the data covers 16 bytes, three full 64 KB segments and one last byte at
    // 0x40000, so it crosses four segment boundaries.
    const QByteArray data = Pattern(3 * 65536 + 17, 9);
    PutDefined(0xFFF0, data);
    ASSERT_EQ(MFiles::WriteBinFile(QStringLiteral("out.bin"), -1), 0);
    MMemory::InitMemory();
    ASSERT_EQ(MFiles::ReadBinFile(QStringLiteral("out.bin"), 0xFFF0), 0);
    EXPECT_EQ(Selected(), (Ranges{{0xFFF0, 0xFFF0 + int32_t(data.size()) - 1}}));
    EXPECT_EQ(ImageBytes(0xFFF0, 0xFFF0 + int32_t(data.size()) - 1), data);
}

} // namespace
