/*
 * Exercises the Intel HEX reader, writers and checksum of MFiles against the shared memory image,
 * its per-byte flags and the selection list. Read tests put text into a file, load it, then
 * compare the selected ranges, single bytes and the exact terminal lines. Write tests fill the
 * image first and compare the records produced, or check that a refused call left the old file in
 * place. The round trip at the end joins both directions and wipes the image in between, so that
 * the bytes compared can only come from the file. Terminal lines are compared as whole lists, so
 * an extra message fails a test as surely as a missing one.
 */
#include "core/TerminalLog.h"
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"
#include "tests/support/CaseName.h"


using namespace files_test;

namespace {

// The blank at the end belongs to the message, because the lines are compared exactly. Unlike the
// other warnings for skipped lines, this one carries no line number.
const char *const NoColon = "*WARNING: No ':' at beginning of line - line ignored ";

class HexRead : public FilesTest, public ::testing::WithParamInterface<ReadCase> {};

// A row gives a name, the file content, the ranges that must be selected afterwards, the terminal
// lines expected, and pairs of address and value to look up in the image.
TEST_P(HexRead, LoadsRecordsAndWarns) { ExpectRead(GetParam(), QStringLiteral("t.hex"), MFiles::ReadHexFile); }

// The last byte makes the record sum to zero: 04+00+10+00+01+02+03+04 is 1E, and 100 - 1E is E2.
const QByteArray Data10 = ":0400100001020304E2";   // 01 02 03 04 at 10
// Starts right behind Data10, so the two loaded together must give the one range 10 to 17, in
// whichever order they come.
const QByteArray Data14 = ":0400140005060708CE";   // 05 06 07 08 at 14
// Its offset is 0, so after an address record the bytes land exactly on the base that record set.
const QByteArray Data00 = ":02000000AABB99";       // AA BB at 0

// A wrong checksum only warns and the data is still loaded, while a malformed line is dropped
// whole. Segment value 1000 counts 16-byte steps and linear value 0001 counts 64K steps, so both
// give base 10000. In RecordRunsOnPast64K, base 10000 plus offset FFF0 is 1FFF0, and the 32 bytes
// run on to 2000F instead of wrapping back to 10000. The image ends at 100FFFF: two bytes at that
// address are refused together, and the first of them stays 0.
INSTANTIATE_TEST_SUITE_P(Cases, HexRead, ::testing::Values(
    ReadCase{"EndRecordOnly", ":00000001FF\r\n", {}, {}, {}},
    ReadCase{"EmptyFile", "", {}, {}, {}},
    ReadCase{"DataAfterEndRecord", ":00000001FF\r\n" + Data10 + "\r\n", {{0x10, 0x13}}, {}, {{0x10, 1}, {0x13, 4}}},
    ReadCase{"EmptyLastLine", Data10 + "\r\n\r\n", {{0x10, 0x13}}, {NoColon}, {}},
    ReadCase{"LastLineWithoutColon", Data10 + "\r\n00000001FF", {{0x10, 0x13}}, {NoColon}, {}},
    ReadCase{"LowerCaseAndLfOnly", ":0400100001020304e2\n:02000000aabb99\n", {{0, 1}, {0x10, 0x13}}, {},
             {{0, 0xAA}, {1, 0xBB}}},
    ReadCase{"CrOnlyLineEnds", Data10 + "\r" + Data14 + "\r", {{0x10, 0x17}}, {}, {{0x17, 8}}},
    ReadCase{"ByteOrderMarkBeforeTheFirstRecord", "\xEF\xBB\xBF" + Data10 + "\r\n", {{0x10, 0x13}}, {}, {{0x10, 1}}},
    // A line far longer than any record is cut, never held whole: the
    // record at its start still stands on its own.
    ReadCase{"RecordWithoutLineEndAndMegabytesAfterIt", Data10 + QByteArray(3 << 20, ' '), {{0x10, 0x13}}, {},
             {{0x13, 4}}},
    ReadCase{"TextAfterChecksumIgnored", Data00 + "  ;x\r\n", {{0, 1}}, {}, {{1, 0xBB}}},
    ReadCase{"WrongChecksumInLine5",
             ":00000001FF\r\n:00000001FF\r\n:00000001FF\r\n:00000001FF\r\n:0400100001020304E0\r\n", {{0x10, 0x13}},
             {"*WARNING: Checksum in line 5 wrong. Read: 0xE0, calculated: 0xE2"}, {{0x10, 1}}},
    ReadCase{"SegmentAddress", ":020000021000EC\r\n" + Data00, {{0x10000, 0x10001}}, {}, {{0x10000, 0xAA}}},
    ReadCase{"LinearAddress", ":020000040001F9\r\n" + Data00, {{0x10000, 0x10001}}, {}, {{0x10001, 0xBB}}},
    ReadCase{"RecordRunsOnPast64K",
             ":020000040001F9\r\n:20FFF000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F01",
             {{0x1FFF0, 0x2000F}}, {}, {{0x1FFF0, 0}, {0x20000, 0x10}, {0x2000F, 0x1F}}},
    ReadCase{"Types03And05Ignored", ":0400000312345678E5\r\n:04000005000123458E\r\n", {}, {}, {}},
    ReadCase{"JoinedAndOutOfOrder", Data14 + "\r\n" + Data00 + "\r\n" + Data10, {{0, 1}, {0x10, 0x17}}, {}, {}},
    // Malformed records are skipped whole, the line named.
    ReadCase{"CountBeyondLine", ":0400100001020304\r\n" + Data00, {{0, 1}},
             {"*WARNING: Line 1 is shorter than its byte count says - line ignored"}, {}},
    ReadCase{"ColonOnly", ":\r\n", {}, {"*WARNING: Line 1 is shorter than its byte count says - line ignored"}, {}},
    ReadCase{"CountNotHex", ":G400100001020304E2", {},
             {"*WARNING: Line 1 holds a character that is not a hex digit - line ignored"}, {}},
    ReadCase{"DataNotHex", Data00 + "\r\n:04001000010G0304E2", {{0, 1}},
             {"*WARNING: Line 2 holds a character that is not a hex digit - line ignored"}, {{0x12, 0}}},
    ReadCase{"BeyondTheImage", ":020000040101F8\r\n" + Data00, {}, {"*WARNING: Line 2 lies beyond the memory image - line ignored"},
             {}},
    ReadCase{"PartlyBeyondTheImage", ":020000040100F9\r\n:010FFF005A97\r\n:02FFFF001122CD", {{0x1000FFF, 0x1000FFF}},
             {"*WARNING: Line 3 lies beyond the memory image - line ignored"}, {{0x1000FFF, 0x5A}, {0x100FFFF, 0}}},
    ReadCase{"AddressRecordWithoutValue", ":0100000401FA\r\n" + Data00, {{0, 1}},
             {"*WARNING: Line 1 has no address value - line ignored"}, {}}),
    testing_support::CaseName());

// Loading replaces the selection but not the image: bytes of an earlier load keep their value and
// their Defined flag, while the ranges selected afterwards are those of the new file alone.
TEST_F(FilesTest, HexReadSetsDefinedClearsInSyncKeepsOtherFlagsAndOldBytes) {
    PutDefined(0x500, "\x11\x22");
    MMemory::SetProtected(0x11, true);
    // InSync has to be set beforehand, otherwise its absence after the read would prove nothing.
    // Protected neither blocks the load nor gets lost by it.
    MMemory::SetInSync(0x11, true);
    WriteFile(QStringLiteral("t.hex"), Data10 + "\r\n:01001000FFF0\r\n");   // 10 named twice
    ASSERT_EQ(MFiles::ReadHexFile(Path(QStringLiteral("t.hex"))), 0);
    EXPECT_EQ(MMemory::GetFlags(0x11), MMemory::Defined | MMemory::Protected);
    EXPECT_EQ(MMemory::GetFlags(0x10), MMemory::Defined);
    EXPECT_EQ(MMemory::GetByte(0x10), 0xFF);   // the later value
    EXPECT_EQ(MMemory::GetByte(0x500), 0x11);  // earlier load kept, no longer selected
    EXPECT_TRUE(MMemory::IsDefined(0x501));
    EXPECT_EQ(Selected(), (Ranges{{0x10, 0x13}}));
}

TEST_F(FilesTest, HexReadStopsAtTheSelectionListLimit) {
    // 1001 separate bytes three apart; the last cannot get a range.
    QByteArray file;
    // The bound is inclusive on purpose: MaxRanges + 1 records are written, one more than the list
    // can hold. The step of three leaves two free addresses between neighbours, so no two ranges
    // merge.
    for (int i = 0; i <= MSelections::MaxRanges; ++i) {
        const uint8_t a = uint8_t(3 * i >> 8), b = uint8_t(3 * i);
        // Sums the record's count 1, both address bytes, type 0 and data 42. For i = 0 that is 43,
        // and its negation BD becomes the checksum.
        const uint8_t sum = uint8_t(1 + a + b + 0x42);
        // Adding 10000 hex before taking the last four digits keeps the leading zeros: address 3
        // becomes 10003 and then 0003. The 100 added to the checksum does the same for two digits.
        file += QByteArray(":01") + QByteArray::number(3 * i + 0x10000, 16).right(4).toUpper() + "0042" +
                QByteArray::number(0x100 + uint8_t(-sum), 16).right(2).toUpper() + "\r\n";
    }
    // This record follows the refused one, so a full list must not end the reading; only records
    // that need a new range are turned away.
    file += ":0100010042BC\r\n";   // joins the first range: still loaded
    WriteFile(QStringLiteral("t.hex"), file);
    ASSERT_EQ(MFiles::ReadHexFile(QStringLiteral("t.hex")), 0);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, MSelections::MaxRanges);
    EXPECT_EQ(Selected().front(), (std::pair<int32_t, int32_t>{0, 1}));
    EXPECT_EQ(Lines(), (QStringList{"*WARNING: Line 1001 would need more address ranges than the selection list "
                                    "holds - line ignored"}));
    // 3 * MaxRanges is the address in the refused line. Its byte must not reach the image, or
    // there would be loaded data that no range covers.
    EXPECT_FALSE(MMemory::IsDefined(3 * MSelections::MaxRanges));
}

TEST_F(FilesTest, HexReadOfAFileThatCannotBeReadChangesNothing) {
    PutDefined(0x40, "\x01");
    const QString folder = Path(QStringLiteral("folder.hex"));
    // Putting a file x below it makes folder.hex a folder, which is what the second read runs
    // into.
    WriteFile(QStringLiteral("folder.hex/x"), "");
    EXPECT_EQ(MFiles::ReadHexFile(QStringLiteral("nosuch.hex")), -1);
    EXPECT_EQ(MFiles::ReadHexFile(QStringLiteral("folder.hex")), -1);
    // A failed read must leave the earlier selection standing, so the reader may not clear it
    // before it knows the file can be read.
    EXPECT_EQ(Selected(), (Ranges{{0x40, 0x40}}));
    // Both messages give the full path although the calls passed bare names, which are looked up
    // in the program folder.
    EXPECT_EQ(Lines(), (QStringList{"*ERROR: File " + Path("nosuch.hex") + " could not be read",
                                    "*ERROR: File " + folder + " is a folder, not a file - nothing read"}));
}

TEST(HexChecksum, TwosComplementOfTheSum) {
    const uint8_t rec[] = {0x02, 0x00, 0x00, 0x04, 0x00, 0x01};
    EXPECT_EQ(MFiles::HexChecksum(rec, 6, 0), 0xF9);
    // The third argument is added to the sum: the bytes make 07 and 7 more make 0E, whose
    // complement is F2.
    EXPECT_EQ(MFiles::HexChecksum(rec, 6, 7), 0xF2);
    const uint8_t zero[] = {0x80, 0x80};
    // 80 + 80 is 100, whose low byte is 0. The complement of 0 must come out as 00 and not
    // overflow the byte.
    EXPECT_EQ(MFiles::HexChecksum(zero, 2, 0), 0x00);
}

// A file of more than one piece of reading: whatever line end falls on the
// piece boundary, every line is seen once and the line numbers run on.
TEST_F(FilesTest, HexReadOfALargeFileKeepsLinesAcrossPieces) {
    // 23100 copies of this record go to the same 16 addresses, so the file grows past 1 MiB while
    // the result stays the single range 0 to 15.
    const QByteArray record = ":1000000000112233445566778899AABBCCDDEEFFF8";
    for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        SCOPED_TRACE(end == "\r\n" ? "CR LF" : end == "\r" ? "CR" : "LF");
        // Line 1 is padding that puts the line end of record 23000 at the
        // last byte of the first MiB, where the pieces meet.
        const int recordLength = int(record.size() + end.size());
        // With CR LF a record takes 45 bytes, so the padding is 1048575 - 43 - 45 * 23000 - 2 =
        // 13530. CR is then the last byte of the first MiB and LF the first byte of the next.
        // Counted as two line ends, they would add an empty line with a warning and shift the
        // later line numbers.
        const int padding = (1 << 20) - 1 - int(record.size()) - recordLength * 23000 - int(end.size());
        QByteArray file = QByteArray(padding, 'X') + end;
        for (int i = 0; i < 23100; ++i)
            file += (i == 23050 ? record.left(record.size() - 2) + "00" : record) + end;
        WriteFile(QStringLiteral("big.hex"), file);
        // The loop runs three times within one test, so the messages of the previous line end must
        // go before the exact comparison below.
        TerminalLog::instance().ClearTerminal();
        ASSERT_EQ(MFiles::ReadHexFile(Path("big.hex")), 0);
        EXPECT_EQ(Lines(), QStringList({"*WARNING: No ':' at beginning of line - line ignored ",
                                        "*WARNING: Checksum in line 23052 wrong. Read: 0x00, calculated: 0xF8"}));
        EXPECT_EQ(Selected(), (Ranges{{0, 15}}));
    }
}

class HexWrite : public FilesTest {
protected:
    QStringList Written() const { return FilesTest::Written(QStringLiteral("out.hex")); }
};

TEST_F(HexWrite, SelectionCrossing64KGetsAnAddressRecordPerSegment) {
    // The length 16 is needed because the data starts with a zero byte, at which a plain string
    // literal would end.
    PutDefined(0xFFF8, QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16));
    ASSERT_EQ(MFiles::WriteHexFile(QStringLiteral("out.hex"), 16, 4), 0);
    // The record size allows 16 bytes, yet the run from FFF8 to 10007 is split into 8 and 8: a
    // data record must not cross a 64K boundary, and the new upper address has to be announced
    // between the two.
    EXPECT_EQ(Written(), (QStringList{":020000040000FA", ":08FFF8000001020304050607E5", ":020000040001F9",
                                      ":0800000008090A0B0C0D0E0F9C", ":00000001FF"}));
    EXPECT_EQ(Lines(), QStringList());
}

TEST_F(HexWrite, SelectionSkipsUndefinedBytesWithinTheUpperPart) {
    PutDefined(0x100, "\x10\x11\x12\x13\x14\x15\x16\x17");
    MMemory::SetDefined(0x104, false);
    ASSERT_EQ(MFiles::WriteHexFile(QStringLiteral("out.hex"), 32, 4), 0);
    // The undefined byte at 104 ends the first record, and the next one starts at 105 with the
    // three bytes left. No filler is written for the gap.
    EXPECT_EQ(Written(), (QStringList{":020000040000FA", ":0401000010111213B5", ":03010500151617B5", ":00000001FF"}));
}

TEST_F(HexWrite, EmptySelectionGivesTheEndRecordOnly) {
    ASSERT_EQ(MFiles::WriteHexFile(QStringLiteral("out.hex"), 16, 2), 0);
    // Compares the raw file, which also fixes CR LF as the line end and shows that no address
    // record is written when there is no data.
    EXPECT_EQ(ReadFile(QStringLiteral("out.hex")), ":00000001FF\r\n");
}

TEST_F(HexWrite, BlockIsCutAtRecordSizeAnd64K) {
    QByteArray data;
    for (int i = 0; i < 32; ++i)
        data.append(char(i));
    PutDefined(0x1FFF0, data, false);
    MMemory::SetDefined(0x1FFF5, false);   // flags do not matter to the block writer
    ASSERT_EQ(MFiles::WriteHexBlock(QStringLiteral("out.hex"), 0x1FFF0, 0x2000F, 32, 2), 0);
    // The byte at 1FFF5 appears as 05 although it is not defined. Record size 32 is cut to 16 on
    // both sides of 20000, and the type 2 records hold the address divided by 16: 1000 for 10000,
    // 2000 for 20000.
    EXPECT_EQ(Written(), (QStringList{":020000021000EC", ":10FFF000000102030405060708090A0B0C0D0E0F89",
                                      ":020000022000DC", ":10000000101112131415161718191A1B1C1D1E1F78", ":00000001FF"}));
    // These addresses were never filled and are written as 00. Three bytes at size 2 give one full
    // record and one of a single byte.
    ASSERT_EQ(MFiles::WriteHexBlock(QStringLiteral("out.hex"), 0x200, 0x202, 2, 4), 0);
    EXPECT_EQ(Written(), (QStringList{":020000040000FA", ":020200000000FC", ":0102020000FB",
                                      ":00000001FF"}));
}

TEST_F(HexWrite, BlockWithStartAboveEndGivesTheEndRecordOnly) {
    // An end one below the start means an empty block. That counts as success, not as an error.
    ASSERT_EQ(MFiles::WriteHexBlock(QStringLiteral("out.hex"), 0x100, 0xFF, 16, 4), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("out.hex")), ":00000001FF\r\n");
}

// For the selection writer blockEnd has no meaning and is 0 in the table. The error is the
// complete terminal line expected.
struct RefusedCase {
    const char *name;
    int32_t recordSize, type, blockStart, blockEnd;   // blockStart < 0: selection writer
    QString error;
};

class HexWriteRefused : public HexWrite, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HexWriteRefused, LeavesTheOldFileAndSaysWhy) {
    const RefusedCase &c = GetParam();
    // The old content shows that the arguments are checked before the file is replaced; a writer
    // that opened it first would leave it empty.
    WriteFile(QStringLiteral("out.hex"), "old");
    // The selection crosses 1 MB, which is what makes the type 2 row fail. The message names
    // 100000, the first address out of reach, not the start of the range.
    PutDefined(0xFFFFE, "\x01\x02\x03\x04");   // 0FFFFE .. 100001
    const int32_t result = c.blockStart == -1
                               ? MFiles::WriteHexFile(QStringLiteral("out.hex"), c.recordSize, c.type)
                               : MFiles::WriteHexBlock(QStringLiteral("out.hex"), c.blockStart, c.blockEnd,
                                                       c.recordSize, c.type);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadFile(QStringLiteral("out.hex")), "old");
    EXPECT_EQ(Lines(), QStringList{c.error});
}

// In BlockBeyondTheImage the start lies inside and just the end, 1010000, is one past the last
// address. The block is refused as a whole rather than cut short.
INSTANTIATE_TEST_SUITE_P(Cases, HexWriteRefused, ::testing::Values(
    RefusedCase{"RecordSize0", 0, 4, -1, 0, "*ERROR: Record size 0 not possible (1 to 255) - nothing written"},
    RefusedCase{"RecordSize256", 256, 4, -1, 0, "*ERROR: Record size 256 not possible (1 to 255) - nothing written"},
    RefusedCase{"BlockRecordSizeNegative", -1, 4, 0, 10,
                "*ERROR: Record size -1 not possible (1 to 255) - nothing written"},
    RefusedCase{"AddressType3", 16, 3, -1, 0, "*ERROR: Address record type 3 not possible (2 or 4) - nothing written"},
    RefusedCase{"SegmentRecordsAbove1MB", 16, 2, -1, 0,
                "*ERROR: Address 100000 needs 32-bit address records - nothing written"},
    RefusedCase{"BlockSegmentRecordsAbove1MB", 16, 2, 0xFFF00, 0x100000,
                "*ERROR: Address 100000 needs 32-bit address records - nothing written"},
    RefusedCase{"BlockBeyondTheImage", 16, 4, 0x1000000, 0x1010000,
                "*ERROR: Block 1000000 to 1010000 lies outside the memory image - nothing written"}),
    testing_support::CaseName());

TEST_F(HexWrite, FileThatCannotBeCreatedIsAnError) {
    PutDefined(0, "\x01");
    // The backslash is taken as a folder separator, as the slash in the message shows. A missing
    // folder is not created.
    EXPECT_EQ(MFiles::WriteHexFile(QStringLiteral("nofolder\\out.hex"), 16, 4), -1);
    EXPECT_EQ(Lines(), QStringList{"*ERROR: File " + Path("nofolder/out.hex") + " could not be written"});
}

TEST_F(HexWrite, WritersLeaveImageAndFlagsAlone) {
    PutDefined(0x10, "\x01\x02");
    MMemory::SetInSync(0x11, true);
    ASSERT_EQ(MFiles::WriteHexFile(QStringLiteral("out.hex"), 16, 4), 0);
    // The block spans 3FFF00 to 400100, far from the data at 10. The check for 3F below stands for
    // 3FFF00 >> 16.
    ASSERT_EQ(MFiles::WriteHexBlock(QStringLiteral("out.hex"), 0x3FFF00, 0x400100, 16, 4), 0);
    EXPECT_EQ(MMemory::GetFlags(0x10), MMemory::Defined);
    // InSync survives, in contrast to reading a file, which clears it on the bytes it loads.
    EXPECT_EQ(MMemory::GetFlags(0x11), MMemory::Defined | MMemory::InSync);
    EXPECT_FALSE(MMemory::IsAllocated(0x3F));   // a block over untouched memory allocates nothing
    EXPECT_EQ(Selected(), (Ranges{{0x10, 0x11}}));
}

struct RoundTrip {
    const char *name;
    int32_t recordSize, type;
};

class HexRoundTrip : public FilesTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(HexRoundTrip, WriteThenReadGivesTheSameImageAndRanges) {
    const int32_t recordSize = GetParam().recordSize, type = GetParam().type;
    // The ranges cover a single byte, a run across a 64K boundary, an odd start with an end on the
    // last byte of a 64K part, and the top of the reachable memory. That top is FFFFF for type 2
    // and the end of the image, 100FFFF, for type 4.
    const Ranges ranges = type == 2 ? Ranges{{0, 0}, {0x1FF80, 0x2007F}, {0x30001, 0x3FFFF}, {0xFFF00, 0xFFFFF}}
                                    : Ranges{{0, 0}, {0x1FF80, 0x2007F}, {0x30001, 0x3FFFF}, {0xFFFF00, 0x100FFFF}};
    // A different seed for each range lets data that ended up in the wrong range show as a
    // difference.
    uint32_t seed = 1;
    for (auto [s, e] : ranges)
        PutDefined(s, Pattern(e - s + 1, seed++));
    QByteArray before;
    for (auto [s, e] : ranges)
        before += ImageBytes(s, e);
    ASSERT_EQ(MFiles::WriteHexFile(QStringLiteral("out.hex"), recordSize, type), 0);
    // Image and selection are both emptied, so whatever is compared below must have come from the
    // file.
    MMemory::InitMemory();
    MSelections::ClearSelections();
    ASSERT_EQ(MFiles::ReadHexFile(QStringLiteral("out.hex")), 0);
    EXPECT_EQ(Selected(), ranges);
    QByteArray after;
    for (auto [s, e] : ranges)
        after += ImageBytes(s, e);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Lines(), QStringList());

    // The block writer's file reads back as the same bytes.
    const auto [s, e] = ranges[1];
    ASSERT_EQ(MFiles::WriteHexBlock(QStringLiteral("block.hex"), s, e, recordSize, type), 0);
    MMemory::InitMemory();
    ASSERT_EQ(MFiles::ReadHexFile(QStringLiteral("block.hex")), 0);
    EXPECT_EQ(Selected(), (Ranges{{s, e}}));
    // ranges[0] is a single byte, so the bytes of ranges[1] start at index 1 of before, and 2007F
    // - 1FF80 + 1 makes 256 of them.
    EXPECT_EQ(ImageBytes(s, e), before.mid(1, e - s + 1));
}

// Sizes 1 and 255 are the limits the writer accepts. The type 2 rows stay below 1 MB through the
// choice of ranges in the test.
INSTANTIATE_TEST_SUITE_P(Sizes, HexRoundTrip,
                         ::testing::Values(RoundTrip{"LinearSize1", 1, 4}, RoundTrip{"SegmentSize16", 16, 2},
                                           RoundTrip{"LinearSize32", 32, 4}, RoundTrip{"LinearSize255", 255, 4},
                                           RoundTrip{"SegmentSize255", 255, 2}),
                         testing_support::CaseName());

} // namespace
