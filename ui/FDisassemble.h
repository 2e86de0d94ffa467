#pragma once
// The debug window's model: the disassembly of the selection with a
// breakpoint column beside it, the line where the stopped target stands,
// and GO, STEP, the breakpoint toggle and the jump from a line. The window
// (ui/widgets/DebugWindow) shows these lists and passes clicks and keys in.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class FDisassemble {
public:
    // What the window does for the model.
    class View {
    public:
        virtual ~View() = default;
        virtual void ShowWindow() = 0;
        // The lists, the breakpoint column or the current row changed.
        virtual void ListingChanged() = 0;
    };

    static FDisassemble &instance();
    void SetView(View *view);   // nullptr: none
    void ShowWindow();

    // Empties both lists and lists every range of the selection: from its
    // start rounded down to even, words without a value skipped, a line
    // that cannot be decoded ending the range, a separator after it.
    // CurrentPC becomes the first listed address.
    void Fill();
    // Marks the line of CurrentPC and the breakpoint column afresh.
    void RefreshDisassembler();

    // Only while the target is stopped (state 1) and the link is free;
    // 0 when the target runs.
    int16_t BGo_Click();
    int16_t BStep_Click();
    // Sets or clears the breakpoint at the row's address (state 1 only).
    void IBreakpoints_Click(int row);
    // Starts the target at the row's address without a breakpoint of its
    // own (state 1 only); state 2 once it runs.
    void IDisassemble_DblClick(int row);
    // The rows' lines, in list order, each followed by CR LF.
    void IDisassemble_Copy2Clipboard(const QList<int> &rows) const;
    // The window closes: the breakpoints go while the target is stopped;
    // while it runs (or is not connected) they stay, with a warning.
    void Form_Unload();

    // The address of the row's line, -1 for a separator or no such row.
    int32_t RowAddress(int row) const;
    int CurrentRow() const { return currentRow_; }

    QStringList IDisassemble;   // the listing lines
    QStringList IBreakpoints;   // "O" or " ", one per listing line

private:
    FDisassemble();
    void AddLine(const QString &line);
    void Changed();
    bool Stopped() const;

    View *view_ = nullptr;
    int currentRow_ = -1;
};

namespace MCommands {

// Fills the debug window's listing and shows the window; 0.
int16_t DisassembleSelection();

} // namespace MCommands
