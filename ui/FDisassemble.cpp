/*
 * Builds a text listing of the selected code ranges with a parallel breakpoint column, so that one
 * row number serves both lists. Row addresses are not stored but parsed back out of the listing
 * text when a row is marked, clicked or run from. Actions that touch the target pass the same
 * gate: it must be stopped and no other operation running, and a scope object then marks the
 * operation while it lasts. Changes of the current address or the breakpoints come back through
 * RefreshDisassembler, which works out the marks again and tells the view, if one is attached.
 */
#include "ui/FDisassemble.h"

#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "debug/MBreakpoints.h"
#include "debug/MDebugger.h"
#include "debug/MDisassembler.h"
#include "link/FComPort.h"
#include "ui/MListings.h"
#include "ui/MOperationGuard.h"

FDisassemble &FDisassemble::instance() {
    static FDisassemble model;
    return model;
}

FDisassemble::FDisassemble() {
    // The callback holds a bare this. The model is the static in instance(), so the pointer stays
    // valid until static objects are destroyed at program exit.
    MBreakpoints::SetDisassemblerRefresh([this] { RefreshDisassembler(); });
}

void FDisassemble::SetView(View *view) { view_ = view; }

void FDisassemble::ShowWindow() {
    if (view_)
        view_->ShowWindow();
}

// Both lists must grow together: RefreshDisassembler writes IBreakpoints at a row number taken
// from IDisassemble, and a missing entry would put that write out of range.
void FDisassemble::AddLine(const QString &line) {
    IDisassemble << line;
    IBreakpoints << QStringLiteral(" ");
}

void FDisassemble::Fill() {
    IDisassemble.clear();
    IBreakpoints.clear();
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i) {
        // Each range is a run of its own: no prefix reaches into it.
        MDisassembler::ResetExtCounters();
        const int32_t end = list.SelectionEnd[size_t(i)];
        // Clearing bit 0 turns a start of 0x1001 into 0x1000. The end is inclusive, and the body
        // does the stepping because the step varies: 2 over an undefined word, otherwise the
        // instruction's length.
        for (int32_t a = list.SelectionStart[size_t(i)] & ~1; a <= end;) {
            if (!MMemory::IsDefined(a)) {
                a += 2;
                continue;
            }
            const QString text = MDisassembler::DisassembleAt(a);
            AddLine(MMisc::HexPad(a, 6) + QStringLiteral(": ") + text);
            // The first byte selects the table row that gives the length. The line is already
            // added at this point, so an instruction that ends the range still shows; without the
            // length test a zero would keep the loop at the same address for good.
            const int length = MPreferences::InstructionTable[MMemory::GetByte(a)].Length;
            if (text.contains(QLatin1String("Illegal")) || length <= 0)
                break;
            a += length;
        }
        AddLine(QString(29, QLatin1Char('*')));
    }
    // When the first range yields no instruction, row 0 is its separator and RowAddress returns
    // -1; CurrentPC then keeps its value.
    const int32_t first = RowAddress(0);
    if (first >= 0)
        MBreakpoints::SetCurrentPC(first);
    RefreshDisassembler();
}

int32_t FDisassemble::RowAddress(int row) const {
    if (row < 0 || row >= IDisassemble.size())
        return -1;
    // "001234: ..." has its colon at position 6, and the six characters before it read back as
    // 0x1234. A separator consists of asterisks without a colon and gives -1.
    const qsizetype colon = IDisassemble[row].indexOf(QLatin1Char(':'));
    return colon > 0 ? MMisc::HexToLong(IDisassemble[row].left(colon)) : -1;
}

void FDisassemble::RefreshDisassembler() {
    const int32_t pc = MBreakpoints::CurrentPC();
    currentRow_ = -1;
    for (int row = 0; row < IDisassemble.size(); ++row) {
        const int32_t address = RowAddress(row);
        if (address < 0)
            continue;
        // Overlapping ranges can list an address twice. The first such row becomes the current
        // one, while the breakpoint mark is set on every row with that address.
        if (address == pc && currentRow_ < 0)
            currentRow_ = row;
        IBreakpoints[row] = MBreakpoints::IsBreakpoint(address) ? QStringLiteral("O") : QStringLiteral(" ");
    }
    Changed();
}

void FDisassemble::Changed() {
    if (view_)
        view_->ListingChanged();
}

bool FDisassemble::Stopped() const { return MRunState::TargetState() == MRunState::Connected; }

int16_t FDisassemble::BGo_Click() {
    if (!Stopped() || MOperationGuard::RefuseWhileRunning())
        return -1;
    MOperationGuard::Scope operation;
    return MDebugger::Go();
}

int16_t FDisassemble::BStep_Click() {
    if (!Stopped() || MOperationGuard::RefuseWhileRunning())
        return -1;
    MOperationGuard::Scope operation;
    return MDebugger::Step();
}

void FDisassemble::IBreakpoints_Click(int row) {
    const int32_t address = RowAddress(row);
    if (address < 0 || !Stopped() || MOperationGuard::RefuseWhileRunning())
        return;
    {
        // The inner block ends the operation before the view is told to redraw.
        MOperationGuard::Scope operation;
        if (MBreakpoints::IsBreakpoint(address))
            MBreakpoints::RemoveBreakpoint(address);
        else
            MBreakpoints::AddBreakpoint(address);
    }
    RefreshDisassembler();
}

void FDisassemble::IDisassemble_DblClick(int row) {
    const int32_t address = RowAddress(row);
    if (address < 0 || !Stopped() || MOperationGuard::RefuseWhileRunning())
        return;
    MOperationGuard::Scope operation;
    // A result other than 0 means the jump failed; the method then returns before the state is set
    // to running.
    if (FComPort::instance().Cmd_Jmp(address) != 0) {
        Text2Buffer(QStringLiteral("*ERROR: Target could not be started at ") + MMisc::HexPad(address, 6) +
                    MMisc::NewLine());
        return;
    }
    // A return that came with the jump's acknowledge is handled from the
    // event loop, after this.
    MRunState::SetTargetState(MRunState::UserProgramRunning);
}

void FDisassemble::IDisassemble_Copy2Clipboard(const QList<int> &rows) const {
    MCommands::CopyLinesToClipboard(IDisassemble, rows);
}

void FDisassemble::Form_Unload() {
    if (MBreakpoints::BreakpointCount() == 0)
        return;
    if (!Stopped() || MOperationGuard::Running()) {
        // Their code can only be written back to a stopped target.
        Text2Buffer(QStringLiteral("*WARNING: The target is not stopped: its breakpoints stay set") +
                    MMisc::NewLine());
        return;
    }
    {
        MOperationGuard::Scope operation;
        MBreakpoints::RemoveAllBreakpoints();
    }
    RefreshDisassembler();
}

namespace MCommands {

int16_t DisassembleSelection() {
    FDisassemble &window = FDisassemble::instance();
    window.Fill();
    window.ShowWindow();
    return 0;
}

} // namespace MCommands
