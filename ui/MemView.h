#pragma once
// The state and the rules of the paged hex view of the memory image: which
// page is shown, the cursor cell and the text typed into it, the range being
// selected, the scroll bar's position and the address box. The window paints
// what `Page()` holds and passes keys, mouse and box edits in; nothing here
// paints, so every rule runs without a window.
#include <QObject>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>

class MemView final : public QObject {
    Q_OBJECT
public:
    static constexpr int Rows = 16;
    static constexpr int Columns = 16;
    static constexpr int Cells = Rows * Columns;
    static constexpr int ScrollMaximum = 4095;   // lines of one 64 KB segment
    static constexpr int ScrollLastPage = 4080;  // the segment's last 16 lines
    static constexpr int SegmentLines = 4096;
    // The last first line that keeps the page inside the image.
    static constexpr int32_t LastFirstLine = 0x100FF0;

    enum class Background : uint8_t { Normal, Marked };
    enum class Foreground : uint8_t { Invalid, Valid, Monitor };
    struct Cell {
        QString text;  // two hex digits, the blank character, or what was typed
        Background background = Background::Normal;
        Foreground foreground = Foreground::Invalid;
        bool operator==(const Cell &) const = default;
    };
    struct PageImage {
        std::array<Cell, Cells> cells;
        std::array<QString, Rows> rowAddress;  // row 0 is the address box's text
        std::array<QString, Rows> rowText;     // the row's bytes as characters
    };
    // Keys the view acts on; every other key is `Other`.
    enum class Key { Shift, Ctrl, Esc, PageUp, PageDown, Left, Up, Right, Down, Delete, Home, End, Backspace, Other };

    // Fields of the view.
    int32_t FirstLine = 0;
    int16_t CursorRow = 0;
    int16_t CursorColumn = 0;
    uint8_t ShiftSelecting = 0;
    uint8_t CtrlDown = 0;
    uint8_t MouseSelecting = 0;
    uint8_t SkipScrollChange = 0;

    // Calls of the rest of the program.
    void RefreshMemory();
    void GotoPage(int32_t line);
    int32_t getcursoraddress() const;
    static int32_t MaxPageAddress(int32_t x);

    // Cells. `cell` is row * 16 + column.
    void KeyDown(Key key);
    void KeyUp(Key key);
    // A character typed into the cursor cell; digits, A to F and the full
    // stop then enter the cell's text into the image.
    void TypeCharacter(QChar ch);
    void MouseDown(int cell);
    void MouseMove(int cell);
    void MouseUp(int cell);
    void CellFocusLost();
    // The cursor cell becomes `cell`, as when it takes the focus.
    void FocusCell(int cell);
    // The view lost the focus: keys released elsewhere never reach it, so
    // Ctrl counts as up and a Shift selection ends where it is.
    void ViewFocusLost();

    // Scroll bar SMemPage: the user or the program sets the position; an
    // unchanged position raises no change.
    int ScrollPosition() const { return scrollPosition_; }
    void SetScrollPosition(int position);

    // Address box TActPage.
    const QString &AddressText() const { return page_.rowAddress[0]; }
    void AddressEdited(const QString &text);
    // Enter: true when the focus is to go to cell 0 (which commits the box).
    bool AddressEnter(const QString &text);
    void AddressCommit(const QString &text);

    // Buttons.
    void SegmentUp();
    void SegmentDown();
    void SelectWindow();

    // What to paint.
    const PageImage &Page() const { return page_; }
    int CursorCell() const { return CursorRow * Columns + CursorColumn; }
    // The cursor cell's text selection (the part that typing replaces) and caret.
    int EntrySelectionStart() const { return selectionStart_; }
    int EntrySelectionLength() const { return selectionLength_; }
    // What changed since the window last asked; asking clears it.
    struct Changes {
        std::bitset<Cells> cells;
        std::bitset<Rows> rows;  // address and text of the row
        bool any() const { return cells.any() || rows.any(); }
    };
    Changes TakeChanges();

signals:
    // Something to paint (see TakeChanges).
    void changed();
    void scrollPositionChanged(int position);
    // The address box's text was set by the view (rewritten or restored).
    void addressTextSet(const QString &text, bool selectAll);

private:
    int32_t CellAddress(int cell) const { return FirstLine * 16 + cell; }
    void MoveCursorTo(int cell);
    void AfterMove(int fromCell);
    void FinishWorkingRange(int32_t end);
    void HexEntry();
    void RestoreAddressBox();
    void SelectEntryText();
    void SetCellText(int cell, const QString &text);
    void ScrollChange();
    void Changed();
    bool Building() const { return ShiftSelecting == 1 || MouseSelecting == 1; }

    PageImage page_;
    Changes changes_;
    int scrollPosition_ = 0;
    int selectionStart_ = 0;
    int selectionLength_ = 2;
};
