#pragma once
// The printers of the system and the printing of a text listing. The model
// builds the lines; the installed service lays them out on pages and prints
// them on a named printer or into a PDF file. Choosing a printer here never
// changes the system's default printer.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

struct PrintLine {
    QString text;
    bool emphasis = false;   // the font's emphasis for this line only
};
using PrintPage = std::vector<PrintLine>;

// Lines as they fall on pages of `linesPerPage` lines: a line longer than
// `charsPerLine` continues on the next line, so nothing is cut off, and a
// page ends where it is full. At least one page, even for no lines.
std::vector<PrintPage> Paginate(const std::vector<PrintLine> &lines, int linesPerPage, int charsPerLine);

class Printer {
public:
    virtual ~Printer() = default;
    // The installed printers' names in the system's order, and the default.
    virtual QStringList Names() = 0;
    virtual QString DefaultName() = 0;
    // Prints the lines in the font on the named printer, or into pdfFile
    // when it is not empty. False with the reason when it cannot.
    virtual bool Print(const QString &printerName, const QString &pdfFile, const QString &fontFamily,
                       int pointSize, const std::vector<PrintLine> &lines, QString &error) = 0;
};

// Without a window system: no printers, and printing fails.
Printer &printer();
void install(Printer *p);

} // namespace platform
