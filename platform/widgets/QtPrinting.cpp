/*
 * Draws a list of text lines as pages of fixed-pitch text, on a printer or into a PDF file. Print
 * opens the device, measures the font on it, lets Paginate cut the lines into pages that fit, and
 * draws them line by line. The output target has to be set before the painter begins.
 */
#include "platform/widgets/QtPrinting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

QStringList QtPrinter::Names() { return QPrinterInfo::availablePrinterNames(); }

QString QtPrinter::DefaultName() { return QPrinterInfo::defaultPrinterName(); }

bool QtPrinter::Print(const QString &printerName, const QString &pdfFile, const QString &fontFamily, int pointSize,
                      const std::vector<PrintLine> &lines, QString &error) {
    // The job's own printer object: the system's default stays as it is.
    QPrinter device(QPrinter::HighResolution);
    // A PDF file name wins over the printer name, which is then ignored.
    if (pdfFile.isEmpty()) {
        device.setPrinterName(printerName);
    } else {
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(pdfFile);
    }
    device.setDocName(QStringLiteral("Tamrik selection"));
    QPainter painter;
    if (!painter.begin(&device)) {
        error = pdfFile.isEmpty() ? QStringLiteral("printer ") + printerName + QStringLiteral(" cannot be opened")
                                  : QStringLiteral("file ") + pdfFile + QStringLiteral(" cannot be written");
        return false;
    }
    QFont font(fontFamily, pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    QFont emphasis = font;
    emphasis.setBold(true);
    // Measured against the device, since screen metrics would give the wrong counts at printer
    // resolution.
    const QFontMetrics metrics(font, &device);
    const QRect page = device.pageLayout().paintRectPixels(device.resolution());
    const int lineHeight = metrics.lineSpacing();
    const int perPage = page.height() / lineHeight;
    // The width of one digit stands for every character, as the pitch is fixed; the lower bound of
    // 1 rules out a division by zero.
    const int perLine = page.width() / std::max(metrics.horizontalAdvance(QLatin1Char('0')), 1);
    const std::vector<PrintPage> pages = Paginate(lines, perPage, perLine);
    for (size_t n = 0; n < pages.size(); ++n) {
        if (n > 0)
            device.newPage();
        // drawText takes the baseline, so the first line starts one ascent below the top edge.
        int y = metrics.ascent();
        for (const PrintLine &line : pages[n]) {
            painter.setFont(line.emphasis ? emphasis : font);
            painter.drawText(0, y, line.text);
            y += lineHeight;
        }
    }
    if (!painter.end()) {
        error = QStringLiteral("the document could not be finished");
        return false;
    }
    return true;
}

} // namespace platform
