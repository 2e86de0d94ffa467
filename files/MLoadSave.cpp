/*
 * Runs the load and save commands for the three image formats and returns 0 or -1. Each load
 * command hands Load a reader; Load checks the path, runs the reader, then reports and shows what
 * the reader left in the selection list, so the reader must have finished first. Each save command
 * checks the target name, calls its writer and lets Saved turn the result into a report.
 */
#include "files/MLoadSave.h"

#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "files/MFiles.h"
#include "platform/Platform.h"

#include <functional>

namespace MCommands {

namespace {

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

int16_t Load(const QString &fileName, const QString &report, const std::function<int32_t(const QString &)> &read) {
    platform::BusyCursor busy;
    // The existence test and the reader see the same path.
    const QString path = MMisc::AppPath(fileName);
    if (!MMisc::FileExists(path, false)) {
        Line(QStringLiteral("*ERROR: file ") + fileName + QStringLiteral(" not found !"));
        return -1;
    }
    if (MMisc::RefuseSpecialFile(path, false))
        return -1;
    // The reader has already printed its own error line; the view stays where it was.
    if (read(path) != 0)
        return -1;
    // Counted from the selection, not the file, so bytes loaded twice to one address count once.
    Line(report + MMisc::Str(MSelections::SelectedByteCount()) + QStringLiteral(" bytes loaded"));
    const int32_t lowest = MSelections::GetLowestAddress();
    // Address 1234 hex gives 123 hex; a negative result from GetLowestAddress goes to 0.
    mainView().GotoPage(lowest < 0 ? 0 : lowest / 16);
    mainView().RefreshMemory();
    return 0;
}

// Only a regular file or a new name is written: a device or FIFO is never
// replaced by a file, nor written into.
bool Writable(const QString &fileName) { return !MMisc::RefuseSpecialFile(MMisc::SavePath(fileName), true); }

int16_t Saved(int32_t written, const QString &report) {
    if (written != 0)
        return -1;
    Line(report);
    return 0;
}

} // namespace

int16_t LoadHexFile(const QString &fileName) {
    return Load(fileName, QStringLiteral("*Load: "), [](const QString &path) { return MFiles::ReadHexFile(path); });
}

int16_t LoadSRecFile(const QString &fileName) {
    return Load(fileName, QStringLiteral("*Load: "), [](const QString &path) { return MFiles::ReadSRecFile(path); });
}

int16_t LoadBinFile(const QString &fileName, int32_t addressOffset) {
    return Load(fileName, QStringLiteral("*Load Binary: "),
                [addressOffset](const QString &path) { return MFiles::ReadBinFile(path, addressOffset); });
}

int16_t SaveHexFile(const QString &fileName, int32_t recordSize, int32_t addressRecordType) {
    platform::BusyCursor busy;
    // Other types become 4 here, but a bad record size is passed on and refused by WriteHexFile.
    if (addressRecordType != 2 && addressRecordType != 4)
        addressRecordType = 4;
    if (!Writable(fileName))
        return -1;
    return Saved(MFiles::WriteHexFile(fileName, recordSize, addressRecordType),
                 QStringLiteral("*SaveAs: selection written to file"));
}

int16_t SaveSRecFile(const QString &fileName, int32_t recordSize, int32_t format) {
    platform::BusyCursor busy;
    if (!Writable(fileName))
        return -1;
    return Saved(MFiles::WriteSRecFile(fileName, recordSize, format),
                 QStringLiteral("*SaveAs: selection written to file"));
}

int16_t SaveBinFile(const QString &fileName, int32_t fill) {
    platform::BusyCursor busy;
    if (!Writable(fileName))
        return -1;
    // fill goes through unchecked: WriteBinFile refuses values above 255 and takes a negative one
    // as none.
    return Saved(MFiles::WriteBinFile(fileName, fill), QStringLiteral("*Save Binary: selection written to binary file"));
}

} // namespace MCommands
