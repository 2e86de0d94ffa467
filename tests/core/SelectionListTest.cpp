/*
 * Checks the global selection list through its free functions: adding and merging, removing,
 * moving, saving and restoring, the capacity limit and the clipboard text. The list outlives a
 * single test, so each test calls ClearSelections before it adds ranges. Most results are read
 * back through Current, which turns the list's parallel start and end arrays into pairs that
 * compare in one step.
 */
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "platform/Platform.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace MSelections;

namespace {
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

Ranges Current() {
    Ranges r;
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        r.emplace_back(SelectionList.SelectionStart[i], SelectionList.SelectionEnd[i]);
    return r;
}

struct MergeCase {
    const char *name;
    Ranges added;
    Ranges expected;
};

class SelectionMerge : public ::testing::TestWithParam<MergeCase> {};
} // namespace

TEST_P(SelectionMerge, SortsAndMerges) {
    ClearSelections();
    for (auto [s, e] : GetParam().added)
        AddSelection(s, e);
    EXPECT_EQ(Current(), GetParam().expected);
}

// Ends are inclusive. 0x1FF and 0x200 are neighbours and merge, while 0x1FF and 0x201 leave 0x200
// unselected, so those two ranges must stay apart.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionMerge, ::testing::Values(
    MergeCase{"Touching", {{0x200, 0x2FF}, {0x100, 0x1FF}}, {{0x100, 0x2FF}}},
    MergeCase{"OneGapByte", {{0x100, 0x1FF}, {0x201, 0x2FF}}, {{0x100, 0x1FF}, {0x201, 0x2FF}}},
    MergeCase{"Bridge", {{0x100, 0x1FF}, {0x300, 0x3FF}, {0x180, 0x350}}, {{0x100, 0x3FF}}},
    MergeCase{"Inside", {{0x100, 0x3FF}, {0x180, 0x200}}, {{0x100, 0x3FF}}},
    MergeCase{"SortedBySingleBytes", {{0x500, 0x500}, {0x100, 0x100}, {0x300, 0x300}},
              {{0x100, 0x100}, {0x300, 0x300}, {0x500, 0x500}}}),
                         testing_support::CaseName());

TEST(SelectionList, RemoveAndMoveCheckTheIndex) {
    ClearSelections();
    for (int i = 0; i < 4; ++i)
        AddSelection(i * 0x100, i * 0x100 + 0x10);
    EXPECT_EQ(RemoveSelection(1), 0);
    EXPECT_EQ(Current(), (Ranges{{0, 0x10}, {0x200, 0x210}, {0x300, 0x310}}));
    // Three ranges are left after the removal, so 2 is the last valid index and 3 fails just as -1
    // does.
    EXPECT_EQ(RemoveSelection(3), -2);
    EXPECT_EQ(RemoveSelection(-1), -2);
    EXPECT_EQ(MoveSelection(3, 1), -2);
    // The move keeps the length: [0, 0x10] becomes [0x1000, 0x1010], which gives the highest
    // address expected below.
    EXPECT_EQ(MoveSelection(0, 0x1000), 0);
    EXPECT_TRUE(IsSelected(0x1005));   // unsorted after the move, still found
    EXPECT_FALSE(IsSelected(0x5));
    EXPECT_EQ(GetLowestAddress(), 0x200);
    EXPECT_EQ(GetHighestAddress(), 0x1010);
}

TEST(SelectionList, EmptyListAndSaveRestore) {
    ClearSelections();
    EXPECT_EQ(GetLowestAddress(), -1);
    EXPECT_EQ(GetHighestAddress(), -1);
    AddSelection(0x10, 0x20);
    AddSelection(0x40, 0x50);
    const Ranges before = Current();
    SaveSelections();
    ClearSelections();
    EXPECT_TRUE(Current().empty());
    RestoreSelections();
    EXPECT_EQ(Current(), before);
}

TEST(SelectionList, FullListRefusesANewRangeButMergesAnOverlap) {
    ClearSelections();
    // A step of 4 leaves two free bytes between [0,1] and [4,5], so no ranges merge and each takes
    // a slot of its own.
    for (int i = 0; i < MaxRanges; ++i)
        ASSERT_TRUE(AddSelection(i * 4, i * 4 + 1));
    EXPECT_FALSE(AddSelection(0x100000, 0x100001));
    EXPECT_EQ(SelectionList.SelectionCount, MaxRanges);
    EXPECT_TRUE(AddSelection(2, 2)); // touches [0,1]
    EXPECT_EQ(SelectionList.SelectionEnd[0], 2);
}

TEST(SelectionList, ClipboardTextStartsAtTheRangeAndMarksUndefinedBytes) {
    MMemory::InitMemory();
    ClearSelections();
    for (int a = 0x1000; a <= 0x1012; ++a) {
        MMemory::PutByte(a, uint8_t(a));
        MMemory::SetDefined(a, a != 0x1001);
    }
    AddSelection(0x1000, 0x1012);
    // Each byte takes three columns, " . " when undefined or past the range. With the seven of
    // "001000:" that makes 7 + 16 * 3 = 55, the length of the star line.
    const QString expected =
        QStringLiteral("001000: 00 .  02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n") +
        QStringLiteral("001010: 10 11 12") + QString(" . ").repeated(13) + QStringLiteral("\r\n") +
        QString(55, QLatin1Char('*')) + QStringLiteral("\r\n");
    EXPECT_EQ(ClipboardText(), expected);
    CopyToClipboard();
    EXPECT_EQ(platform::clipboard().GetText(), expected);
}
