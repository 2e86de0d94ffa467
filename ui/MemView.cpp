/*
 * Shows one page of the memory image as a grid of hex cells and turns keys, mouse and address
 * entry into cursor moves, byte edits and selection ranges. FirstLine, the address divided by 16,
 * fixes the page, and the scroll bar carries only its low 12 bits, the line within a segment.
 * Handlers change this state and call RefreshMemory, which compares the new page with the last one
 * and collects the differences; the view is told by changed() and fetches them with TakeChanges.
 * The range being built lives in the shared selection list, in the slot just after the finished
 * ones.
 */
#include "ui/MemView.h"

#include "core/MEditOps.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "platform/Platform.h"

namespace {
using MSelections::SelectionList;

constexpr int32_t KeyLineLimit = 0x10000;      // the keys scroll no further than 1 MB
constexpr int32_t SegmentButtonLimit = 0xFF000;

// The slot after the last finished range. It moves whenever SelectionCount changes, so take it
// anew after clearing or finishing ranges.
int WorkingIndex() { return SelectionList.SelectionCount; }

bool IsEntryKey(QChar ch) {
    const char c = ch.toLatin1();
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '.';
}

QChar Printable(uint8_t byte) { return byte < 32 ? QLatin1Char('.') : QChar::fromLatin1(char(byte)); }

// The 256 cell texts, made once and shared by every redraw.
const QString &HexText(uint8_t byte) {
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = MMisc::HexPad(i, 2);
        return t;
    }();
    return texts[byte];
}
} // namespace

void MemView::Changed() { emit changed(); }

// Hands over what has piled up since the last call and starts empty again; several redraws may be
// covered by one call.
MemView::Changes MemView::TakeChanges() {
    Changes c = changes_;
    changes_ = {};
    return c;
}

// ---- Drawing ------------------------------------------------------------

void MemView::RefreshMemory() {
    const int64_t pageStart = int64_t(FirstLine) * 16;
    // Marked cells: each finished range once, then the range being built.
    std::bitset<Cells> marked;
    // Accepts the ends in either order, as a drag upwards leaves them, and cuts the range to the
    // page. A range wholly outside ends with from > to and marks nothing.
    auto mark = [&](int64_t from, int64_t to) {
        if (from > to)
            std::swap(from, to);
        from = std::max(from, pageStart);
        to = std::min(to, pageStart + Cells - 1);
        for (int64_t a = from; a <= to; ++a)
            marked.set(size_t(a - pageStart));
    };
    for (int i = 0; i < SelectionList.SelectionCount; ++i)
        mark(SelectionList.SelectionStart[size_t(i)], SelectionList.SelectionEnd[size_t(i)]);
    const int w = WorkingIndex();
    // A negative end means that the slot is empty. The slot index is checked first, since with a
    // full list it may lie past the arrays.
    if (Building() && w < MSelections::MaxEntries && SelectionList.SelectionStart[size_t(w)] >= 0 &&
        SelectionList.SelectionEnd[size_t(w)] >= 0)
        mark(SelectionList.SelectionStart[size_t(w)], SelectionList.SelectionEnd[size_t(w)]);

    const QString &blank = MPreferences::BlankChar;
    for (int row = 0; row < Rows; ++row) {
        QString rowText(Columns, QLatin1Char(' '));
        for (int column = 0; column < Columns; ++column) {
            const int i = row * Columns + column;
            const int32_t a = int32_t(pageStart + i);
            Cell cell;
            cell.background = marked.test(size_t(i)) ? Background::Marked : Background::Normal;
            const uint8_t flags = MMemory::GetFlags(a);
            // The monitor's own area keeps its colour whether or not its bytes are in sync.
            if (a >= MRunState::KernelAreaStart && a <= MRunState::KernelAreaEnd)
                cell.foreground = Foreground::Monitor;
            else
                cell.foreground = (flags & MMemory::InSync) ? Foreground::Valid : Foreground::Invalid;
            if (flags & MMemory::Defined) {
                const uint8_t byte = MMemory::GetByte(a);
                cell.text = HexText(byte);
                rowText[column] = Printable(byte);
            } else {
                // A byte without a value shows the blank text and leaves a space in the text
                // column, where a control character shows a dot.
                cell.text = blank;
            }
            // Only cells that differ from the last page are flagged, so the view need not redraw
            // the others.
            if (!(page_.cells[size_t(i)] == cell)) {
                page_.cells[size_t(i)] = std::move(cell);
                changes_.cells.set(size_t(i));
            }
        }
        QString address = MMisc::HexPad(int32_t(pageStart + row * 16), 6);
        if (page_.rowAddress[size_t(row)] != address || page_.rowText[size_t(row)] != rowText) {
            page_.rowAddress[size_t(row)] = std::move(address);
            page_.rowText[size_t(row)] = std::move(rowText);
            changes_.rows.set(size_t(row));
        }
    }
    // A redraw ends an entry in progress: the cursor cell shows the image and
    // the next key replaces its whole text.
    SelectEntryText();
    emit addressTextSet(page_.rowAddress[0], false);
    Changed();
}

// Selects up to two characters of the cursor cell, so that the next typed character replaces them.
// The cell is flagged because its selection changes even when its text does not.
void MemView::SelectEntryText() {
    selectionStart_ = 0;
    selectionLength_ = int(std::min<qsizetype>(2, page_.cells[size_t(CursorCell())].text.size()));
    changes_.cells.set(size_t(CursorCell()));
}

void MemView::SetCellText(int cell, const QString &text) {
    page_.cells[size_t(cell)].text = text;
    changes_.cells.set(size_t(cell));
}

void MemView::GotoPage(int32_t line) {
    FirstLine = std::clamp(line, 0, LastFirstLine);
    SetScrollPosition(FirstLine & 0xFFF);
}

int32_t MemView::getcursoraddress() const { return FirstLine * 16 + CursorRow * 16 + CursorColumn; }

// Limits the address to the start of the last full page. -1 passes through unchanged, which lets
// callers test for bad text after the call.
int32_t MemView::MaxPageAddress(int32_t x) { return std::min(x, 0xFFFF00); }

// ---- Scroll bar -----------------------------------------------------------

void MemView::SetScrollPosition(int position) {
    position = std::clamp(position, 0, ScrollMaximum);
    // An unchanged position causes neither signal nor redraw, so AfterMove and AddressCommit call
    // RefreshMemory themselves.
    if (position == scrollPosition_)
        return;
    scrollPosition_ = position;
    emit scrollPositionChanged(position);
    ScrollChange();
}

void MemView::ScrollChange() {
    // One change is let pass when the caller has already set FirstLine; the flag is used up by it.
    if (SkipScrollChange == 1) {
        SkipScrollChange = 0;
        return;
    }
    if (scrollPosition_ <= ScrollLastPage) {
        // Within the segment that holds the first line.
        FirstLine = (FirstLine & ~0xFFF) + scrollPosition_;
        RefreshMemory();
    } else {
        // Positions past the last page are pulled back to it; the call comes round to ScrollChange
        // again and takes the branch above.
        SetScrollPosition(ScrollLastPage);
    }
}

// ---- Keys -----------------------------------------------------------------

void MemView::MoveCursorTo(int cell) {
    if (cell != CursorCell()) {
        // Ends a pending skip before the cursor moves, and the old cell is flagged while
        // CursorCell still names it.
        CellFocusLost();
        changes_.cells.set(size_t(CursorCell()));
        CursorRow = int16_t(cell / Columns);
        CursorColumn = int16_t(cell % Columns);
    }
    SelectEntryText();
}

void MemView::AfterMove(int fromCell) {
    // A plain move drops the selection; with Ctrl or Shift held the finished ranges stay.
    if (CtrlDown != 1 && ShiftSelecting != 1)
        MSelections::ClearSelections();
    SetScrollPosition(FirstLine & 0xFFF);
    // Leaving a cell ends a pending skip of the scroll change, but only after
    // the position above was set.
    if (fromCell != CursorCell()) {
        CellFocusLost();
        changes_.cells.set(size_t(fromCell));
    }
    SelectEntryText();
    RefreshMemory();
}

void MemView::KeyDown(Key key) {
    const int fromCell = CursorCell();
    bool moves = true;
    switch (key) {
    case Key::Shift:
        moves = false;
        ShiftSelecting = 1;
        // The range starts and ends at the cursor; the code after the switch then moves its end
        // along with each key.
        SelectionList.SelectionStart[size_t(WorkingIndex())] = getcursoraddress();
        SelectionList.SelectionEnd[size_t(WorkingIndex())] = getcursoraddress();
        break;
    case Key::Ctrl:
        moves = false;
        CtrlDown = 1;
        break;
    case Key::Esc:
        moves = false;
        MRunState::UserAbort = 1;
        break;
    case Key::PageUp:
        if (FirstLine - 16 >= 0)
            FirstLine -= 16;
        break;
    case Key::PageDown:
        if (FirstLine + 16 <= KeyLineLimit)
            FirstLine += 16;
        break;
    case Key::Left:
        // Left and Right wrap between rows but stop at the corners of the page; only Up and Down
        // scroll at its edge.
        if (CursorColumn > 0) {
            --CursorColumn;
        } else if (CursorRow > 0) {
            --CursorRow;
            CursorColumn = 15;
        }
        break;
    case Key::Up:
        if (CursorRow > 0)
            --CursorRow;
        else if (FirstLine > 0)
            --FirstLine;
        break;
    case Key::Right:
        if (CursorColumn < 15) {
            ++CursorColumn;
        } else if (CursorRow < 15) {
            ++CursorRow;
            CursorColumn = 0;
        }
        break;
    case Key::Down:
        if (CursorRow < 15)
            ++CursorRow;
        else if (FirstLine < KeyLineLimit)
            ++FirstLine;
        break;
    case Key::Delete:
        moves = false;
        MCommands::UnreadSelection();
        break;
    case Key::Home:
        moves = false;
        selectionStart_ = selectionLength_ = 0;
        changes_.cells.set(size_t(CursorCell()));
        Changed();
        break;
    case Key::End:
        moves = false;
        selectionStart_ = int(page_.cells[size_t(CursorCell())].text.size());
        selectionLength_ = 0;
        changes_.cells.set(size_t(CursorCell()));
        Changed();
        break;
    case Key::Backspace: {
        moves = false;
        QString text = page_.cells[size_t(CursorCell())].text;
        if (selectionLength_ > 0) {
            text.remove(selectionStart_, selectionLength_);
        } else if (selectionStart_ > 0) {
            // Without a selection the character before the caret goes. Only the cell's text
            // changes here; the byte in the image stays until a later entry key stores a value.
            text.remove(--selectionStart_, 1);
        }
        selectionLength_ = 0;
        SetCellText(CursorCell(), text);
        Changed();
        break;
    }
    case Key::Other:
        moves = false;
        break;
    }
    if (moves)
        AfterMove(fromCell);
    if (ShiftSelecting == 1) {
        SelectionList.SelectionEnd[size_t(WorkingIndex())] = getcursoraddress();
        RefreshMemory();
    }
}

void MemView::KeyUp(Key key) {
    if (key == Key::Shift && ShiftSelecting == 1) {
        ShiftSelecting = 0;
        FinishWorkingRange(getcursoraddress());
    } else if (key == Key::Ctrl) {
        CtrlDown = 0;
    }
}

void MemView::FinishWorkingRange(int32_t end) {
    const size_t w = size_t(WorkingIndex());
    int32_t start = SelectionList.SelectionStart[w];
    // The slot is emptied before anything else, so a second call for the same range, or a full
    // list, leaves no half-built range behind. The start was saved above for this.
    SelectionList.SelectionStart[w] = SelectionList.SelectionEnd[w] = -1;
    if (start < 0) {
        // Nothing was being built (a click already finished it).
    } else if (SelectionList.SelectionCount >= MSelections::MaxRanges) {
        MCommands::WarnSelectionListFull();
    } else {
        if (start > end)
            std::swap(start, end);
        SelectionList.SelectionStart[w] = start;
        SelectionList.SelectionEnd[w] = end;
        ++SelectionList.SelectionCount;
        // The count has just grown, so w + 1 is the new working slot and has to begin empty.
        SelectionList.SelectionStart[w + 1] = SelectionList.SelectionEnd[w + 1] = -1;
    }
    RefreshMemory();
}

void MemView::TypeCharacter(QChar ch) {
    const int i = CursorCell();
    QString text = page_.cells[size_t(i)].text;
    // Replaces the selected text, or inserts at the caret when nothing is selected. Characters
    // that are no entry keys change only the text and never reach the image.
    text.replace(selectionStart_, selectionLength_, ch);
    selectionStart_ += 1;
    selectionLength_ = 0;
    SetCellText(i, text);
    if (IsEntryKey(ch))
        HexEntry();
    Changed();
}

void MemView::HexEntry() {
    const int i = CursorCell();
    const int32_t a = CellAddress(i);
    const QString text = page_.cells[size_t(i)].text;
    if (MMemory::IsProtected(a)) {
        platform::dialogs().MsgBox(QStringLiteral("This area is write-protected !"));
        return;
    }
    // Typing the blank text takes the byte's value away: the cell becomes undefined and out of
    // sync.
    if (text == MPreferences::BlankChar) {
        MMemory::SetDefined(a, false);
        MMemory::SetInSync(a, false);
        return;
    }
    const int32_t v = MMisc::HexToLong(text);
    // A text such as "1A5" is 421 and is refused; the cell then shows the image's byte again, or
    // the blank text when there is none.
    if (v == -1 || v > 255) {
        platform::dialogs().MsgBox(QStringLiteral("No 2-digit hexadecimal number !"));
        if (MMemory::IsDefined(a)) {
            SetCellText(i, MMisc::HexPad(MMemory::GetByte(a), 2));
        } else {
            SetCellText(i, MPreferences::BlankChar);
            MMemory::SetInSync(a, false);
        }
        SelectEntryText();
        return;
    }
    // Each digit is stored at once: typing A then 5 writes 0A first and A5 next. Only the second
    // digit moves the cursor on.
    MMemory::PutByte(a, uint8_t(v));
    MMemory::SetDefined(a, true);
    MMemory::SetInSync(a, false);
    // If the cursor goes on to the next line of the image, AfterMove sets the bar, and this keeps
    // ScrollChange from altering the FirstLine chosen below.
    SkipScrollChange = 1;
    if (text.size() != 2)
        return;
    if (CursorColumn < 15) {
        ++CursorColumn;
    } else if (CursorRow < 15) {
        CursorColumn = 0;
        ++CursorRow;
    } else if (FirstLine < LastFirstLine) {
        CursorColumn = 0;
        ++FirstLine;
    } // the image's last byte keeps the cursor
    AfterMove(i);
}

// ---- Mouse ------------------------------------------------------------------

void MemView::MouseDown(int cell) {
    if (CtrlDown != 1)
        MSelections::ClearSelections();
    // The slot is looked up after the clearing, because it depends on SelectionCount. Both ends
    // start at the clicked cell, so a click without a drag selects one byte.
    SelectionList.SelectionStart[size_t(WorkingIndex())] = CellAddress(cell);
    SelectionList.SelectionEnd[size_t(WorkingIndex())] = CellAddress(cell);
    MoveCursorTo(cell);
    MouseSelecting = 1;
    RefreshMemory();
}

void MemView::MouseMove(int cell) {
    if (MouseSelecting != 1)
        return;
    SelectionList.SelectionEnd[size_t(WorkingIndex())] = CellAddress(cell);
    RefreshMemory();
}

void MemView::MouseUp(int cell) {
    MoveCursorTo(cell);
    if (MouseSelecting == 1) {
        MouseSelecting = 0;
        SelectionList.SelectionEnd[size_t(WorkingIndex())] = CellAddress(cell);
        // This empties the working slot as well, so releasing Shift after a click finds nothing
        // left to finish.
        FinishWorkingRange(CellAddress(cell));
    }
    Changed();
}

void MemView::CellFocusLost() { SkipScrollChange = 0; }

void MemView::FocusCell(int cell) {
    MoveCursorTo(cell);
    Changed();
}

// Key releases may go to another window from now on, so Ctrl is taken as released and a Shift
// selection is finished as if the key had come up.
void MemView::ViewFocusLost() {
    CellFocusLost();
    CtrlDown = 0;
    KeyUp(Key::Shift);
    Changed();
}

// ---- Address box ----------------------------------------------------------------

void MemView::RestoreAddressBox() { emit addressTextSet(MMisc::HexPad(FirstLine * 16, 6), true); }

// Checks the text while it is typed and does not move the page; AddressCommit does that.
void MemView::AddressEdited(const QString &text) {
    if (text.size() > 6 || MaxPageAddress(MMisc::HexToLong(text)) == -1) {
        platform::dialogs().MsgBox(QStringLiteral("No 6-digit hexadecimal number!"));
        RestoreAddressBox();
    }
}

bool MemView::AddressEnter(const QString &text) {
    if (MaxPageAddress(MMisc::HexToLong(text)) == -1) {
        platform::dialogs().MsgBox(QStringLiteral("No hexadecimal digit !"));
        RestoreAddressBox();
        return false;
    }
    MoveCursorTo(0);
    Changed();
    return true;
}

void MemView::AddressCommit(const QString &text) {
    const int32_t v = MaxPageAddress(MMisc::HexToLong(text));
    if (v == -1) {
        platform::dialogs().MsgBox(QStringLiteral("No hexadecimal digit !"));
        RestoreAddressBox();
    } else {
        // The last hex digit is dropped, so 12345 shows the page that starts at 012340.
        FirstLine = v / 16;
    }
    // Without the skip, a line whose low 12 bits lie past ScrollLastPage would be pulled back to
    // that page.
    SkipScrollChange = 1;
    SetScrollPosition(FirstLine & 0xFFF);
    RefreshMemory();
}

// ---- Buttons --------------------------------------------------------------------

void MemView::SegmentUp() {
    // 0xFF000 is the first line of the last segment, at address FF0000, so a page in that segment
    // stays where it is.
    if (FirstLine < SegmentButtonLimit)
        FirstLine += SegmentLines;
    RefreshMemory();
}

void MemView::SegmentDown() {
    // A page in the first segment stays, which keeps FirstLine from going negative.
    if (FirstLine >= SegmentLines)
        FirstLine -= SegmentLines;
    RefreshMemory();
}

void MemView::SelectWindow() {
    MSelections::ClearSelections();
    // The end address is inclusive, hence the - 1.
    MSelections::AddSelection(FirstLine * 16, FirstLine * 16 + Cells - 1);
    RefreshMemory();
}
