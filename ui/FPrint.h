#pragma once
// The print dialog: the selection printed as text, as a hexadecimal dump or
// as a disassembly, on a printer of the system or into a PDF file when the
// system has none. The printer chosen here is the dialog's own.
#include "platform/Printing.h"

#include <QStringList>
#include <vector>

class FPrint {
public:
    static FPrint &instance();

    enum class Style { Hex, Assembler, Text };

    // Every printer, or the PDF entry when there is none; the default shown.
    void Form_Load();
    // The printer named by the list's text becomes the one to print on.
    void DPrinterlist_LostFocus();
    // Prints in the chosen style and hides the dialog; the PDF entry asks
    // for the file name first (cancel: nothing printed).
    void BOk_Click();
    void BCancel_Click() { Visible = false; }

    QStringList DPrinterlist;
    QString DPrinterlistText;   // the list's text
    Style Chosen = Style::Hex;
    bool Visible = false;
    bool Loaded = false;
    QString PrintOn;   // the printer to print on; empty: the PDF entry

    static QString PdfEntry() { return QStringLiteral("PDF file"); }
    // The lines of the selection in a style: a first empty line, then per
    // range an empty line, the header (hexadecimal only), the lines, an empty
    // line, 67 asterisks and an empty line.
    static std::vector<platform::PrintLine> PrintLines(Style style);
};
