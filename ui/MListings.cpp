#include "ui/MListings.h"

#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "debug/MDisassembler.h"
#include "link/MSfrAccess.h"
#include "platform/Platform.h"

#include <algorithm>

namespace MCommands {

namespace {

struct DumpLine {
    QString text;            // after the address and ": "
    int32_t advance = 0;     // to the next unit
    bool endsRange = false;  // nothing after it in this range is listed
};

QChar TextChar(int32_t a) {
    if (!MMemory::IsDefined(a) || MMemory::GetByte(a) < 32)
        return QLatin1Char('.');
    return QChar::fromLatin1(char(MMemory::GetByte(a)));
}

// Up to 16 characters from a, the line ending with the range.
DumpLine TextLine(int32_t a, int32_t end) {
    QString text;
    for (int32_t k = a; k < a + 16 && k <= end; ++k)
        text += TextChar(k);
    return {text, 16, false};
}

// Eight pairs from a, each high byte first; a pair that starts in the range
// is shown whole.
DumpLine SwappedTextLine(int32_t a, int32_t end) {
    QString text;
    for (int32_t k = a; k < a + 16 && k <= end; k += 2) {
        text += TextChar(k + 1);
        text += TextChar(k);
    }
    return {text, 16, false};
}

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

DumpLine UnitLine(DumpMode mode, int32_t a, int32_t end) {
    switch (mode) {
    case DumpMode::Byte: return {ValueText(a, 1), 1, false};
    case DumpMode::Word: return {ValueText(a, 2), 2, false};
    case DumpMode::Long: return {ValueText(a, 4), 4, false};
    case DumpMode::Instruction: return InstructionLine(a);
    case DumpMode::Text: return TextLine(a, end);
    case DumpMode::SwappedText: return SwappedTextLine(a, end);
    }
    return {};
}

} // namespace

// Addresses past the image have no value.
QString ValueText(int32_t a, int count) {
    QString text;
    for (int k = count - 1; k >= 0; --k) {
        if (!MMemory::IsDefined(a + k))
            return QString(2 * count, QLatin1Char('.'));
        text += MMisc::HexPad(MMemory::GetByte(a + k), 2);
    }
    return text;
}

void DumpSelection(DumpMode mode) {
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i) {
        // Each range is a run of its own: no prefix reaches into it.
        MDisassembler::ResetExtCounters();
        const int32_t end = list.SelectionEnd[size_t(i)];
        for (int32_t a = list.SelectionStart[size_t(i)]; a <= end;) {
            const DumpLine line = UnitLine(mode, a, end);
            Text2Buffer(MMisc::HexPad(a, 6) + QStringLiteral(": ") + line.text + MMisc::NewLine());
            if (line.endsRange || line.advance <= 0)
                break;
            a += line.advance;
        }
        Text2Buffer(QString(39, QLatin1Char('*')) + MMisc::NewLine());
    }
}

void CopyLinesToClipboard(const QStringList &lines, QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    QString text;
    for (int row : rows)
        if (row >= 0 && row < lines.size())
            text += lines[row] + MMisc::NewLine();
    platform::clipboard().Clear();
    platform::clipboard().SetText(text);
}

int16_t ListSelections() {
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i)
        Text2Buffer(QStringLiteral("Selection ") + QString::number(i) + QStringLiteral(": ") +
                    MMisc::HexPad(list.SelectionStart[size_t(i)], 6) + QStringLiteral(" to ") +
                    MMisc::HexPad(list.SelectionEnd[size_t(i)], 6) + MMisc::NewLine());
    return 0;
}

int16_t ShowSfrSet(int16_t set) {
    if (set < 0 || set >= MSfr::SfrSetCount)
        return -2;
    const MSfr::SfrSet &members = MSfr::SfrSets[size_t(set)];
    Text2Buffer(QStringLiteral("Selected Set: '") + members.Title + QLatin1Char('\'') + MMisc::NewLine());
    for (int k = 0; k < members.Count; ++k) {
        const int16_t i = members.SfrIndex[size_t(k)];
        if (i < 0 || i >= MPreferences::SfrCount)
            continue;
        // Read twice, as the listing always has; a failed read is reported
        // once and the image's old word is listed.
        if (MRunState::TargetState() == MRunState::Connected && ReadSfr(i) == 0)
            ReadSfr(i);
        const MPreferences::SfrDefinition &sfr = MPreferences::SfrTable[size_t(i)];
        const QString name = sfr.Name.left(19).leftJustified(20, QLatin1Char(' '));
        Text2Buffer(name + MMisc::HexPad(sfr.Address, 6) + QLatin1Char(' ') +
                    MMisc::HexPad(MMemory::GetByte(sfr.Address + 1), 2) + MMisc::HexPad(MMemory::GetByte(sfr.Address), 2) +
                    MMisc::NewLine());
    }
    return 0;
}

} // namespace MCommands
