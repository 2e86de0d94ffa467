#pragma once
// Helpers of the program-file tests: the selection list as a value, images
// put into the memory image, files as lines, and the external converters.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace files_test {

using Ranges = std::vector<std::pair<int32_t, int32_t>>;

Ranges Selected();
// Puts the bytes at the address, Defined, and adds their range to the selection.
void PutDefined(int32_t address, const QByteArray &bytes, bool select = true);
// The image bytes of a range.
QByteArray ImageBytes(int32_t start, int32_t end);
// Deterministic bytes that differ from 00 and FF patterns.
QByteArray Pattern(int32_t length, uint32_t seed);
// Splits at CR LF; a final CR LF gives no empty line.
QStringList CrLfLines(const QByteArray &text);
// Runs a program with arguments; false with the reason in `output` when it
// cannot be started or fails.
bool RunTool(const QString &program, const QStringList &arguments, QString *output = nullptr);

// A reader's case: the file, then the selection, terminal lines and bytes
// it leaves.
struct ReadCase {
    const char *name;
    QByteArray file;
    Ranges ranges;
    QStringList terminal;
    std::vector<std::pair<int32_t, uint8_t>> bytes;   // address, value
};

class FilesTest : public testing_support::TamrikTest {
protected:
    // The terminal lines, without their CR LF.
    QStringList Lines() const;
    // Absolute path of a file in the program folder.
    QString Path(const QString &relative) const { return ProgramDir() + QLatin1Char('/') + relative; }
    // A written file's lines, without their CR LF.
    QStringList Written(const QString &name) const { return CrLfLines(ReadFile(name)); }
    // Writes the case's file under the name, reads it and checks the result.
    void ExpectRead(const ReadCase &c, const QString &name, const std::function<int32_t(const QString &)> &read);
};

} // namespace files_test
