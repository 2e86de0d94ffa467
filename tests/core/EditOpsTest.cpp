/*
 * Runs the edit commands on a memory image and checks the bytes, the flags kept beside them, the
 * selection list and the terminal text. A test fills some addresses, selects ranges and calls a
 * command. Copy and cut take the selected ranges, and paste puts them at a new address and moves
 * the selections there. Memory, selections and terminal are shared state, so a test that runs
 * several cases has to reset them before each one.
 */
#include "core/MEditOps.h"
#include "core/MMemory.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "tests/support/TestSupport.h"

#include <functional>

using namespace MCommands;
using MSelections::SelectionList;

class EditOps : public testing_support::TamrikTest {
protected:
    // Both ends are included. The value is the low byte of address times 7, so it differs between
    // neighbours and repeats only after 256 addresses: 0x1000 gives 0x00, 0x1001 gives 0x07 and
    // 0x1008 gives 0x38. A byte copied from the wrong place therefore shows up.
    static void Fill(int32_t from, int32_t to) {
        for (int32_t a = from; a <= to; ++a) {
            MMemory::PutByte(a, uint8_t(a * 7));
            MMemory::SetDefined(a, true);
        }
    }
    static void Select(int32_t s, int32_t e) { MSelections::AddSelection(s, e); }
};

TEST_F(EditOps, CopyPasteTwiceAndKeepsTheRangesApart) {
    Fill(0x1000, 0x1013);
    Select(0x1000, 0x1003);
    Select(0x1010, 0x1013);
    EditCopy();
    EditPaste(0x5000);
    ASSERT_EQ(SelectionList.SelectionCount, 2);
    // The first range lands on the paste address and the second keeps its distance from it: 0x5000
    // + (0x1010 - 0x1000) = 0x5010.
    EXPECT_EQ(SelectionList.SelectionStart[1], 0x5010);
    EXPECT_EQ(MMemory::GetByte(0x5011), MMemory::GetByte(0x1011));
    EXPECT_TRUE(MMemory::IsDefined(0x5013));
    // 0x5004 lies in the gap between the two ranges, which a paste must not mark as defined.
    EXPECT_FALSE(MMemory::IsDefined(0x5004));
    EditPaste(0x6000);
    EXPECT_EQ(MMemory::GetByte(0x6002), MMemory::GetByte(0x1002));
    // A page is 16 bytes, so the view goes to 0x6000 / 16 = 1536.
    EXPECT_TRUE(view.calls.contains("GotoPage 1536"));
}

TEST_F(EditOps, OverlappingPasteCopiesTheOldBytes) {
    Fill(0x1000, 0x100F);
    // The paste overwrites the upper half of its own source, so the expected bytes have to be
    // saved first.
    std::vector<uint8_t> before;
    for (int a = 0x1000; a <= 0x100F; ++a)
        before.push_back(MMemory::GetByte(a));
    Select(0x1000, 0x100F);
    EditCopy();
    // Source and target share 0x1008 to 0x100F. A plain ascending copy would read 0x1008 after
    // writing it, and 0x1010 would get 0x00 instead of 0x38.
    EditPaste(0x1008);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(MMemory::GetByte(0x1008 + i), before[i]) << i;
    EXPECT_TRUE(view.calls.contains("GotoPage 256"));
}

TEST_F(EditOps, CutThenPasteMovesTheData) {
    Fill(0x2000, 0x2003);
    Select(0x2000, 0x2003);
    EditCut();
    // Cut clears only the defined flag. The byte itself stays in memory, as the next check shows.
    EXPECT_FALSE(MMemory::IsDefined(0x2000));
    EXPECT_EQ(MMemory::GetByte(0x2001), uint8_t(0x2001 * 7));
    EditPaste(0x3000);
    EXPECT_EQ(MMemory::GetByte(0x3001), uint8_t(0x2001 * 7));
    EXPECT_TRUE(MMemory::IsDefined(0x3003));
}

TEST_F(EditOps, PasteBeyondTheImageIsRefused) {
    Fill(0x1000, 0x10FF);
    Select(0x1000, 0x10FF);
    EditCopy();
    // Only 17 of the 256 bytes would fit, because MemoryEnd is itself a valid address. The paste
    // is refused as a whole and the selection stays where it was.
    EditPaste(MMemory::MemoryEnd - 0x10);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: "));
    EXPECT_EQ(SelectionList.SelectionStart[0], 0x1000);
}

TEST_F(EditOps, FillTable) {
    // An expected value of -1 means that the address must still be undefined.
    struct Case { int32_t start, end, value, wordMode; std::vector<std::pair<int32_t, int>> expect; };
    const Case cases[] = {
        {0x1000, 0x1003, 0x1234, 1, {{0x1000, 0x34}, {0x1001, 0x12}, {0x1002, 0x34}, {0x1003, 0x12}}},
        {0x1001, 0x1004, 0x1234, 1, {{0x1000, 0x34}, {0x1003, 0x12}, {0x1004, -1}}},
        {0x1000, 0x1004, 0xAB, 0, {{0x1000, 0xAB}, {0x1004, 0xAB}, {0x1005, -1}}},
        // Over a 64 KB boundary, from an odd start.
        {0xFFFF, 0x10002, 0x1234, 1,
         {{0xFFFD, -1}, {0xFFFE, 0x34}, {0xFFFF, 0x12}, {0x10000, 0x34}, {0x10001, 0x12}, {0x10002, -1}}},
        {0x3FFFE, 0x40001, 0x5A, 0, {{0x3FFFD, -1}, {0x3FFFE, 0x5A}, {0x40001, 0x5A}, {0x40002, -1}}},
    };
    for (const Case &c : cases) {
        MMemory::InitMemory();
        MSelections::ClearSelections();
        // A word fill rounds the start down to an even address and keeps the length, with the low
        // byte at the even address. The range 0x1001 to 0x1004 thus writes 0x1000 to 0x1003 and
        // leaves 0x1004 alone.
        Select(c.start, c.end);
        FillSelection(c.value, c.wordMode);
        for (auto [address, value] : c.expect) {
            if (value < 0) {
                EXPECT_FALSE(MMemory::IsDefined(address)) << std::hex << address;
            } else {
                EXPECT_EQ(MMemory::GetByte(address), value) << std::hex << address;
                EXPECT_TRUE(MMemory::IsDefined(address));
                EXPECT_FALSE(MMemory::IsInSync(address));
            }
        }
    }
}

TEST_F(EditOps, UnreadKeepsTheDataAndRandomFillRepeatsAfterRestart) {
    Fill(0x100, 0x10F);
    // With both the defined and the in-sync flag set, the zero below shows that unread clears the
    // two of them.
    MMemory::SetInSync(0x100, true);
    Select(0x100, 0x10F);
    UnreadSelection();
    EXPECT_EQ(MMemory::GetFlags(0x100), 0);
    EXPECT_EQ(MMemory::GetByte(0x101), uint8_t(0x101 * 7));
    platform::ResetRnd();
    RandomFillSelection();
    const uint8_t first = MMemory::GetByte(0x100);
    platform::ResetRnd();
    RandomFillSelection();
    EXPECT_EQ(MMemory::GetByte(0x100), first);
    EXPECT_TRUE(MMemory::IsDefined(0x10F));
}

TEST_F(EditOps, MoveAndRemovePassOnTheIndexError) {
    Select(0x100, 0x1FF);
    EXPECT_EQ(MoveSelection(0, 0x1000), 0);
    EXPECT_TRUE(view.calls.contains("GotoPage 272"));
    // Only index 0 exists, so index 1 gives -2 for the move and for the removal.
    EXPECT_EQ(MoveSelection(1, 1), -2);
    EXPECT_EQ(RemoveSelection(1), -2);
    EXPECT_EQ(RemoveSelection(0), 0);
    EXPECT_EQ(SelectionList.SelectionCount, 0);
}

TEST_F(EditOps, ProtectedBytesAndTheImageEndRefuseTheWholeEdit) {
    struct Case {
        const char *what;
        int32_t start, end;  // the selection
        std::function<void()> edit;
        const char *error;
    };
    const Case cases[] = {
        {"paste", 0x1000, 0x100F, [] { EditCopy(); EditPaste(0x1FF8); }, "*ERROR: Paste at 001FF8 would change write-protected bytes\r\n"},
        {"byte fill", 0x1FFE, 0x2001, [] { FillSelection(0xAB, 0); }, "*ERROR: Fill of the selection would change write-protected bytes - nothing filled\r\n"},
        // From an odd start the word fill also writes the even byte before it.
        {"word fill", 0x2001, 0x2002, [] { FillSelection(0x1234, 1); }, "*ERROR: Fill of the selection would change write-protected bytes - nothing filled\r\n"},
        {"random fill", 0x2000, 0x2000, [] { RandomFillSelection(); }, "*ERROR: Fill of the selection would change write-protected bytes - nothing filled\r\n"},
        {"fill past the image end", 0x1000, 0x100F,
         [] { MSelections::MoveSelection(0, MMemory::MemoryEnd - 0x1007); FillSelection(0, 0); },
         "*ERROR: Fill of the selection would leave the memory image - nothing filled\r\n"},
    };
    // The one protected byte is 0x2000, and each edit but the last would touch it. The last
    // selection is moved to MemoryEnd - 7 up to MemoryEnd + 8, half of it outside the image.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MMemory::InitMemory();
        MSelections::ClearSelections();
        TerminalLog::instance().ClearTerminal();
        Fill(0x1000, 0x100F);
        MMemory::SetProtected(0x2000, true);
        Select(c.start, c.end);
        c.edit();
        EXPECT_EQ(Terminal(), c.error);
        // No neighbour of the protected byte may be defined either, which rules out an edit that
        // stops halfway.
        for (int32_t a = 0x1FF0; a <= 0x2010; ++a)
            ASSERT_FALSE(MMemory::IsDefined(a)) << std::hex << a;
        for (int32_t a = MMemory::MemoryEnd - 0x10; a <= MMemory::MemoryEnd; ++a)
            ASSERT_FALSE(MMemory::IsDefined(a)) << std::hex << a;
    }
    // The monitor's own moves write over its protected picture.
    MSelections::ClearSelections();
    Select(0x1000, 0x100F);
    EditCopy();
    // Uses the fill and the protection left by the last case. The target 0x2000 is 8 bytes into
    // the paste, so it takes the byte of 0x1008.
    EditPaste(0x1FF8, Protection::Overwrite);
    EXPECT_EQ(MMemory::GetByte(0x2000), MMemory::GetByte(0x1008));
    EXPECT_TRUE(MMemory::IsDefined(0x2000));
}
