// Reports on the selection: checksums over bytes and words, the listings in
// every mode with undefined bytes and the image's end, the list of ranges.
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"
#include "ui/MChecksums.h"
#include "ui/MListings.h"

#include <vector>

namespace {

// The line that closes each range in a listing. The expected lists repeat it once per range, not
// once per listing.
const QString Stars = QStringLiteral("***************************************");

// Both ends belong to the range: 1000 to 1002 are three bytes, and equal ends are one byte.
struct Range {
    int32_t start, end;
};

// Bytes from an address; "--" leaves a byte without a value.
struct Bytes {
    int32_t address;
    const char *hex;
};

// A "--" is skipped but still uses up its address: "41 -- 0A" at 1000 writes 1000 and 1002 and
// leaves 1001 as it was. The flag is set explicitly either way, so with false the bytes hold data
// but count as undefined.
void Put(const Bytes &b, bool defined) {
    const QStringList pairs = QString::fromLatin1(b.hex).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < pairs.size(); ++k) {
        if (pairs[k] == QLatin1String("--"))
            continue;
        MMemory::PutByte(b.address + int32_t(k), uint8_t(pairs[k].toUInt(nullptr, 16)));
        MMemory::SetDefined(b.address + int32_t(k), defined);
    }
}

// The log ends with a line end, so the split yields one empty string too many. Only that one is
// removed, and a blank line in the output still shows up as a difference. An empty log gives an
// empty list.
QStringList Lines(const QString &terminal) {
    QStringList lines = terminal.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---- Checksums -------------------------------------------------------------

enum class Sum { Xor, Addc };

struct ChecksumCase {
    const char *name;
    std::vector<Bytes> bytes;
    std::vector<Range> ranges;
    Sum sum;
    // Bytes summed per step, 1 or 2; the result is printed with two hex digits for each.
    int16_t width;
    // Used for Addc only: 1 adds the carry left by the last addition to the result, 0 drops it.
    int16_t lastCarry;
    const char *expected;   // after "*Checksum: "
};

class Checksums : public testing_support::TamrikTest, public testing::WithParamInterface<ChecksumCase> {};

TEST_P(Checksums, LogsTheSumOfTheSelection) {
    const ChecksumCase &c = GetParam();
    // Written without the Defined flag: the sums count data whatever the flags.
    for (const Bytes &b : c.bytes)
        Put(b, false);
    for (const Range &r : c.ranges)
        MSelections::AddSelection(r.start, r.end);
    if (c.sum == Sum::Xor)
        EXPECT_EQ(MCommands::ChecksumXor(c.width), 0);
    else
        EXPECT_EQ(MCommands::ChecksumAddc(c.width, c.lastCarry), 0);
    // The whole log is compared, so the two blanks before the line end are part of the expected
    // output.
    EXPECT_EQ(Terminal(), QStringLiteral("*Checksum: ") + QLatin1String(c.expected) + QStringLiteral("  \r\n"));
    // Exactly one refresh of the memory view is expected, also for an empty selection.
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("RefreshMemory")});
}

// Words are read low byte first from even addresses: 01 02 03 04 gives 0201 xor 0403 = 0602, and a
// selection of 1001 alone takes the whole word at 1000. Addc feeds each carry into the next
// addition. FF + 01 leaves 00 and a carry, which the last-carry option turns into 01. FF FF gives
// FE plus that carry, FF. A single FF produces no carry, so the option changes nothing there.
INSTANTIATE_TEST_SUITE_P(
    Table, Checksums,
    testing::Values(
        ChecksumCase{"xor of bytes", {{0x1000, "01 02 03"}}, {{0x1000, 0x1002}}, Sum::Xor, 1, 0, "00"},
        ChecksumCase{"xor of words", {{0x1000, "01 02 03 04"}}, {{0x1000, 0x1003}}, Sum::Xor, 2, 0, "0602"},
        // 1001..1004: the words at 1000 and 1002; the byte at 1004 is left out.
        ChecksumCase{"xor of words from an odd start", {{0x1000, "11 22 33 44 55 66"}}, {{0x1001, 0x1004}},
                     Sum::Xor, 2, 0, "6622"},
        ChecksumCase{"xor of words over a single odd byte", {{0x1000, "34 12"}}, {{0x1001, 0x1001}}, Sum::Xor, 2, 0,
                     "1234"},
        ChecksumCase{"xor of an empty selection", {}, {}, Sum::Xor, 2, 0, "0000"},
        ChecksumCase{"addc drops the last carry", {{0x1000, "FF 01"}}, {{0x1000, 0x1001}}, Sum::Addc, 1, 0, "00"},
        ChecksumCase{"addc adds the last carry", {{0x1000, "FF 01"}}, {{0x1000, 0x1001}}, Sum::Addc, 1, 1, "01"},
        ChecksumCase{"addc of one FF with the last carry", {{0x1000, "FF"}}, {{0x1000, 0x1000}}, Sum::Addc, 1, 1,
                     "FF"},
        ChecksumCase{"addc of FF FF with the last carry", {{0x1000, "FF FF"}}, {{0x1000, 0x1001}}, Sum::Addc, 1, 1,
                     "FF"},
        // FF + FF leaves FE and a carry that the second range's 00 takes up.
        ChecksumCase{"addc carries on across ranges", {{0x1000, "FF FF"}, {0x2000, "00"}},
                     {{0x1000, 0x1001}, {0x2000, 0x2000}}, Sum::Addc, 1, 0, "FF"},
        ChecksumCase{"addc of words with the last carry", {{0x1000, "FF FF 01 00"}}, {{0x1000, 0x1003}}, Sum::Addc,
                     2, 1, "0001"},
        ChecksumCase{"addc of words from an odd start", {{0x1000, "01 80 02 80 03"}}, {{0x1001, 0x1004}}, Sum::Addc,
                     2, 0, "0003"},
        ChecksumCase{"addc of an empty selection", {}, {}, Sum::Addc, 1, 1, "00"}),
    testing_support::CaseName());

// ---- Listings --------------------------------------------------------------

struct DumpCase {
    const char *name;
    std::vector<Bytes> bytes;
    std::vector<Range> ranges;
    MCommands::DumpMode mode;
    QStringList expected;
};

class Dumps : public testing_support::TamrikTest, public testing::WithParamInterface<DumpCase> {};

// The bytes are written as defined, unlike for the checksums, because a listing shows undefined
// bytes as dots. The listing must also leave the view alone, so no call is expected.
TEST_P(Dumps, ListOneLinePerUnitAndCloseEachRange) {
    const DumpCase &c = GetParam();
    for (const Bytes &b : c.bytes)
        Put(b, true);
    for (const Range &r : c.ranges)
        MSelections::AddSelection(r.start, r.end);
    MCommands::DumpSelection(c.mode);
    EXPECT_EQ(Lines(Terminal()), c.expected);
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(' ').toStdString();
}

using MCommands::DumpMode;
// The last address of the image, 100FFFF. It has seven digits, so the lines there are wider than
// the usual six-digit addresses.
const int32_t End = MMemory::MemoryEnd;

// Units run from the start of the range without alignment, low byte first: 34 12 at 1001 is listed
// as 1234. One undefined byte turns the whole word or long into dots, as for 05 06 -- 08 at 1004,
// but in text only its own character. Text lines hold 16 characters, so 20 bytes break at 1010;
// the control byte 0A also prints as a dot. In swapped text the second byte of a pair comes first,
// so at the image's end the missing partner gives ".B". An empty selection lists nothing, not even
// the closing stars.
INSTANTIATE_TEST_SUITE_P(
    Table, Dumps,
    testing::Values(
        DumpCase{"bytes",
                 {{0x1000, "41 -- 0A"}, {0x2000, "FF"}},
                 {{0x1000, 0x1002}, {0x2000, 0x2000}},
                 DumpMode::Byte,
                 {"001000: 41", "001001: ..", "001002: 0A", Stars, "002000: FF", Stars}},
        // The second word is built from 1002 and 1003, beyond the range.
        DumpCase{"words at the running address",
                 {{0x1001, "34 12 78"}},
                 {{0x1001, 0x1003}},
                 DumpMode::Word,
                 {"001001: 1234", "001003: ....", Stars}},
        DumpCase{"words",
                 {{0x1000, "01 02 03 04"}},
                 {{0x1000, 0x1002}},
                 DumpMode::Word,
                 {"001000: 0201", "001002: 0403", Stars}},
        DumpCase{"longs with an undefined byte",
                 {{0x1000, "01 02 03 04 05 06 -- 08"}},
                 {{0x1000, 0x1005}},
                 DumpMode::Long,
                 {"001000: 04030201", "001004: ........", Stars}},
        DumpCase{"text of 20 bytes",
                 {{0x1000, "54 61 6D 72 69 6B 0A -- 20 7E E9 41 42 43 44 45 46 47 48 49"}},
                 {{0x1000, 0x1013}},
                 DumpMode::Text,
                 {QStringLiteral("001000: Tamrik.. ~") + QChar(0xE9) + QStringLiteral("ABCDE"), "001010: FGHI",
                  Stars}},
        // A pair that starts in the range is shown whole.
        DumpCase{"byte-swapped text",
                 {{0x1000, "41 42 43 44 45 46"}},
                 {{0x1000, 0x1004}},
                 DumpMode::SwappedText,
                 {"001000: BADCFE", Stars}},
        DumpCase{"byte-swapped text over 18 bytes",
                 {{0x1000, "61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72"}},
                 {{0x1000, 0x1011}},
                 DumpMode::SwappedText,
                 {"001000: badcfehgjilknmpo", "001010: rq", Stars}},
        // Nothing beyond the image has a value.
        DumpCase{"a word at the image's end", {{End - 1, "01 02"}}, {{End, End}}, DumpMode::Word,
                 {"100FFFF: ....", Stars}},
        DumpCase{"a long at the image's end", {{End - 1, "01 02"}}, {{End - 1, End}}, DumpMode::Long,
                 {"100FFFE: ........", Stars}},
        DumpCase{"swapped text at the image's end", {{End - 1, "41 42"}}, {{End, End}}, DumpMode::SwappedText,
                 {"100FFFF: .B", Stars}},
        DumpCase{"an empty selection", {}, {}, DumpMode::Byte, {}}),
    testing_support::CaseName());

// ---- The list of ranges ----------------------------------------------------

class SelectionListing : public testing_support::TamrikTest {};

// The ranges are added with the higher one first and listed by address, so the numbers follow the
// sorted list and not the order of adding. A range of one byte is printed with its address twice.
TEST_F(SelectionListing, ListSelectionsNamesEveryFinishedRangeButNotTheWorkingEntry) {
    MSelections::AddSelection(0x2000, 0x2000);
    MSelections::AddSelection(0x1000, 0x10FF);
    // The memory view's range being built.
    MSelections::SelectionList.SelectionStart[2] = 0x3000;
    MSelections::SelectionList.SelectionEnd[2] = 0x3001;
    EXPECT_EQ(MCommands::ListSelections(), 0);
    EXPECT_EQ(Terminal(), "Selection 0: 001000 to 0010FF\r\nSelection 1: 002000 to 002000\r\n");
}

// An empty list is no error: the result is 0, as with ranges present.
TEST_F(SelectionListing, ListSelectionsOfAnEmptyListLogsNothing) {
    EXPECT_EQ(MCommands::ListSelections(), 0);
    EXPECT_EQ(Terminal(), "");
}

} // namespace
