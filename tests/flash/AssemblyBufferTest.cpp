// A page into the internal flash's assembly buffer against the simulated
// driver: the bytes of each write mode, the count rounded down to even, the
// page address, the one driver load, and the refusals and failures.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "flash/MAssemblyBuffer.h"
#include "platform/Platform.h"
#include "tests/support/FlashFixture.h"
#include "tests/support/KernelFixture.h"

#include <functional>

using namespace testing_support;
using MPreferences::MemUnits;

namespace {

// Writes pages through MFlash::WriteAsbPage and checks the result from three sides: the registers
// and page the simulated driver received, the lines on the terminal, and the return code. A test
// first adds a flash unit and, where the page comes from a selection, puts bytes into the memory
// image. The write then loads the driver if it is not yet marked as loaded, places the page in the
// image at the driver's buffer and makes one driver call. The table tests call NextBoard before
// adding their flash, because the exact counts of calls and lines hold for a single case.
class AssemblyBuffer : public FlashTest {
protected:
    // The first selection: 0x020000 on, bytes 0x11, 0x22, ...
    static void Select(int32_t length) {
        // Clearing comes first so that the range added next is the first selection, the one the
        // page is taken from.
        MSelections::ClearSelections();
        // The end address is inclusive: a length of 5 selects 0x020000 to 0x020004, which hold
        // 0x11, 0x22, 0x33, 0x44 and 0x55.
        MSelections::AddSelection(0x020000, 0x020000 + length - 1);
        for (int32_t k = 0; k < length; ++k)
            MMemory::PutByte(0x020000 + k, uint8_t(0x11 * (k + 1)));
    }
    // The pages the driver was handed.
    static int Pages(const sim::SimFlash &flash) {
        // Register k of a call is R8 + k. Function 0x00 also programs ordinary bursts, with 0 in
        // R15, so a page for the assembly buffer is recognised by the 1 in R15.
        int pages = 0;
        for (const sim::FlashCall &c : flash.calls())
            pages += c.in[0] == 0x00 && c.in[7] == 1 ? 1 : 0;
        return pages;
    }
};

TEST_F(AssemblyBuffer, EachModeBuildsItsPageAtItsAddress) {
    const struct {
        const char *name;
        int16_t mode;
        int32_t data, count;
        // With 0 no selection is made. Otherwise the selection decides both the bytes and the
        // address, and data and count have no effect.
        int32_t selected;   // bytes of the first selection
        QByteArray page;
        quint32 address;
    } cases[] = {
        {"a repeated byte at the flash base", MFlash::AsbByte, 0x5A, 128, 0, QByteArray(128, 0x5A), 0x010000},
        {"a repeated word, low byte first", MFlash::AsbWord, 0x1234, 6, 0, QByteArray::fromHex("341234123412"),
         0x010000},
        {"an odd count is rounded down", MFlash::AsbByte, 0xA5, 7, 0, QByteArray(6, char(0xA5)), 0x010000},
        {"the first selection rounded down, at its start", MFlash::AsbFromSelection, 0, 0, 5,
         QByteArray::fromHex("11223344"), 0x020000},
        {"a selection ignores data and count", MFlash::AsbFromSelection, 0x77, 100, 2, QByteArray::fromHex("1122"),
         0x020000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NextBoard();
        sim::SimFlash &flash = AddFlash();
        if (c.selected > 0)
            Select(c.selected);
        // An odd length loses its last byte: a count of 7 gives 6 bytes, and a selection of 5
        // gives 11 22 33 44.
        EXPECT_EQ(MFlash::WriteAsbPage(c.mode, c.data, c.count), 0) << Terminal().toStdString();
        EXPECT_EQ(flash.assemblyPage(), c.page);
        EXPECT_EQ(flash.assemblyAddress(), c.address);
        // Exactly one call also shows that loading this driver makes no call of its own, and it
        // guards the index below.
        ASSERT_EQ(flash.calls().size(), 1);
        // In order: function, page size, buffer offset and segment, 0, target offset, target
        // segment, and the assembly buffer mark. For 0x020000 the offset is 0x0000 and the segment
        // 0x0002.
        EXPECT_EQ(flash.calls()[0].in, (sim::Registers{0x00, quint16(c.page.size()), 0xFC80, 0x0000, 0,
                                                       quint16(c.address & 0xFFFF), quint16(c.address >> 16), 1}));
        EXPECT_EQ(LinesStartingWith("*writeAsbPage:"),
                  QStringList{"*writeAsbPage:" + QString::number(c.page.size()) + " bytes successfully written to ASB"});
        // The page stays in the image at the buffer, defined.
        for (int k = 0; k < c.page.size(); ++k)
            ASSERT_TRUE(MMemory::IsDefined(0x00FC80 + k) && MMemory::GetByte(0x00FC80 + k) == uint8_t(c.page[k])) << k;
    }
}

TEST_F(AssemblyBuffer, RandomPairsRepeatTheirByteRandomWordsDoNot) {
    sim::SimFlash &flash = AddFlash();
    platform::ResetRnd();
    ASSERT_EQ(MFlash::WriteAsbPage(MFlash::AsbRandomPairs, 0, 128), 0);
    // Kept as a copy, because the comparison at the end needs this page after a second one has
    // been written.
    const QByteArray pairs = flash.assemblyPage();
    ASSERT_EQ(pairs.size(), 128);
    QSet<char> values;
    // The 128 bytes are 64 pairs, and both bytes of a pair must be equal. The set collects one
    // value per pair.
    for (int k = 0; k < 128; k += 2) {
        EXPECT_EQ(pairs[k], pairs[k + 1]) << k;
        values << pairs[k];
    }
    // One byte repeated over the page would satisfy the pair check too, but would leave a single
    // value in the set.
    EXPECT_GT(values.size(), 16) << "the pairs are drawn, not repeated";
    ASSERT_EQ(MFlash::WriteAsbPage(MFlash::AsbRandomWords, 0, 128), 0);
    const QByteArray words = flash.assemblyPage();
    int unequal = 0;
    for (int k = 0; k < 128; k += 2)
        unequal += words[k] != words[k + 1] ? 1 : 0;
    // Independent bytes are equal in about one pair of 256, so more than half of the 64 pairs
    // being unequal is a wide margin. A page built from repeated bytes would give 0.
    EXPECT_GT(unequal, 32);
    EXPECT_NE(words, pairs);
}

TEST_F(AssemblyBuffer, TheDriverIsLoadedOnceThroughTheProgramOperation) {
    sim::SimFlash &flash = AddFlash();
    ASSERT_EQ(MFlash::WriteAsbPage(MFlash::AsbByte, 1, 2), 0);
    ASSERT_EQ(MFlash::WriteAsbPage(MFlash::AsbByte, 2, 2), 0);
    // One load prints two lines, the second with the file. Two lines after two writes therefore
    // mean that the second write found the driver already loaded.
    EXPECT_EQ(LinesStartingWith("*Program: loading driver "),
              (QStringList{"*Program: loading driver ", "*Program: loading driver drivers/flash.hex"}));
    EXPECT_EQ(Pages(flash), 2);
}

TEST_F(AssemblyBuffer, TheFirstInternalFlashUnitTakesThePage) {
    FlashUnitShape external;
    external.name = "XFLASH";
    external.type = "FLASH";
    external.base = 0x100000;
    external.entry = 0x00D000;
    external.driverPath = "drivers/external.hex";
    // This unit is added first and gets index 0, so a choice by index instead of by type would
    // send the page here.
    sim::SimFlash &outside = AddFlash(external);
    FlashUnitShape internal;
    internal.type = "iflash";   // the type is compared in upper case
    sim::SimFlash &inside = AddFlash(internal);
    ASSERT_EQ(MFlash::WriteAsbPage(MFlash::AsbByte, 0x42, 4), 0) << Terminal().toStdString();
    EXPECT_TRUE(outside.calls().isEmpty());
    EXPECT_EQ(inside.assemblyPage(), QByteArray(4, 0x42));
}

TEST_F(AssemblyBuffer, RefusalsAndFailuresSayWhyAndReturnTheirCodes) {
    const struct {
        const char *name;
        // Runs after the flash has been added, so it can change MemUnits[0] or the simulated
        // flash. A null function leaves the board as it is.
        std::function<void(sim::SimFlash &)> setUp;
        int16_t mode;
        int32_t count;
        // The codes tell the stages apart: -100 to -102 for the checks of connection, kernel and
        // length, -1 for no internal flash unit, -3 for an unknown mode and -4 for a failed write.
        // The largest length is 65534, the highest even number a 16-bit size register can hold.
        int16_t result;
        QString line;
        bool loads;   // the driver is loaded before the refusal
    } cases[] = {
        {"not connected", [](sim::SimFlash &) { MRunState::SetTargetState(MRunState::NotConnected); },
         MFlash::AsbByte, 128, -100, "*ERROR: Not Connected to Target", false},
        {"a kernel without CALL", [](sim::SimFlash &) { OneKernel({"WRITEBLOCK", "READBLOCK"}); }, MFlash::AsbByte,
         128, -101, "*ERROR: Kernel feature not supported ", false},
        {"a count of 1", nullptr, MFlash::AsbByte, 1, -102, "*ERROR: Please select at least 2 bytes ", false},
        {"a count of 0", nullptr, MFlash::AsbWord, 0, -102, "*ERROR: Please select at least 2 bytes ", false},
        {"no selection", nullptr, MFlash::AsbFromSelection, 128, -102, "*ERROR: Please select at least 2 bytes ",
         false},
        {"a selection of one byte", [](sim::SimFlash &) { Select(1); }, MFlash::AsbFromSelection, 128, -102,
         "*ERROR: Please select at least 2 bytes ", false},
        {"more than a page", nullptr, MFlash::AsbByte, 0x10000, -102,
         "*ERROR: At most 65534 bytes fit one page of the assembly buffer", false},
        {"no internal flash unit", [](sim::SimFlash &) { MemUnits[0].Type = "FLASH"; }, MFlash::AsbByte, 128, -1,
         "*ERROR: No internal flash (IFLASH) unit configured for the assembly buffer", false},
        {"a mode it does not know", nullptr, 12, 128, -3, "Error: unknown asm write mode ", true},
        {"a driver that never returns", [](sim::SimFlash &f) { f.hangNext(0x00); }, MFlash::AsbByte, 128, -4,
         "*ERROR: Write ASB buffer not successful", true},
        {"a buffer the block write refuses",
         [](sim::SimFlash &) { MemUnits[0].DriverBufferAddress = 0x00F600; /* over the monitor */ }, MFlash::AsbByte,
         128, -4, "*ERROR: Write ASB buffer not successful", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NextBoard();
        sim::SimFlash &flash = AddFlash();
        if (c.setUp)
            c.setUp(flash);
        EXPECT_EQ(MFlash::WriteAsbPage(c.mode, 0x5A, c.count), c.result);
        // The unknown mode reports without the leading star, so both prefixes are collected. The
        // comparison then also shows that no second error line was printed.
        const QStringList lines = LinesStartingWith("*ERROR: ") + LinesStartingWith("Error: ");
        EXPECT_EQ(lines, QStringList{c.line});
        // The mode is looked at after the driver load, so an unknown mode leaves the driver
        // loaded, while a bad length is refused before it.
        EXPECT_EQ(MemUnits[0].DriverLoaded, c.loads);
        EXPECT_EQ(flash.assemblyPage(), QByteArray()) << "no page reached the driver";
    }
}

} // namespace
