// Moving the running monitor, against the simulated target: the move, and
// each way it can be refused or fail.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "link/MRelocate.h"
#include "link/MTransfers.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

using namespace MCommands;
using MRunState::KernelAreaEnd;
using MRunState::KernelAreaStart;

// Runs RelocateMonitor against a simulated target whose monitor is also on disk as a hex file.
// Each test starts from a connected target and compares three things after the move: the target,
// the local memory image with its flags, and the kernel area bounds.
class Relocate : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // The kernel is given a fixed feature list; Guards takes JMP out of it to provoke a
        // refusal.
        testing_support::OneKernel({"RELOCATABLE", "WRITEBLOCK", "JMP", "READBLOCK"});
        MRunState::SetTargetState(MRunState::Connected);
        Launched(Running());
    }
    // The monitor runs; its file holds the same code at the same place.
    void Launched(sim::SimOptions options) {
        // Tests that need a faulty target call this again with other options, which starts a new
        // target and writes the file anew.
        Start(options);
        // The end address is inclusive, hence the + 1.
        monitor_ = target().read(target().monitorStart(), int(target().monitorEnd() - target().monitorStart() + 1));
        // The kernel entry holds the path with backslashes while the file is written with a slash,
        // so the lookup has to treat both as the same file.
        MKernel::Kernels[MKernel::CurrentKernel].MonitorPath = "KERNEL\\MONITOR.HEX";
        WriteFile("KERNEL/MONITOR.HEX", IntelHex(KernelAreaStart, monitor_));
    }
    // Writes data records of up to 16 bytes, the last one possibly shorter, and the end record.
    // Only the low 16 bits of the address are stored and no extended address record is written, so
    // the bytes must lie in the first 64 KB.
    static QByteArray IntelHex(int32_t address, const QByteArray &bytes) {
        QByteArray text;
        for (int at = 0; at < bytes.size(); at += 16) {
            const QByteArray data = bytes.mid(at, 16);
            const int32_t a = address + at;
            QByteArray record;
            record.append(char(data.size())).append(char(a >> 8)).append(char(a)).append('\0').append(data);
            uint8_t sum = 0;
            for (char c : record)
                sum = uint8_t(sum + uint8_t(c));
            // The check byte makes the whole record add up to 0 in eight bits: a sum of 0x30 gives
            // 0xD0, and the end record's sum of 01 gives FF.
            record.append(char(uint8_t(-sum)));
            text += ':' + record.toHex().toUpper() + "\r\n";
        }
        return text + ":00000001FF\r\n";
    }
    sim::SimTarget &target() { return link_->target(); }
    QByteArray monitor_;
};

TEST_F(Relocate, MovesTheMonitorAndItsAreaAndProtectsTheNewPlace) {
    // Taken before the move, because RelocateMonitor changes both bounds.
    const int32_t oldStart = KernelAreaStart, length = KernelAreaEnd - KernelAreaStart + 1;
    MSelections::AddSelection(0x1000, 0x10FF);
    MMemory::PutByte(0xE000 + length, 0x5A);   // the byte after the new area stays the user's
    EXPECT_EQ(RelocateMonitor(0xE000), 0);
    EXPECT_EQ(Terminal(), "*Tamrik successfully moved to 00E000\r\n");
    EXPECT_EQ(KernelAreaStart, 0xE000);
    EXPECT_EQ(KernelAreaEnd, 0xE000 + length - 1);
    EXPECT_EQ(target().monitorStart(), 0xE000u);
    // A successful move drops the user's selection; the test with the missing file shows that a
    // refused one keeps it.
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
    EXPECT_TRUE(view.calls.contains("RefreshMemory"));
    for (int32_t i = 0; i < length; ++i) {
        ASSERT_EQ(MMemory::GetByte(0xE000 + i), uint8_t(monitor_[i]));
        // The new area matches the target and is closed to the user, so all three flags must be
        // set and no others.
        ASSERT_EQ(MMemory::GetFlags(0xE000 + i), MMemory::Defined | MMemory::InSync | MMemory::Protected);
        ASSERT_EQ(MMemory::GetFlags(oldStart + i), 0);                    // shows blank
        ASSERT_EQ(MMemory::GetByte(oldStart + i), uint8_t(monitor_[i]));  // data kept
    }
    EXPECT_EQ(MMemory::GetByte(0xE000 + length), 0x5A);
    // The moved monitor serves, and the old area is free for the user's code.
    MMemory::PutByte(oldStart, 0x77);
    // The move left this address with flags 0, so the byte has to be defined again before it can
    // be downloaded.
    MMemory::SetDefined(oldStart, true);
    MSelections::AddSelection(oldStart, oldStart);
    // The download runs through the moved monitor, which shows that it really serves from its new
    // place.
    EXPECT_EQ(DownloadSelection(), 0);
    EXPECT_EQ(target().byte(quint32(oldStart)), 0x77);
}

TEST_F(Relocate, ASecondMoveStartsFromTheProtectedPlaceOfTheFirst) {
    const int32_t length = KernelAreaEnd - KernelAreaStart + 1;
    ASSERT_EQ(RelocateMonitor(0xE000), 0);
    // The source is now the protected area at 0xE000, and the protection must not hinder reading
    // or clearing it. The two places are 0x1000 apart, so a longer monitor would be refused as
    // overlapping.
    ASSERT_EQ(RelocateMonitor(0xD000), 0);
    EXPECT_EQ(Terminal(), "*Tamrik successfully moved to 00E000\r\n*Tamrik successfully moved to 00D000\r\n");
    EXPECT_EQ(target().monitorStart(), 0xD000u);
    for (int32_t i = 0; i < length; ++i) {
        ASSERT_EQ(MMemory::GetByte(0xD000 + i), uint8_t(monitor_[i]));
        ASSERT_EQ(MMemory::GetFlags(0xE000 + i), 0);
    }
}

TEST_F(Relocate, RefusesAnAreaThatOverlapsTheMonitorOrLeavesTheTarget) {
    const int32_t start = KernelAreaStart, end = KernelAreaEnd, length = end - start + 1;
    // The edges are off by one on purpose. An area from start - length + 1 ends exactly on the
    // monitor's first byte, and one from 0xFFFFFF - length + 2 ends at 0x1000000, one past the
    // last address.
    for (int32_t address : {start + 0x10, start - length + 1, start, 0xFFFFFF - length + 2, -1}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(RelocateMonitor(address), -1);
        // Two areas overlap when the new one begins no later than the old end and ends no earlier
        // than the old start; the other addresses in the list fall outside memory.
        EXPECT_TRUE(Terminal().endsWith(address >= start - length + 1 && address <= end
                                            ? QStringLiteral(" overlaps the running monitor %1-%2\r\n")
                                                  .arg(MMisc::HexPad(start, 6), MMisc::HexPad(end, 6))
                                            : QStringLiteral("*ERROR: New monitor area outside target memory\r\n")))
            << Terminal().toStdString();
    }
    // The range is checked before anything else happens, so the target has not received a single
    // frame.
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_EQ(KernelAreaStart, start);
    EXPECT_FALSE(MMemory::IsDefined(start));   // not even the monitor file was read
    // Right next to it is allowed.
    EXPECT_EQ(RelocateMonitor(end + 1), 0);
}

TEST_F(Relocate, AFailedBlockWriteDoesNotJump) {
    auto options = Running();
    options.wrongAck = 1;   // the block write's first acknowledge
    Launched(options);
    const int32_t start = KernelAreaStart;
    MMemory::PutByte(0xE010, 0x42);
    MMemory::SetDefined(0xE010, true);
    // -2 means the monitor did not get across. The jump must not follow, since it would run
    // whatever lies at the new place.
    EXPECT_EQ(RelocateMonitor(0xE000), -2);
    EXPECT_EQ(Terminal(), "*ERROR: download not successful\r\n");
    EXPECT_EQ(target().lastRunAddress(), 0u);   // nothing was started
    EXPECT_EQ(KernelAreaStart, start);
    EXPECT_EQ(target().monitorStart(), quint32(start));
    // The image is as it was: the new area holds the user's bytes, the old
    // one the monitor.
    EXPECT_EQ(MMemory::GetByte(0xE010), 0x42);
    // Exactly Defined: the InSync and Protected flags of the attempted move must not stay behind.
    EXPECT_EQ(MMemory::GetFlags(0xE010), MMemory::Defined);
    EXPECT_EQ(MMemory::GetFlags(0xE000), 0);
    EXPECT_TRUE(MMemory::IsDefined(start));
}

TEST_F(Relocate, AMonitorFileThatCannotBeReadChangesNothing) {
    MKernel::Kernels[MKernel::CurrentKernel].MonitorPath = "KERNEL\\MISSING.HEX";
    MSelections::AddSelection(0x1000, 0x10FF);
    MMemory::PutByte(0x1000, 0x42);
    MMemory::SetDefined(0x1000, true);
    const int32_t start = KernelAreaStart;
    // The file is read before the first frame and before the image is touched, so this failure
    // needs nothing undone.
    EXPECT_EQ(RelocateMonitor(0xE000), -1);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: "));
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_EQ(KernelAreaStart, start);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 1);
    EXPECT_TRUE(MMemory::IsDefined(0x1000));
}

TEST_F(Relocate, AMissingAcknowledgeIsAnError) {
    // A write that stores nothing: the jump finds no monitor at the new place.
    auto options = Running();
    options.lyingWrites = true;
    Launched(options);
    // The writes are acknowledged, so the move goes on to the jump and fails only there, with -3.
    EXPECT_EQ(RelocateMonitor(0xE000), -3);
    EXPECT_EQ(Terminal(), "*ERROR: Tamrik Acknowledge not Received\r\n");
    EXPECT_EQ(target().lastRunAddress(), 0xE000u);
    // Unlike after a failed write, the bounds are not put back: the jump has been made, and the
    // old monitor is no longer the one running.
    EXPECT_EQ(KernelAreaStart, 0xE000);   // where the monitor was sent
}

TEST_F(Relocate, Guards) {
    const int32_t start = KernelAreaStart;
    // The target is still connected here, so the missing feature is the only reason to refuse.
    MKernel::RemoveFeature("JMP", -1);
    EXPECT_EQ(RelocateMonitor(0xE000), -101);
    EXPECT_EQ(Terminal(), "*ERROR: Kernel feature not supported \r\n");
    // Put back so that the second refusal comes from the connection state alone.
    MKernel::AddFeature("JMP", -1);
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(RelocateMonitor(0xE000), -100);
    // The first message is still in the terminal, so only the end is compared.
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Not Connected to Target\r\n"));
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_EQ(KernelAreaStart, start);
    EXPECT_FALSE(MMemory::IsDefined(0xE000));
}
