#include "ui/MListings.h"

#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "debug/MDisassembler.h"

namespace MCommands {

namespace {

struct DumpLine {
    QString text;            // after the address and ": "
    int32_t advance = 0;     // to the next unit
    bool endsRange = false;  // nothing after it in this range is listed
};

// The instruction at a: its bytes in a column 10 characters wide (for up to
// 4 bytes), two blanks, its text. Code that cannot be decoded ends the range.
DumpLine InstructionLine(int32_t a) {
    if (!MMemory::IsDefined(a) || !MMemory::IsDefined(a + 1))
        return {QStringLiteral("...."), 2, false};
    const int32_t n = MPreferences::InstructionTable[MMemory::GetByte(a)].Length;
    QString bytes;
    for (int32_t k = 0; k < n; ++k)
        bytes += MMisc::HexPad(MMemory::GetByte(a + k), 2);
    for (int32_t k = n; k <= 4; ++k)
        bytes += QStringLiteral("  ");
    const QString text = bytes + QStringLiteral("  ") + MDisassembler::DisassembleAt(a);
    return {text, n, n <= 0 || text.contains(QStringLiteral("Illegal"))};
}

DumpLine UnitLine(DumpMode mode, int32_t a) {
    switch (mode) {
    case DumpMode::Instruction: return InstructionLine(a);
    }
    return {};
}

} // namespace

void DumpSelection(DumpMode mode) {
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i) {
        // Each range is a run of its own: no prefix reaches into it.
        MDisassembler::ResetExtCounters();
        for (int32_t a = list.SelectionStart[size_t(i)]; a <= list.SelectionEnd[size_t(i)];) {
            const DumpLine line = UnitLine(mode, a);
            Text2Buffer(MMisc::HexPad(a, 6) + QStringLiteral(": ") + line.text + MMisc::NewLine());
            if (line.endsRange || line.advance <= 0)
                break;
            a += line.advance;
        }
        Text2Buffer(QString(39, QLatin1Char('*')) + MMisc::NewLine());
    }
}

} // namespace MCommands
