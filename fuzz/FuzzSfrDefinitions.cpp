// libFuzzer target: arbitrary bytes as an SFR definition file. The table
// stays in its bounds, sorted, every register at an address of 24 bits and
// every name without a control byte, and the cache written from it gives
// the same table back without a word.
#include "FuzzInput.h"
#include "core/MSfrDefs.h"

#include <QDateTime>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace MPreferences;
    const QString text = fuzz::WriteInput(QStringLiteral("T.SFR"), data, size);
    QFile::remove(fuzz::Folder() + QStringLiteral("/T.sb"));
    ReadSfrDefinitions(QStringLiteral("T.SFR"));
    fuzz::Require(SfrCount >= 0 && SfrCount <= MaxSfrs, "count in bounds");
    const std::vector<SfrDefinition> parsed(SfrTable.begin(), SfrTable.begin() + SfrCount);
    for (size_t i = 0; i < parsed.size(); ++i) {
        const SfrDefinition &s = parsed[i];
        fuzz::Require(s.Address >= 0 && s.Address <= 0xFFFFFF && !s.Name.isEmpty(), "an address of 24 bits and a name");
        fuzz::Require(i == 0 || !(s.Name < parsed[i - 1].Name), "sorted by name");
        for (const QString &name : s.BitName)
            for (const QChar c : name)
                fuzz::Require(c.unicode() >= 0x20 && c.unicode() != 0x7F, "no control byte in a bit name");
        for (const QChar c : s.Name)
            fuzz::Require(c.unicode() >= 0x20 && c.unicode() != 0x7F, "no control byte in a name");
    }

    // The text made older than its cache: the next read takes the cache.
    QFile f(text);
    fuzz::Require(f.open(QIODevice::ReadWrite) &&
                  f.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime), "text made older");
    f.close();
    TerminalLog::instance().ClearTerminal();
    ReadSfrDefinitions(QStringLiteral("T.SFR"));
    fuzz::Require(TerminalLog::instance().TerminalBuffer().isEmpty(), "the cache read without a word");
    fuzz::Require(std::equal(parsed.begin(), parsed.end(), SfrTable.begin(), SfrTable.begin() + SfrCount), "the cache gives the table back");
    return 0;
}
