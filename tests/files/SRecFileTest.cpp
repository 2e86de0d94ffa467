/*
 * Exercises the S-record reader, writers and checksum of MFiles in the same way as for hex files:
 * load text and compare ranges, bytes and warnings, or fill the image and compare the records
 * written. The format number 19, 28 or 37 decides the address length, and with it the highest
 * address, the largest record size and the type of the end record. The selection writer here
 * writes a range complete, including undefined bytes, and the end record carries a start address.
 * The round trip wipes the image between writing and reading.
 */
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"
#include "tests/support/CaseName.h"

using namespace files_test;

namespace {

// The blank at the end is part of the text, since warnings are compared exactly.
const char *const NoS = "*WARNING: No 'S' at beginning of line - line ignored ";

class SRecRead : public FilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SRecRead, LoadsRecordsAndWarns) { ExpectRead(GetParam(), QStringLiteral("t.s19"), MFiles::ReadSRecFile); }

// Count 07 covers two address bytes, four data bytes and the checksum. The sum
// 07+00+10+01+02+03+04 is 21, and FF - 21 gives DE.
const QByteArray S1At10 = "S107001001020304DE";   // 01 02 03 04 at 10
const QByteArray S1At14 = "S107001405060708CA";   // 05 06 07 08 at 14

// Only the mark must be a capital S; hex digits may be in either case. A wrong checksum warns but
// loads, while malformed lines are skipped. S1030020DC is valid, yet without data it creates no
// range. S203 leaves two bytes besides the checksum where an S2 address needs three. In
// BeyondTheImage, two bytes at 100FFFF are refused together because the second would lie at
// 1010000, while the single byte there still fits.
INSTANTIATE_TEST_SUITE_P(Cases, SRecRead, ::testing::Values(
    ReadCase{"HeaderAndEndOnly", "S00600004844521B\r\nS9030000FC\r\n", {}, {}, {}},
    ReadCase{"ByteOrderMarkBeforeTheFirstRecord", "\xEF\xBB\xBF" + S1At10 + "\r\n", {{0x10, 0x13}}, {}, {{0x10, 1}}},
    ReadCase{"RecordsAfterTheEndRecord", "S9030000FC\r\n" + S1At10 + "\r\n", {{0x10, 0x13}}, {}, {{0x13, 4}}},
    ReadCase{"JoinedRecordsOneRange", S1At14 + "\n" + S1At10 + "\n", {{0x10, 0x17}}, {}, {{0x10, 1}, {0x17, 8}}},
    ReadCase{"LowerCaseMarkIsNoRecord", "s107001001020304DE\r\nS107001001020304de", {{0x10, 0x13}}, {NoS}, {}},
    ReadCase{"EmptyLastLine", S1At10 + "\r\n\r\n", {{0x10, 0x13}}, {NoS}, {}},
    ReadCase{"WrongChecksum", "S9030000FC\r\nS107001001020304DF\r\n", {{0x10, 0x13}},
             {"*WARNING: Checksum in line 2 wrong. Read: 0xDF, calculated: 0xDE"}, {{0x10, 1}}},
    ReadCase{"NoDataBytes", "S1030020DC", {}, {}, {}},
    ReadCase{"S2At10000", "S206010000AABB93", {{0x10000, 0x10001}}, {}, {{0x10000, 0xAA}}},
    ReadCase{"S3At10000", "S30700010000AABB92\r", {{0x10000, 0x10001}}, {}, {{0x10001, 0xBB}}},
    ReadCase{"CountRecordIgnored", "S5030003F9", {}, {}, {}},
    // Malformed records are skipped whole, the line named.
    ReadCase{"CountBeyondLine", "S107001001020304\r\n" + S1At14, {{0x14, 0x17}},
             {"*WARNING: Line 1 is shorter than its byte count says - line ignored"}, {{0x10, 0}}},
    ReadCase{"MarkOnly", "S", {}, {"*WARNING: Line 1 is shorter than its byte count says - line ignored"}, {}},
    ReadCase{"TypeNotADigit", "SX07001001020304DE", {}, {"*WARNING: Line 1 has a record type that is not a digit - line ignored"},
             {}},
    ReadCase{"NotHex", "S1070010010Z0304DE", {}, {"*WARNING: Line 1 holds a character that is not a hex digit - line ignored"},
             {}},
    ReadCase{"CountZero", "S100", {}, {"*WARNING: Line 1 has no checksum - line ignored"}, {}},
    ReadCase{"CountBelowAddressLength", "S2030000FC", {},
             {"*WARNING: Line 1 is too short for its address - line ignored"}, {}},
    ReadCase{"BeyondTheImage", "S30601010000AA4D\r\nS3070100FFFFAABB94\r\nS3060100FFFFAA50", {{0x100FFFF, 0x100FFFF}},
             {"*WARNING: Line 1 lies beyond the memory image - line ignored",
              "*WARNING: Line 2 lies beyond the memory image - line ignored"},
             {{0x100FFFF, 0xAA}}}),
    testing_support::CaseName());

TEST_F(FilesTest, SRecReadSetsDefinedClearsInSyncAndDeselectsEarlierLoads) {
    PutDefined(0x500, "\x11");
    // Set before the load, so that the plain Defined flag afterwards proves InSync was cleared.
    MMemory::SetInSync(0x10, true);
    WriteFile(QStringLiteral("t.s19"), S1At10);
    ASSERT_EQ(MFiles::ReadSRecFile(QStringLiteral("t.s19")), 0);
    EXPECT_EQ(MMemory::GetFlags(0x10), MMemory::Defined);
    EXPECT_TRUE(MMemory::IsDefined(0x500));
    EXPECT_EQ(Selected(), (Ranges{{0x10, 0x13}}));
    EXPECT_EQ(MFiles::ReadSRecFile(QStringLiteral("nosuch.s19")), -1);
    // The failed read must not touch the selection left by the successful one before it.
    EXPECT_EQ(Selected(), (Ranges{{0x10, 0x13}}));
    EXPECT_EQ(Lines(), QStringList{"*ERROR: File " + Path("nosuch.s19") + " could not be read"});
}

TEST(SRecChecksum, OnesComplementOfTheSum) {
    const uint8_t rec[] = {0x05, 0x10, 0x00, 0x01, 0x02};
    EXPECT_EQ(MFiles::SRecChecksum(rec, 5, 0), 0xE7);
    // The third argument is added to the sum: 18 becomes 19, and the inverted byte goes from E7 to
    // E6.
    EXPECT_EQ(MFiles::SRecChecksum(rec, 5, 1), 0xE6);
    // The count byte can reach 255 and includes address and checksum, so format 19 leaves 255 - 2
    // - 1 = 252 data bytes. Each longer address costs one more, and an unknown format gives 0.
    EXPECT_EQ(MFiles::MaxSRecRecordSize(19), 252);
    EXPECT_EQ(MFiles::MaxSRecRecordSize(28), 251);
    EXPECT_EQ(MFiles::MaxSRecRecordSize(37), 250);
    EXPECT_EQ(MFiles::MaxSRecRecordSize(20), 0);
}

class SRecWrite : public FilesTest {
protected:
    QStringList Written() const { return FilesTest::Written(QStringLiteral("out.s19")); }
};

TEST_F(SRecWrite, BlockRecordsStepByTheRecordSize) {
    QByteArray data;
    for (int i = 0; i < 32; ++i)
        data.append(char(i));
    PutDefined(0, data, false);
    ASSERT_EQ(MFiles::WriteSRecBlock(QStringLiteral("out.s19"), 0, 0x1F, 16, 19), 0);
    EXPECT_EQ(Written(), (QStringList{"S1130000000102030405060708090A0B0C0D0E0F74",
                                      "S1130010101112131415161718191A1B1C1D1E1F64", "S9030000FC"}));
    ASSERT_EQ(MFiles::WriteSRecBlock(QStringLiteral("out.s19"), 0x10, 0x14, 16, 19), 0);
    // Five bytes at size 16 give one short record with count 08, that is 2 + 5 + 1. The end record
    // repeats the start of the block, 0010.
    EXPECT_EQ(Written(), (QStringList{"S108001010111213148D", "S9030010EC"}));
    // With the start above the end there is no data, but the end record still carries the start
    // address 000100. Format 28 ends with S8, where format 19 ends with S9.
    ASSERT_EQ(MFiles::WriteSRecBlock(QStringLiteral("out.s19"), 0x100, 0xFF, 16, 28), 0);
    EXPECT_EQ(Written(), (QStringList{"S804000100FA"}));
}

TEST_F(SRecWrite, SelectionWritesEveryByteOfEachRangeAndEndsWithTheFirstStart) {
    PutDefined(0, QByteArray("\x00\x01\x02\x03", 4));
    PutDefined(0x100, "\x10\x11");
    // The hex selection writer would split the record at such a byte. Here 02 stays in the record,
    // and a range gives unbroken data.
    MMemory::SetDefined(2, false);   // written all the same
    ASSERT_EQ(MFiles::WriteSRecFile(QStringLiteral("out.s19"), 16, 28), 0);
    EXPECT_EQ(Written(), (QStringList{"S20800000000010203F1", "S2060001001011D7", "S804000000FB"}));
    MSelections::ClearSelections();
    ASSERT_EQ(MFiles::WriteSRecFile(QStringLiteral("out.s19"), 16, 37), 0);
    // Without a selection there is no first start to carry, so the address is 0. Format 37 ends
    // with S7 and a four-byte address.
    EXPECT_EQ(Written(), (QStringList{"S70500000000FA"}));
}

// The size limit in the error text depends on the format of the row. For the selection writer
// blockEnd is unused.
struct RefusedCase {
    const char *name;
    int32_t recordSize, format, blockStart, blockEnd;   // blockStart -1: selection writer
    QString error;
};

class SRecWriteRefused : public SRecWrite, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SRecWriteRefused, LeavesTheOldFileAndSaysWhy) {
    const RefusedCase &c = GetParam();
    WriteFile(QStringLiteral("out.s19"), "old");
    // Only the last of the three bytes, at 10000, is out of reach for the two address bytes of
    // format 19. That one byte is enough to refuse the whole file.
    PutDefined(0xFFFE, "\x01\x02\x03");   // FFFE .. 10000
    const int32_t result =
        c.blockStart == -1 ? MFiles::WriteSRecFile(QStringLiteral("out.s19"), c.recordSize, c.format)
                           : MFiles::WriteSRecBlock(QStringLiteral("out.s19"), c.blockStart, c.blockEnd, c.recordSize,
                                                    c.format);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadFile(QStringLiteral("out.s19")), "old");
    // The one expected line also shows that a refused call stops at its first error.
    EXPECT_EQ(Lines(), QStringList{c.error});
}

// EndRecordOnlyAbove64K has its start above its end and so no data, but it is still refused: the
// end record would have to hold 10000 in two bytes. Record size 253 is refused for a block of two
// bytes, so the limit is checked against the argument and not the data. Size 251 is too large for
// format 37, although format 28 accepts it.
INSTANTIATE_TEST_SUITE_P(Cases, SRecWriteRefused, ::testing::Values(
    RefusedCase{"Format20", 16, 20, -1, 0, "*ERROR: Format 20 not possible (19, 28 or 37) - nothing written"},
    RefusedCase{"RecordSize0", 0, 28, -1, 0, "*ERROR: Record size 0 not possible (1 to 251) - nothing written"},
    RefusedCase{"RecordSizeAboveFormat19", 253, 19, 0, 1, "*ERROR: Record size 253 not possible (1 to 252) - nothing written"},
    RefusedCase{"RecordSizeAboveFormat37", 251, 37, -1, 0, "*ERROR: Record size 251 not possible (1 to 250) - nothing written"},
    RefusedCase{"Format19Above64K", 16, 19, -1, 0, "*ERROR: Address 010000 cannot be written in format 19 - nothing written"},
    RefusedCase{"BlockFormat19Above64K", 16, 19, 0xFF00, 0x10000,
                "*ERROR: Address 010000 cannot be written in format 19 - nothing written"},
    RefusedCase{"BlockFormat28Above16M", 16, 28, 0xFFFFF0, 0x1000000,
                "*ERROR: Address 1000000 cannot be written in format 28 - nothing written"},
    RefusedCase{"EndRecordOnlyAbove64K", 16, 19, 0x10000, 0, "*ERROR: Address 010000 cannot be written in format 19 - nothing written"},
    RefusedCase{"BlockBeyondTheImage", 16, 37, 0x100FF00, 0x1010000,
                "*ERROR: Block 100FF00 to 1010000 lies outside the memory image - nothing written"}),
    testing_support::CaseName());

struct RoundTrip {
    const char *name;
    int32_t recordSize, format;
};

class SRecRoundTrip : public FilesTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SRecRoundTrip, WriteThenReadGivesTheSameImageAndRanges) {
    const int32_t recordSize = GetParam().recordSize, format = GetParam().format;
    // The last range ends at the top of what each format reaches: FFFF with two address bytes,
    // FFFFFF with three, and the end of the image, 100FFFF, for format 37. The middle range
    // crosses a boundary, 2000 or 20000, inside a run of 256 bytes.
    const Ranges ranges = format == 19   ? Ranges{{0, 0}, {0x1F80, 0x207F}, {0xF001, 0xFFFF}}
                          : format == 28 ? Ranges{{0, 0}, {0x1FF80, 0x2007F}, {0xFFF001, 0xFFFFFF}}
                                         : Ranges{{0, 0}, {0x1FF80, 0x2007F}, {0xFFF001, 0x100FFFF}};
    uint32_t seed = 7;
    QByteArray before;
    for (auto [s, e] : ranges) {
        PutDefined(s, Pattern(e - s + 1, seed++));
        // Taken from the image and not from the pattern, so the comparison later is between two
        // states of the image.
        before += ImageBytes(s, e);
    }
    ASSERT_EQ(MFiles::WriteSRecFile(QStringLiteral("out.srec"), recordSize, format), 0);
    // Without this wipe the old bytes would still be in place, and the comparison would pass even
    // if the reader loaded nothing.
    MMemory::InitMemory();
    ASSERT_EQ(MFiles::ReadSRecFile(QStringLiteral("out.srec")), 0);
    EXPECT_EQ(Selected(), ranges);
    QByteArray after;
    for (auto [s, e] : ranges)
        after += ImageBytes(s, e);
    EXPECT_EQ(after, before);
    // No warning may appear: the reader has to accept each checksum and count the writer produced.
    EXPECT_EQ(Lines(), QStringList());
}

// Each format runs with its largest record size, where the count byte reaches 255, and with a
// smaller one.
INSTANTIATE_TEST_SUITE_P(Formats, SRecRoundTrip,
                         ::testing::Values(RoundTrip{"S19Size1", 1, 19}, RoundTrip{"S19Size252", 252, 19},
                                           RoundTrip{"S28Size16", 16, 28}, RoundTrip{"S28Size251", 251, 28},
                                           RoundTrip{"S37Size32", 32, 37}, RoundTrip{"S37Size250", 250, 37}),
                         testing_support::CaseName());

} // namespace
