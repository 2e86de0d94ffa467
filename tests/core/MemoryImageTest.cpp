/*
 * Checks the memory image as a sparse store of data bytes with a parallel flag byte for each
 * address. Each test begins with InitMemory, because the image is global state that the tests
 * share. Plain tests pin down allocation, the edges of the address range and the independence of
 * data and flags. A parameterised test then writes the same run twice, once through the byte
 * accessors and once through the run calls, and compares the two results.
 */
#include "core/MMemory.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace MMemory;

namespace {
int AllocatedSegments() {
    int n = 0;
    for (int s = 0; s < SegmentCount; ++s)
        n += IsAllocated(s) ? 1 : 0;
    return n;
}
} // namespace

TEST(MemoryImage, ReadingAnEmptyImageAllocatesNothing) {
    InitMemory();
    ASSERT_EQ(AllocatedSegments(), 4);   // the first 256 KB exist from the start
    // The 0xEE fill makes a byte that the reads fail to overwrite show up as non-zero in the
    // counts below.
    std::vector<uint8_t> all(size_t(MemoryEnd) + 1, 0xEE), flags(all.size(), 0xEE);
    GetBytes(0, all);
    GetFlagBytes(0, flags);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0), std::ptrdiff_t(all.size()));
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 0), std::ptrdiff_t(flags.size()));
    // The step 0x1111 is no divisor of the segment size, so the probes land at varying offsets, in
    // unallocated segments too.
    for (int32_t a = 0; a <= MemoryEnd; a += 0x1111) {
        EXPECT_EQ(GetByte(a), 0);
        EXPECT_EQ(GetFlags(a), 0);
        EXPECT_FALSE(IsDefined(a) || IsProtected(a) || IsInSync(a));
        const RunView run = ViewRun(a, SegmentSize);
        EXPECT_EQ(std::count(run.data.begin(), run.data.end(), 0), std::ptrdiff_t(run.data.size()));
    }
    // The range covers segments 5 and 6, neither of them allocated yet.
    ChangeFlags(0x50000, 0x20000, 0, Defined | InSync);   // clearing: nothing to clear
    EXPECT_EQ(AllocatedSegments(), 4);

    PutByte(0x50000, 1);   // a write allocates its own segment only
    EXPECT_TRUE(IsAllocated(5));
    EXPECT_EQ(AllocatedSegments(), 5);
}

TEST(MemoryImage, DataAndFlagsAreIndependent) {
    InitMemory();
    PutByte(0x1234, 0xA5);
    EXPECT_FALSE(IsDefined(0x1234));
    SetDefined(0x1234, true);
    SetInSync(0x1234, true);
    EXPECT_EQ(GetFlags(0x1234), Defined | InSync);
    SetDefined(0x1234, false);
    EXPECT_EQ(GetFlags(0x1234), InSync);
    EXPECT_EQ(GetByte(0x1234), 0xA5);
}

TEST(MemoryImage, LastAddressIsValidAndBeyondIsIgnored) {
    InitMemory();
    PutByte(MemoryEnd, 0x77);
    // The literal address fixes the value of MemoryEnd, which the line above uses by name.
    EXPECT_EQ(GetByte(0x100FFFF), 0x77);
    EXPECT_FALSE(InImage(0x1010000));
    EXPECT_FALSE(InImage(-1));
    PutByte(0x1010000, 0x55); // dropped, no crash
    SetDefined(-1, true);
    EXPECT_EQ(GetByte(0x1010000), 0);
    EXPECT_FALSE(IsDefined(-1));
}

// A run of bytes does in one call what the per-byte accessors do byte by
// byte, across segments and at the image's edges.
struct RunCase {
    const char *name;
    int32_t address;
    int32_t count;
};

class MemoryRuns : public testing::TestWithParam<RunCase> {};

TEST_P(MemoryRuns, DoWhatTheByteAccessorsDo) {
    const RunCase &c = GetParam();
    std::vector<uint8_t> bytes(size_t(c.count));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37 + 11);

    // Expected: the same writes byte by byte. Every byte starts Protected
    // and InSync, so the flag change shows what it keeps.
    InitMemory();
    // Two bytes on either side of the run are prepared and compared as well, so a run call that
    // writes too far is noticed.
    for (int64_t a = int64_t(c.address) - 2; a < int64_t(c.address) + c.count + 2; ++a) {
        SetProtected(int32_t(a), true);
        SetInSync(int32_t(a), true);
    }
    std::vector<uint8_t> wantData, wantFlags;
    for (int32_t i = 0; i < c.count; ++i) {
        PutByte(c.address + i, bytes[size_t(i)]);
        SetDefined(c.address + i, true);
        SetInSync(c.address + i, false);
    }
    for (int64_t a = int64_t(c.address) - 2; a < int64_t(c.address) + c.count + 2; ++a) {
        wantData.push_back(GetByte(int32_t(a)));
        wantFlags.push_back(GetFlags(int32_t(a)));
    }

    // The second pass needs the same starting state, or leftovers of the first could hide a
    // missing write.
    InitMemory();
    for (int64_t a = int64_t(c.address) - 2; a < int64_t(c.address) + c.count + 2; ++a) {
        SetProtected(int32_t(a), true);
        SetInSync(int32_t(a), true);
    }
    PutBytes(c.address, bytes);
    // Protected is in neither the set mask nor the clear mask, so bytes of the run inside the
    // image end as Protected and Defined, while the margins stay Protected and InSync.
    ChangeFlags(c.address, c.count, Defined, InSync);
    std::vector<uint8_t> data(wantData.size()), flags(wantFlags.size());
    GetBytes(c.address - 2, data);
    GetFlagBytes(c.address - 2, flags);
    EXPECT_EQ(data, wantData);
    EXPECT_EQ(flags, wantFlags);

    // The view stops at the segment's end and shows what is stored.
    const RunView run = ViewRun(c.address, c.count);
    // A run starting outside the image has an empty view, even if later bytes are inside, as with
    // start -5 and count 12.
    if (!InImage(c.address)) {
        EXPECT_TRUE(run.data.empty());
        return;
    }
    // For 0x4FFF0 and 40 bytes, 0x10000 - 0xFFF0 leaves 16 bytes in the view.
    const size_t inSegment = size_t(std::min<int64_t>(c.count, SegmentSize - c.address % SegmentSize));
    ASSERT_EQ(run.data.size(), inSegment);
    ASSERT_EQ(run.flags.size(), inSegment);
    for (size_t i = 0; i < inSegment; ++i) {
        // The expected vectors begin two bytes before the run, hence the offset of 2.
        EXPECT_EQ(run.data[i], wantData[i + 2]) << i;
        EXPECT_EQ(run.flags[i], wantFlags[i + 2]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryRuns,
    testing::Values(RunCase{"inside one segment", 0x1230, 100},
                    RunCase{"across a segment boundary", 0x4FFF0, 40},
                    RunCase{"over three segments", 0x6FFFF, 0x10002},
                    RunCase{"past the image's end", MemoryEnd - 3, 10},
                    RunCase{"from below address 0", -5, 12},
                    RunCase{"a single byte", 0x50000, 1},
                    RunCase{"nothing", 0x2000, 0}),
    testing_support::CaseName());

TEST(MemoryImage, FlagChangesKeepTheOtherFlags) {
    InitMemory();
    SetProtected(0x100, true);
    SetDefined(0x101, true);
    ChangeFlags(0x100, 2, InSync, 0);
    EXPECT_EQ(GetFlags(0x100), Protected | InSync);
    EXPECT_EQ(GetFlags(0x101), Defined | InSync);
    // Clearing Defined at 0x100, where it was never set, must have no effect.
    ChangeFlags(0x100, 2, 0, InSync | Defined);
    EXPECT_EQ(GetFlags(0x100), Protected);
    EXPECT_EQ(GetFlags(0x101), 0);
}
