/*
 * Splits text lines into pages and holds the print service in use. Until install() supplies one,
 * printer() answers with a fallback that names no printers and refuses each job with a reason.
 */
#include "platform/Printing.h"

#include <algorithm>

namespace platform {

std::vector<PrintPage> Paginate(const std::vector<PrintLine> &lines, int linesPerPage, int charsPerLine) {
    linesPerPage = std::max(linesPerPage, 1);
    charsPerLine = std::max(charsPerLine, 1);
    std::vector<PrintPage> pages(1);
    auto put = [&](PrintLine line) {
        if (int(pages.back().size()) >= linesPerPage)
            pages.emplace_back();
        pages.back().push_back(std::move(line));
    };
    for (const PrintLine &line : lines) {
        if (line.text.size() <= charsPerLine) {
            put(line);
            continue;
        }
        // With charsPerLine 10, a line of 25 characters becomes pieces of 10, 10 and 5, each
        // keeping the emphasis. An empty line never gets here; it was put above as a blank line.
        for (qsizetype k = 0; k < line.text.size(); k += charsPerLine)
            put({line.text.mid(k, charsPerLine), line.emphasis});
    }
    return pages;
}

namespace {

class NoPrinter final : public Printer {
public:
    QStringList Names() override { return {}; }
    QString DefaultName() override { return {}; }
    bool Print(const QString &, const QString &, const QString &, int, const std::vector<PrintLine> &,
               QString &error) override {
        error = QStringLiteral("no printing without a window system");
        return false;
    }
};

Printer *installed = nullptr;

} // namespace

Printer &printer() {
    static NoPrinter none;
    return installed ? *installed : none;
}

// The pointer is only borrowed, so the service must outlive its use; null brings the fallback
// back.
void install(Printer *p) { installed = p; }

} // namespace platform
