#pragma once
// Printing through Qt's print support: the system's printers, a PDF file
// where asked.
#include "platform/Printing.h"

namespace platform {

class QtPrinter final : public Printer {
public:
    QStringList Names() override;
    QString DefaultName() override;
    bool Print(const QString &printerName, const QString &pdfFile, const QString &fontFamily, int pointSize,
               const std::vector<PrintLine> &lines, QString &error) override;
};

} // namespace platform
