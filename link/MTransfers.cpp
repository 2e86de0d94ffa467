#include "link/MTransfers.h"

#include "core/AtomicFile.h"
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"

#include <array>
#include <memory>

namespace MCommands {

namespace {
using MMisc::NewLine;
using MSelections::SelectionList;

void Line(const QString &text) { Text2Buffer(text + NewLine()); }

FComPort &Port() { return FComPort::instance(); }

// A transfer needs one kernel feature.
int16_t Guard(const char *feature) {
    return GuardTargetOperation(MKernel::HasFeature(QString::fromLatin1(feature)));
}

// Cuts the selected ranges (only range `only`, unless it is -1) into blocks
// from their starts and calls op(address, length) for each; op returns false
// to stop the walk, and so does the walk.
template <typename Op>
bool WalkSelection(int32_t only, Op op) {
    for (int r = 0; r < SelectionList.SelectionCount; ++r) {
        if (only != -1 && only != r)
            continue;
        const int32_t end = SelectionList.SelectionEnd[r];
        for (int64_t address = SelectionList.SelectionStart[r]; address <= end;) {
            const int32_t length = int32_t(std::min<int64_t>(TransferBlockLength, int64_t(end) - address + 1));
            if (!op(int32_t(address), length))
                return false;
            address += length;
        }
    }
    return true;
}

void Progress(const char *name, int64_t count) {
    Line(QString::fromLatin1(name) + MMisc::Str(count) + QStringLiteral(" bytes "));
}

// Moves the blocks with one frame each, logging the running count; false
// at the first frame that fails.
bool MoveBlocks(int32_t only, int16_t (FComPort::*frame)(int32_t, int32_t), const char *name) {
    int64_t count = 0;
    return WalkSelection(only, [&](int32_t address, int32_t length) {
        if ((Port().*frame)(address, length) != 0)
            return false;
        count += length;
        Progress(name, count);
        return true;
    });
}

// The comparison report: the log, or a file of CR LF lines that replaces
// an existing one only once it is written whole.
class Report {
public:
    explicit Report(const QString &fileName) : toFile_(!fileName.isEmpty()), fileName_(fileName) {
        // A device or FIFO is never written into or replaced by a file.
        if (toFile_ && !MMisc::RefuseSpecialFile(MMisc::AppPath(fileName), true))
            file_ = std::make_unique<MMisc::AtomicFile>(MMisc::AppPath(fileName));
    }
    bool ok() const { return !toFile_ || (file_ && file_->ok()); }
    QString name() const { return file_ ? file_->path() : MMisc::NativePath(MMisc::AppPath(fileName_)); }
    void difference(int32_t address, uint8_t expected, uint8_t found) {
        const QString text = QStringLiteral("Comparison at address ") + MMisc::HexPad(address, 6) +
                             QStringLiteral(" expected: ") + MMisc::HexPad(expected, 2) +
                             QStringLiteral(" found: ") + MMisc::HexPad(found, 2);
        if (toFile_)
            file_->Append((text + NewLine()).toLatin1());
        else
            Line(QLatin1Char('*') + text);
    }
    void summary(int64_t equal, int64_t differing) {
        const QString text = QStringLiteral("*Comparison: ") + MMisc::Str(equal) + QStringLiteral(" Bytes OK - ") +
                             MMisc::Str(differing) + QStringLiteral(" Bytes different") + NewLine();
        if (toFile_)
            file_->Append((text + NewLine()).toLatin1());   // the file ends with one empty line
        else
            Text2Buffer(text);
    }
    // False when the file could not be written whole; the old one is kept then.
    bool close() { return !toFile_ || (file_ && file_->Commit()); }

private:
    bool toFile_;
    QString fileName_;
    std::unique_ptr<MMisc::AtomicFile> file_;
};

void ReportFileError(const Report &report) {
    Line(QStringLiteral("*ERROR: Comparison report could not be written: ") + report.name());
}
} // namespace

int16_t DownloadSelection() {
    if (const int16_t refused = Guard("WRITEBLOCK"))
        return refused;
    platform::BusyCursor busy;
    if (!MoveBlocks(-1, &FComPort::Cmd_Write, "*Download: ")) {
        Line(QStringLiteral("*ERROR: download not successful"));
        return -1;
    }
    mainView().RefreshMemory();
    return 0;
}

int16_t UploadSelection(int32_t &index) {
    if (const int16_t refused = Guard("READBLOCK"))
        return refused;
    platform::BusyCursor busy;
    if (!MoveBlocks(index, &FComPort::Cmd_Read, "*Upload: ")) {
        Line(QStringLiteral("*ERROR: no data received"));
        MRunState::SetTargetState(MRunState::NotConnected);
        return -1;
    }
    mainView().RefreshMemory();
    return 0;
}

int16_t CompareSelection(const QString &fileName) {
    if (const int16_t refused = Guard("READBLOCK"))
        return refused;
    platform::BusyCursor busy;
    Report report(fileName);
    if (!report.ok()) {
        ReportFileError(report);
        return -1;
    }
    int64_t count = 0, differing = 0;
    enum class End { Complete, Failed, Aborted } end = End::Complete;
    std::array<uint8_t, TransferBlockLength> expected{}, flags{};
    WalkSelection(-1, [&](int32_t address, int32_t length) {
        MMemory::GetBytes(address, {expected.data(), size_t(length)});
        MMemory::GetFlagBytes(address, {flags.data(), size_t(length)});
        if (Port().Cmd_Read(address, length) != 0) {
            // The user's image is never overwritten by a read that failed.
            for (int32_t i = 0; i < length; ++i) {
                MMemory::PutByte(address + i, expected[i]);
                MMemory::SetDefined(address + i, flags[i] & MMemory::Defined);
                MMemory::SetInSync(address + i, flags[i] & MMemory::InSync);
            }
            end = End::Failed;
            return false;
        }
        for (int32_t i = 0; i < length; ++i) {
            const uint8_t found = MMemory::GetByte(address + i);
            if (found == expected[i]) {
                MMemory::SetInSync(address + i, true);
                continue;
            }
            report.difference(address + i, expected[i], found);
            ++differing;
            MMemory::PutByte(address + i, expected[i]);
            MMemory::SetInSync(address + i, false);
        }
        count += length;
        Progress("*Compare: ", count);
        if (MRunState::UserAbort == 1) {
            end = End::Aborted;
            return false;
        }
        return true;
    });
    if (differing > 0)
        MRunState::ComparisonDifferencesFound = true;
    switch (end) {
    case End::Failed:
        Line(QStringLiteral("*ERROR: no data received while comparing"));
        if (!report.close())
            ReportFileError(report);
        return -1;
    case End::Aborted:
        Line(QStringLiteral("*command aborted"));
        MRunState::UserAbort = 0;
        // What was compared until Esc stays in the report.
        if (!report.close()) {
            ReportFileError(report);
            return -1;
        }
        return 0;
    case End::Complete:
        break;
    }
    report.summary(count - differing, differing);
    if (!report.close()) {
        ReportFileError(report);
        return -1;
    }
    mainView().RefreshMemory();
    return 0;
}

} // namespace MCommands
