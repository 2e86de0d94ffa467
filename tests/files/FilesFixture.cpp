/*
 * Prepares and inspects the global memory image and selection list for the file tests, and runs
 * external programs. Tests fill the image with repeatable bytes, call a reader or writer, and
 * compare plain values taken back from that state.
 */
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"

#include <QProcess>

namespace files_test {

Ranges Selected() {
    Ranges r;
    const auto &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i)
        r.emplace_back(list.SelectionStart[size_t(i)], list.SelectionEnd[size_t(i)]);
    return r;
}

void PutDefined(int32_t address, const QByteArray &bytes, bool select) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        MMemory::PutByte(address + int32_t(i), uint8_t(bytes[i]));
        MMemory::SetDefined(address + int32_t(i), true);
    }
    // An empty array would give a range ending before its start.
    if (select && !bytes.isEmpty())
        MSelections::AddSelection(address, address + int32_t(bytes.size()) - 1);
}

QByteArray ImageBytes(int32_t start, int32_t end) {
    QByteArray b;
    for (int32_t a = start; a <= end; ++a)
        b.append(char(MMemory::GetByte(a)));
    return b;
}

// A linear congruential generator whose unsigned arithmetic wraps by definition, so a seed gives
// the same bytes everywhere. The top byte is used because the low bits repeat after short periods.
QByteArray Pattern(int32_t length, uint32_t seed) {
    QByteArray b(length, Qt::Uninitialized);
    uint32_t x = seed * 2654435761u + 1;
    for (int32_t i = 0; i < length; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = char(x >> 24);
    }
    return b;
}

QStringList CrLfLines(const QByteArray &text) {
    QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    // Empty text splits into one empty string, which is dropped too, so a silent terminal compares
    // equal to an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool RunTool(const QString &program, const QStringList &arguments, QString *output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // The exit code means something only after a normal exit, hence the order. A tool gets 60
    // seconds.
    const bool ok = p.waitForStarted() && p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
    if (output)
        *output = p.errorString() + QLatin1Char(' ') + QString::fromLocal8Bit(p.readAll());
    return ok;
}

QStringList FilesTest::Lines() const { return CrLfLines(Terminal().toLatin1()); }

void FilesTest::ExpectRead(const ReadCase &c, const QString &name,
                           const std::function<int32_t(const QString &)> &read) {
    WriteFile(name, c.file);
    EXPECT_EQ(read(name), 0);
    EXPECT_EQ(Selected(), c.ranges);
    EXPECT_EQ(Lines(), c.terminal);
    for (auto [address, value] : c.bytes)
        EXPECT_EQ(MMemory::GetByte(address), value) << std::hex << address;
}

} // namespace files_test
