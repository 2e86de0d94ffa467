/*
 * Turns the selected address ranges into lines and sends them to a system printer or a PDF file.
 * Form_Load fills the printer list and DPrinterlist_LostFocus follows the user's choice; both
 * record it in PrintOn, where an empty name means PDF. BOk_Click asks for a file name if needed,
 * then prints what PrintLines builds in the Chosen style. The line helpers take the address by
 * reference and move it past what they used, which drives the loop in PrintLines.
 */
#include "ui/FPrint.h"

#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "debug/MDisassembler.h"
#include "platform/Platform.h"

#include <algorithm>

using platform::PrintLine;

namespace {

// These six blanks, the six-digit address and " : " make 15 characters, the same as the blanks
// before the column header in PrintLines.
const QString Indent = QStringLiteral("      ");

// Hexadecimal: up to 16 bytes from p; the next line starts behind them.
QString HexLine(int32_t &p, int32_t end) {
    QString line = Indent + MMisc::HexPad(p, 6) + QStringLiteral(" : ");
    int32_t j = 0;
    // The end address is included: from 1000 to 1013 hexadecimal, the first line takes 16 bytes
    // and the second the last 4, leaving p at 1014.
    for (; j < 16 && p + j <= end; ++j)
        line += MMisc::HexPad(MMemory::GetByte(p + j), 2) + QLatin1Char(' ');
    p += j;
    return line;
}

// Text: up to 80 characters from p, a byte below 32 as ".".
QString TextLine(int32_t &p, int32_t end) {
    QString line;
    int32_t j = 0;
    for (; j < 80 && p + j <= end; ++j) {
        const uint8_t b = MMemory::GetByte(p + j);
        line += b < 32 ? QLatin1Char('.') : QChar::fromLatin1(char(b));
    }
    p += j;
    return line;
}

// Assembler: the instruction at the even address at or below p. False when
// it cannot be decoded, which ends the range.
bool AssemblerLine(int32_t &p, QString &line) {
    // An odd start such as 1001 goes back to 1000. The step below is at least 2 from there, so p
    // still ends above 1001 and the caller's loop advances.
    const int32_t a = p & ~1;
    const QString text = MDisassembler::DisassembleAt(a);
    line = Indent + MMisc::HexPad(a, 6) + QStringLiteral(" : ") + text;
    // A table length below 2 still moves on to the next word.
    p = a + std::max<int32_t>(MPreferences::InstructionTable[MMemory::GetByte(a)].Length, 2);
    // The line is already filled, so the caller still prints the instruction that ends the range.
    return !text.startsWith(QStringLiteral("Illegal"));
}

} // namespace

FPrint &FPrint::instance() {
    static FPrint dialog;
    return dialog;
}

void FPrint::Form_Load() {
    DPrinterlist = platform::printer().Names();
    if (DPrinterlist.isEmpty()) {
        DPrinterlist << PdfEntry();
        PrintOn.clear();
        DPrinterlistText = PdfEntry();
    } else {
        const QString current = platform::printer().DefaultName();
        // A default printer that is not in the list gives way to the first entry.
        PrintOn = DPrinterlist.contains(current) ? current : DPrinterlist.first();
        DPrinterlistText = PrintOn;
    }
    Loaded = true;
}

void FPrint::DPrinterlist_LostFocus() {
    // Text that matches no entry leaves PrintOn as it was.
    if (DPrinterlistText == PdfEntry() && DPrinterlist.contains(PdfEntry()))
        PrintOn.clear();
    else if (DPrinterlist.contains(DPrinterlistText))
        PrintOn = DPrinterlistText;
}

std::vector<PrintLine> FPrint::PrintLines(Style style) {
    std::vector<PrintLine> lines{{}};
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i) {
        lines.push_back({});
        if (style == Style::Hex)
            lines.push_back({QString(15, QLatin1Char(' ')) +
                                 QStringLiteral("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"),
                             true});
        // Done for each range, so that counter state from one range does not carry into the next.
        MDisassembler::ResetExtCounters();
        const int32_t end = list.SelectionEnd[size_t(i)];
        for (int32_t p = list.SelectionStart[size_t(i)]; p <= end;) {
            if (style == Style::Hex) {
                lines.push_back({HexLine(p, end)});
            } else if (style == Style::Text) {
                lines.push_back({TextLine(p, end)});
            } else {
                QString line;
                const bool more = AssemblerLine(p, line);
                lines.push_back({line});
                if (!more)
                    break;
            }
        }
        lines.push_back({});
        lines.push_back({QString(67, QLatin1Char('*'))});
        lines.push_back({});
    }
    return lines;
}

void FPrint::BOk_Click() {
    QString pdfFile;
    if (PrintOn.isEmpty()) {
        const QString name = platform::dialogs().InputBox(QStringLiteral("PDF file:"), QStringLiteral("Print Selection"),
                                                          QStringLiteral("selection.pdf"));
        if (name.isEmpty())
            return;
        pdfFile = MMisc::NativePath(MMisc::SavePath(name));
        // As with a cancelled name, returning here leaves the dialog open and prints nothing.
        if (MMisc::FileExists(pdfFile, true))
            return;
    }
    QString error;
    // A failure goes to the terminal log, and the dialog closes either way.
    if (!platform::printer().Print(PrintOn, pdfFile, QStringLiteral("Courier New"), 12, PrintLines(Chosen), error))
        Text2Buffer(QStringLiteral("*ERROR: Printing failed: ") + error + MMisc::NewLine());
    Visible = false;
}
