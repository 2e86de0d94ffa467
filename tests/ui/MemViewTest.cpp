// The memory view's rules, without a window: navigation, hex entry, the
// address box, selections by keys and mouse, and what each cell is drawn as.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "tests/support/TestSupport.h"
#include "ui/MemView.h"

using Key = MemView::Key;
using MSelections::SelectionList;

namespace {

// Calls a MemView's key, mouse, scroll and text entry methods directly and compares its public
// state, MMemory and SelectionList with what is expected. SetUp puts the global run state into a
// known condition and draws once; At then places page and cursor, and Type and Press feed the
// input. A line number is an address divided by 16 and a cell index is row * 16 + column, so
// At(0x100) shows 0x1000 to 0x10FF with cell 0x23 at 0x1023. Memory and selections are global, so
// what one case defines or selects is still there for the next case of the same test.
class MemViewTest : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // An end below the start leaves no address in the area; WhatEachCellIsDrawnAs sets a real
        // one.
        MRunState::KernelAreaStart = 0;
        MRunState::KernelAreaEnd = -1;
        MRunState::UserAbort = 0;
        v.RefreshMemory();
    }
    // The view at `line` with the cursor on `row`, `column`, as a user gets there.
    void At(int32_t line, int row = 0, int column = 0) {
        v.GotoPage(line);
        v.RefreshMemory();
        v.FocusCell(row * 16 + column);
    }
    void Type(const QString &text) {
        for (QChar c : text)
            v.TypeCharacter(c);
    }
    void Press(Key k, int times = 1) {
        // Sends key-down events only. Shift and Ctrl also need a KeyUp, so the tests call KeyDown
        // and KeyUp for them directly.
        for (int i = 0; i < times; ++i)
            v.KeyDown(k);
    }
    // Sets both flags on every call, so defining a byte again without extraFlags takes InSync and
    // Protected away. PutByte alone does not mark a byte as defined; the unread-byte case of
    // EntryErrorsRestoreTheCell depends on that.
    static void Define(int32_t a, uint8_t value, uint8_t extraFlags = 0) {
        MMemory::PutByte(a, value);
        MMemory::SetDefined(a, true);
        MMemory::SetInSync(a, extraFlags & MMemory::InSync);
        MMemory::SetProtected(a, extraFlags & MMemory::Protected);
    }
    // The ranges in list order, both ends inclusive. The closing entry with start -1 lies past
    // SelectionCount and is not included, so tests that care about it look at SelectionStart
    // themselves.
    std::vector<std::pair<int32_t, int32_t>> Ranges() const {
        std::vector<std::pair<int32_t, int32_t>> r;
        for (int i = 0; i < SelectionList.SelectionCount; ++i)
            r.emplace_back(SelectionList.SelectionStart[size_t(i)], SelectionList.SelectionEnd[size_t(i)]);
        return r;
    }
    using R = std::vector<std::pair<int32_t, int32_t>>;
    MemView v;
};

TEST_F(MemViewTest, NavigationKeys) {
    struct Case {
        const char *what;
        int32_t line; int row, column; Key key;
        int32_t wantLine; int wantRow, wantColumn;
    };
    const Case cases[] = {
        {"page down", 0xFFF0, 3, 4, Key::PageDown, 0x10000, 3, 4},
        {"page down stops at 1 MB", 0x10000, 3, 4, Key::PageDown, 0x10000, 3, 4},
        {"down stops at 1 MB", 0x10000, 15, 0, Key::Down, 0x10000, 15, 0},
        {"page up that would go below 0", 8, 0, 0, Key::PageUp, 8, 0, 0},
        {"page up", 0x20, 0, 0, Key::PageUp, 0x10, 0, 0},
        {"up on the first line", 0, 0, 5, Key::Up, 0, 0, 5},
        {"up scrolls", 0x20, 0, 5, Key::Up, 0x1F, 0, 5},
        {"down scrolls", 0x20, 15, 5, Key::Down, 0x21, 15, 5},
        {"down within the page", 0x20, 3, 5, Key::Down, 0x20, 4, 5},
        {"left wraps to the row above", 0x20, 3, 0, Key::Left, 0x20, 2, 15},
        {"left stops at the first cell", 0x20, 0, 0, Key::Left, 0x20, 0, 0},
        {"right wraps to the row below", 0x20, 3, 15, Key::Right, 0x20, 4, 0},
        {"right stops at the last cell", 0x20, 15, 15, Key::Right, 0x20, 15, 15},
        // The scroll bar pulls a first line above position 4080 of its segment back.
        {"down at a segment's last page", 0xFF0, 15, 0, Key::Down, 0xFF0, 15, 0},
        {"up into the last page of the segment below", 0x1000, 0, 0, Key::Up, 0xFF0, 0, 0},
        {"page down into the next segment", 0xFF0, 0, 0, Key::PageDown, 0x1000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        At(c.line, c.row, c.column);
        // GotoPage can move a line it is given, and then the case would start somewhere other than
        // its table row says.
        ASSERT_EQ(v.FirstLine, c.line);
        v.KeyDown(c.key);
        EXPECT_EQ(v.FirstLine, c.wantLine);
        EXPECT_EQ(v.CursorRow, c.wantRow);
        EXPECT_EQ(v.CursorColumn, c.wantColumn);
        // The bar covers one segment of 0x1000 lines, so its position is the low 12 bits of the
        // line: 0x10000 gives 0 and 0xFF0 gives 4080.
        EXPECT_EQ(v.ScrollPosition(), std::min(c.wantLine & 0xFFF, MemView::ScrollLastPage));
        EXPECT_EQ(v.AddressText(), QString("%1").arg(c.wantLine * 16, 6, 16, QChar('0')).toUpper());
    }
}

TEST_F(MemViewTest, ScrollBarAndSegmentButtons) {
    At(0x12345);
    v.SetScrollPosition(4090);  // pulled back to the segment's last page
    EXPECT_EQ(v.ScrollPosition(), 4080);
    EXPECT_EQ(v.FirstLine, 0x12FF0);
    v.SetScrollPosition(7);
    EXPECT_EQ(v.FirstLine, 0x12007);

    struct Case { int32_t line; bool up; int32_t want; };
    const Case buttons[] = {
        {0xFF000, true, 0xFF000}, {0xFEFF0, true, 0xFFFF0}, {0x1007, true, 0x2007},
        {0xFF0, false, 0xFF0}, {0x1000, false, 0}, {0x2007, false, 0x1007},
    };
    for (const Case &c : buttons) {
        At(c.line);
        const int position = v.ScrollPosition();
        c.up ? v.SegmentUp() : v.SegmentDown();
        EXPECT_EQ(v.FirstLine, c.want) << std::hex << c.line;
        EXPECT_EQ(v.ScrollPosition(), position);  // the same line within the new segment
    }
}

TEST_F(MemViewTest, TheViewNeverLeavesTheImage) {
    // This is the line of the last byte. A page starting there would run 15 lines past the image,
    // so the view starts at LastFirstLine and the last byte lands in row 15.
    v.GotoPage(MMemory::MemoryEnd / 16);
    EXPECT_EQ(v.FirstLine, MemView::LastFirstLine);
    EXPECT_EQ(v.Page().rowAddress[15], "100FFF0");
    // The bar scrolls within the image's extra segment, not back to segment 0.
    v.SetScrollPosition(5);
    EXPECT_EQ(v.FirstLine, 0x100005);
    // Typing on past the image's last byte keeps the cursor there.
    At(MemView::LastFirstLine, 15, 15);
    Type("AB");
    EXPECT_EQ(MMemory::GetByte(MMemory::MemoryEnd), 0xAB);
    EXPECT_EQ(v.FirstLine, MemView::LastFirstLine);
    EXPECT_EQ(v.getcursoraddress(), MMemory::MemoryEnd);
}

TEST_F(MemViewTest, TwoDigitsWriteTheByteAndAdvance) {
    At(0x100);  // 001000
    // The first digit is written at once as 0x01 and the cursor waits; the second makes it 0x12
    // and moves on.
    Type("1");
    EXPECT_EQ(MMemory::GetByte(0x1000), 0x01);
    EXPECT_TRUE(MMemory::IsDefined(0x1000));
    EXPECT_EQ(v.getcursoraddress(), 0x1000);
    // Set by hand between the digits, so that the check below proves the second digit clears the
    // flag on its own account.
    MMemory::SetInSync(0x1000, true);
    Type("2");
    EXPECT_EQ(MMemory::GetByte(0x1000), 0x12);
    EXPECT_FALSE(MMemory::IsInSync(0x1000));
    EXPECT_EQ(v.getcursoraddress(), 0x1001);
    // The new cell's whole text is selected: the next digits replace it.
    Define(0x1001, 0x77);
    // Define writes to memory behind the view's back; the cell shows 77 only after a redraw.
    v.RefreshMemory();
    Type("ab");
    EXPECT_EQ(MMemory::GetByte(0x1001), 0xAB);
    EXPECT_EQ(v.Page().cells[0].text, "12");
}

TEST_F(MemViewTest, TypingPastTheLastCellScrollsOneLine) {
    At(0x100, 15, 15);
    Type("5A");
    EXPECT_EQ(MMemory::GetByte(0x10FF), 0x5A);
    EXPECT_EQ(v.FirstLine, 0x101);
    EXPECT_EQ(v.CursorRow, 15);
    EXPECT_EQ(v.CursorColumn, 0);
    // Hex entry skips the scroll bar's pull-back at a segment's last page.
    At(0xFF0, 15, 15);
    Type("00");
    EXPECT_EQ(v.FirstLine, 0xFF1);
}

TEST_F(MemViewTest, EntryErrorsRestoreTheCell) {
    struct Case {
        const char *what;
        bool defined; uint8_t flags; QString keys;
        QString message; QString cellText; int byte; bool definedAfter;
    };
    // End drops the selection, so "3" is appended to "12" and the three characters are refused. A
    // lone "G" stays in the cell without a message, and only the second character brings the
    // check. On a protected byte the cell goes on showing the typed 3 while memory keeps 0x12. A
    // full stop takes the defined mark away but leaves the byte.
    const Case cases[] = {
        {"third digit", true, 0, "{End}3", "No 2-digit hexadecimal number !", "12", 0x12, true},
        {"third digit, unread byte", false, 0, "{End}3", "No 2-digit hexadecimal number !", ".", 0x12, false},
        {"not a hex letter, then a digit", true, 0, "G1", "No 2-digit hexadecimal number !", "12", 0x12, true},
        {"protected", true, MMemory::Protected, "3", "This area is write-protected !", "3", 0x12, true},
        {"full stop unreads", true, 0, ".", "", ".", 0x12, false},
        {"letter alone is not taken", true, 0, "G", "", "G", 0x12, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        // Clears the marks left by the case before; otherwise the unread-byte case would find
        // 0x2000 still defined. The value is then put back without a mark.
        MMemory::InitMemory();
        MMemory::PutByte(0x2000, 0x12);
        if (c.defined)
            Define(0x2000, 0x12, c.flags);
        At(0x200);
        QString keys = c.keys;
        // "{End}" is a notation of this table only; Type would send it as five characters.
        if (keys.startsWith("{End}")) {
            v.KeyDown(Key::End);
            keys = keys.mid(5);
        }
        Type(keys);
        EXPECT_EQ(dialogs.shown, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(v.Page().cells[0].text, c.cellText);
        EXPECT_EQ(MMemory::GetByte(0x2000), c.byte);
        EXPECT_EQ(MMemory::IsDefined(0x2000), c.definedAfter);
        EXPECT_EQ(v.getcursoraddress(), 0x2000);
    }
}

TEST_F(MemViewTest, AddressBox) {
    struct Case { QString typed; QString message; QString shown; int32_t line; };
    const Case cases[] = {
        {"12345", "", "012340", 0x1234},
        {"FFFFFF", "", "FFFF00", 0xFFFF0},
        {"", "", "000000", 0},
        {"1000000", "No 6-digit hexadecimal number!", "000000", 0},
        {"12G", "No 6-digit hexadecimal number!", "000000", 0},
    };
    QStringList restored;
    // Collects only texts set with selectAll, the way a refused entry is replaced by the current
    // address.
    QObject::connect(&v, &MemView::addressTextSet, [&](const QString &t, bool selectAll) {
        if (selectAll)
            restored << t;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        At(0);
        dialogs.shown.clear();
        restored.clear();
        // Follows a user's entry: the edit is checked first, and only an accepted text goes on to
        // Enter and commit.
        v.AddressEdited(c.typed);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_TRUE(v.AddressEnter(c.typed));
            v.AddressCommit(c.typed);
        } else {
            EXPECT_EQ(dialogs.shown, QStringList{c.message});
            EXPECT_EQ(restored, QStringList{"000000"});
        }
        EXPECT_EQ(v.AddressText(), c.shown);
        EXPECT_EQ(v.FirstLine, c.line);
    }
    dialogs.shown.clear();
    EXPECT_FALSE(v.AddressEnter("XY"));
    EXPECT_EQ(dialogs.shown, QStringList{"No hexadecimal digit !"});
    // Enter puts the cursor on the first cell.
    At(0x10, 4, 4);
    EXPECT_TRUE(v.AddressEnter("100"));
    EXPECT_EQ(v.CursorCell(), 0);
}

TEST_F(MemViewTest, SelectionWithShiftAndCtrl) {
    At(0x100);
    // Pressing Shift fixes one end at the cursor, 0x1000; three steps right put the other at
    // 0x1003, and releasing Shift adds the range.
    v.KeyDown(Key::Shift);
    Press(Key::Right, 3);
    v.KeyUp(Key::Shift);
    EXPECT_EQ(Ranges(), (R{{0x1000, 0x1003}}));
    EXPECT_EQ(SelectionList.SelectionStart[1], -1);
    Press(Key::Down);  // without Ctrl a move clears the selection
    EXPECT_TRUE(Ranges().empty());

    // Backwards with Ctrl held: the earlier range stays, the new one is ordered.
    At(0x100, 0, 3);
    v.KeyDown(Key::Shift);
    Press(Key::Right);
    v.KeyUp(Key::Shift);
    // With Ctrl down the two Down moves keep the first range and take the cursor from 0x1004 to
    // 0x1024. Shift then fixes that end, and two steps left reach 0x1022.
    v.KeyDown(Key::Ctrl);
    Press(Key::Down, 2);
    v.KeyDown(Key::Shift);
    Press(Key::Left, 2);
    EXPECT_EQ(v.Page().cells[0x20].background, MemView::Background::Normal);
    EXPECT_EQ(v.Page().cells[0x22].background, MemView::Background::Marked);  // being built
    v.KeyUp(Key::Shift);
    v.KeyUp(Key::Ctrl);
    EXPECT_EQ(Ranges(), (R{{0x1003, 0x1004}, {0x1022, 0x1024}}));
}

TEST_F(MemViewTest, SelectionWithTheMouse) {
    At(0x100);
    // The drag runs backwards from 0x1050 to 0x1010; the stored range has the lower address first.
    v.MouseDown(0x50);
    v.MouseMove(0x30);
    EXPECT_EQ(v.Page().cells[0x40].background, MemView::Background::Marked);
    v.MouseMove(0x10);
    v.MouseUp(0x10);
    EXPECT_EQ(Ranges(), (R{{0x1010, 0x1050}}));
    EXPECT_EQ(v.CursorCell(), 0x10);
    EXPECT_EQ(v.MouseSelecting, 0);
    v.MouseMove(0x60);  // the button is up: nothing changes
    EXPECT_EQ(Ranges(), (R{{0x1010, 0x1050}}));

    v.KeyDown(Key::Ctrl);
    v.MouseDown(0xA0);
    v.MouseUp(0xA0);  // a click selects one byte
    v.KeyUp(Key::Ctrl);
    EXPECT_EQ(Ranges(), (R{{0x1010, 0x1050}, {0x10A0, 0x10A0}}));
    v.MouseDown(0xF0);  // without Ctrl the list starts anew
    v.MouseUp(0xF1);
    EXPECT_EQ(Ranges(), (R{{0x10F0, 0x10F1}}));

    // A click while Shift is held finishes the range; releasing Shift adds no
    // range of its own.
    v.KeyDown(Key::Shift);
    v.MouseDown(0x05);
    v.MouseUp(0x05);
    v.KeyUp(Key::Shift);
    EXPECT_EQ(Ranges(), (R{{0x1005, 0x1005}}));
}

TEST_F(MemViewTest, FinishingARangeWithAFullListIsRefused) {
    // One-byte ranges at every second address, 0x10000, 0x10002 and so on, so that no two touch.
    // They lie outside the page used below.
    for (int32_t i = 0; i < MSelections::MaxRanges; ++i)
        ASSERT_TRUE(MSelections::AddSelection(0x10000 + 2 * i, 0x10000 + 2 * i));
    const auto before = Ranges();
    At(0x100);
    // Ctrl keeps the full list; without it the click would start a new one and there would be
    // room. The drag and the Shift range are each refused, hence two warnings.
    v.KeyDown(Key::Ctrl);
    v.MouseDown(1);
    v.MouseUp(3);
    v.KeyDown(Key::Shift);
    Press(Key::Right);
    v.KeyUp(Key::Shift);
    EXPECT_EQ(Ranges(), before);
    // The arrays have one entry more than MaxRanges, so the end mark fits even behind a full list.
    EXPECT_EQ(SelectionList.SelectionStart[MSelections::MaxRanges], -1);
    EXPECT_EQ(Terminal().count("*WARNING: Selection list full - range not added\r\n"), 2);
    EXPECT_EQ(v.Page().cells[1].background, MemView::Background::Normal);
}

TEST_F(MemViewTest, OtherKeysAndButtons) {
    Define(0x1000, 1);
    At(0x100);
    v.SelectWindow();
    EXPECT_EQ(Ranges(), (R{{0x1000, 0x10FF}}));
    // Delete takes away the defined mark and leaves the stored 1 in place.
    v.KeyDown(Key::Delete);
    EXPECT_FALSE(MMemory::IsDefined(0x1000));
    EXPECT_EQ(MMemory::GetByte(0x1000), 1);
    v.KeyDown(Key::Esc);
    EXPECT_EQ(MRunState::UserAbort, 1);
}

TEST_F(MemViewTest, WhatEachCellIsDrawnAs) {
    using B = MemView::Background;
    using F = MemView::Foreground;
    MRunState::KernelAreaStart = 0x1040;
    MRunState::KernelAreaEnd = 0x104F;
    // A sign other than the full stop, so that an undefined cell cannot be confused with the "."
    // that stands for an unprintable byte in the row text.
    MPreferences::BlankChar = "-";
    Define(0x1000, 0x41);
    Define(0x1001, 0x0A, MMemory::InSync);
    Define(0x1002, 0xE9, MMemory::InSync);
    MMemory::SetInSync(0x1003, true);  // in sync but without a value
    Define(0x1040, 0x20, MMemory::InSync);
    MSelections::AddSelection(0x1001, 0x1002);
    MSelections::AddSelection(0x1041, 0x1041);
    At(0x100);
    struct Case { int cell; B background; F foreground; QString text; };
    // The background depends on the selection alone. For the foreground the kernel area comes
    // first: 0x1040 is in sync yet drawn as Monitor, while 0x1050, just past the inclusive end, is
    // not. Outside it the InSync flag decides, even for a byte without a value.
    const Case cases[] = {
        {0x00, B::Normal, F::Invalid, "41"},
        {0x01, B::Marked, F::Valid, "0A"},
        {0x02, B::Marked, F::Valid, "E9"},
        {0x03, B::Normal, F::Valid, "-"},
        {0x04, B::Normal, F::Invalid, "-"},
        {0x40, B::Normal, F::Monitor, "20"},
        {0x41, B::Marked, F::Monitor, "-"},
        {0x50, B::Normal, F::Invalid, "-"},
    };
    for (const Case &c : cases) {
        const MemView::Cell &cell = v.Page().cells[size_t(c.cell)];
        EXPECT_EQ(cell.background, c.background) << c.cell;
        EXPECT_EQ(cell.foreground, c.foreground) << c.cell;
        EXPECT_EQ(cell.text, c.text) << c.cell;
    }
    // 0x41 is "A", 0x0A is unprintable, 0xE9 is shown as its Latin-1 letter, and the 13 undefined
    // bytes are spaces.
    EXPECT_EQ(v.Page().rowText[0], QString("A.") + QChar(0xE9) + QString(13, ' '));
    EXPECT_EQ(v.Page().rowText[4], QString(16, ' '));
    EXPECT_EQ(v.Page().rowAddress[4], "001040");
}

TEST_F(MemViewTest, ARedrawReportsOnlyWhatChanged) {
    At(0x100);
    // Taking the changes also empties them, so this discards what At caused.
    v.TakeChanges();
    v.RefreshMemory();
    MemView::Changes c = v.TakeChanges();
    EXPECT_EQ(c.cells.count(), 1u);  // the cursor cell, whose text is selected again
    EXPECT_FALSE(c.rows.any());
    // 0x1023 is cell 0x23, in row 2; its hex text and the row's character text both change.
    Define(0x1023, 0x33);
    v.RefreshMemory();
    c = v.TakeChanges();
    EXPECT_TRUE(c.cells.test(0x23));
    EXPECT_TRUE(c.rows.test(2));
    EXPECT_FALSE(c.rows.test(3));
}

} // namespace
