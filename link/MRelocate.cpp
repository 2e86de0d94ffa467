/*
 * Copies the running monitor to a new target area, starts it there and moves the recorded kernel
 * area along. The order of steps matters: the ranges are checked before anything changes, the code
 * is loaded from its file into the image at the old area, copied within the image to the new one,
 * and sent as a block while the old monitor is still running. The jump and the change of flags
 * come only after that write has succeeded; if it fails, the new area's bytes and flags are put
 * back.
 */
#include "link/MRelocate.h"

#include "core/MEditOps.h"
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "files/MFiles.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"

#include <vector>

namespace MCommands {

namespace {
using MMisc::NewLine;

void Line(const QString &text) { Text2Buffer(text + NewLine()); }

struct Cell {
    uint8_t data, flags;
};

// The length must not be negative, as the cast to size_t would turn it into a huge size;
// RelocateMonitor refuses anything below 1 beforehand.
std::vector<Cell> Snapshot(int32_t start, int32_t length) {
    std::vector<Cell> cells(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        cells[size_t(i)] = {MMemory::GetByte(start + i), MMemory::GetFlags(start + i)};
    return cells;
}

// Sets all three flags to the given state, so a bit missing from flags is cleared and 0 clears
// them all.
void SetFlags(int32_t address, uint8_t flags) {
    MMemory::SetDefined(address, flags & MMemory::Defined);
    MMemory::SetInSync(address, flags & MMemory::InSync);
    MMemory::SetProtected(address, flags & MMemory::Protected);
}
} // namespace

int16_t RelocateMonitor(int32_t address) {
    if (const int16_t refused = GuardTargetOperation(MKernel::HasFeature(QStringLiteral("RELOCATABLE")) &&
                                                     MKernel::HasFeature(QStringLiteral("WRITEBLOCK")) &&
                                                     MKernel::HasFeature(QStringLiteral("JMP"))))
        return refused;
    const int32_t oldStart = MRunState::KernelAreaStart;
    const int32_t length = MRunState::KernelAreaEnd - MRunState::KernelAreaStart + 1;
    // Computed in 64 bits so that a high address cannot wrap to a negative end and slip past the
    // limit: 0x7FFFFFFF with length 2 ends at 0x80000000.
    const int64_t newEnd = int64_t(address) + length - 1;
    if (length < 1 || address < 0 || newEnd > FComPort::MaxTargetAddress) {
        Line(QStringLiteral("*ERROR: New monitor area outside target memory"));
        return -1;
    }
    // The monitor would overwrite its own running code while it is copied.
    if (address <= MRunState::KernelAreaEnd && newEnd >= MRunState::KernelAreaStart) {
        // Two inclusive ranges meet when each starts no later than the other ends. With the
        // monitor at 0x1000-0x1FFF, a move to 0x1800 is refused and one to 0x2000 goes on.
        Line(QStringLiteral("*ERROR: New monitor area ") + MMisc::HexPad(address, 6) + QLatin1Char('-') +
             MMisc::HexPad(int32_t(newEnd), 6) + QStringLiteral(" overlaps the running monitor ") +
             MMisc::HexPad(MRunState::KernelAreaStart, 6) + QLatin1Char('-') +
             MMisc::HexPad(MRunState::KernelAreaEnd, 6));
        return -1;
    }
    platform::BusyCursor busy;
    // The monitor's code from its file, placed at its current area. A file
    // that cannot be read leaves image and selection as they were.
    const QString monitorFile = MMisc::AppPath(MKernel::Current()->MonitorPath);
    if (MFiles::ReadHexFile(monitorFile) != 0)
        return -1;
    if (MSelections::SelectionList.SelectionCount == 0) {
        Line(QStringLiteral("*ERROR: No monitor code in ") + monitorFile);
        return -1;
    }
    // Reading the file leaves its code selected. Cutting it and pasting it at the kernel area puts
    // it where the monitor runs now, which is where the snapshot below takes it from.
    EditCut();
    // Over the running monitor's protected picture, from its own file.
    EditPaste(MRunState::KernelAreaStart, Protection::Overwrite);

    // The monitor's bytes are taken whole before any is written, and the new
    // area's old contents are kept: a failed write leaves the image as it was.
    const std::vector<Cell> monitor = Snapshot(oldStart, length);
    const std::vector<Cell> before = Snapshot(address, length);
    for (int32_t i = 0; i < length; ++i) {
        MMemory::PutByte(address + i, monitor[size_t(i)].data);
        MMemory::SetDefined(address + i, true);
    }
    if (FComPort::instance().Cmd_Write(address, length) != 0) {
        for (int32_t i = 0; i < length; ++i) {
            MMemory::PutByte(address + i, before[size_t(i)].data);
            SetFlags(address + i, before[size_t(i)].flags);
        }
        Line(QStringLiteral("*ERROR: download not successful"));
        return -2;
    }
    // Only now is the block known to be in the target, so the new area becomes in sync and
    // protected while the old one loses its flags. The areas cannot overlap, so one loop can do
    // both without undoing its own work.
    for (int32_t i = 0; i < length; ++i) {
        SetFlags(address + i, MMemory::Defined | MMemory::InSync | MMemory::Protected);
        SetFlags(oldStart + i, 0);
    }
    FComPort::instance().Cmd_Jmp(address);
    const int16_t started = AwaitMonitorStart();
    // The recorded area changes before the answer is judged: after the jump the old area no longer
    // counts as the monitor's, even when -3 is returned.
    MRunState::KernelAreaStart = address;
    MRunState::KernelAreaEnd = int32_t(newEnd);
    MSelections::ClearSelections();
    if (started != MPreferences::MessageBytes.A_APPLICATION_STARTED) {
        Line(QStringLiteral("*ERROR: Tamrik Acknowledge not Received"));
        return -3;
    }
    Line(QStringLiteral("*Tamrik successfully moved to ") + MMisc::HexPad(address, 6));
    mainView().RefreshMemory();
    if (MPreferences::RefreshSfr)
        mainView().RefreshSfrWindow();
    return 0;
}

} // namespace MCommands
