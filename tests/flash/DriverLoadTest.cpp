// Loading a memory unit's driver into target RAM, the Pravok initialisation
// and what it takes over, the clock it passes, one loaded unit at a time,
// the selection list given back, and the loaded mark cleared by whatever
// may have destroyed the driver.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "flash/MFlashDriver.h"
#include "tests/support/FlashFixture.h"
#include "tests/support/CaseName.h"

#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace testing_support;
using MPreferences::MemUnits;

namespace {

// Loads drivers through MFlash::LoadDriver and EnsureDriver into a simulated target and checks
// what is left behind: the driver's bytes in RAM, the unit's loaded mark and settings, the
// selection list and the frames sent. A load downloads the driver file to the unit's entry
// address. In Pravok mode it then calls function 0x00, whose answer may replace the unit's buffer
// address, burst size and blank value. The mark in MemUnits is the state shared with the serial
// port commands: EnsureDriver relies on it to skip a load, and commands that may destroy the
// driver clear it.
FComPort &port() { return FComPort::instance(); }

class DriverLoad : public FlashTest {};

// The default unit is in Tamrik mode, where loading ends with the download and no initialisation
// call follows. The download works through the selection list, so the user's selection has to be
// put back afterwards.
TEST_F(DriverLoad, TheTamrikDriverIsDownloadedAndMarkedWithoutACall) {
    sim::SimFlash &flash = AddFlash();
    MSelections::AddSelection(0x020000, 0x02000F);
    ASSERT_EQ(MFlash::LoadDriver("Program", 0), 0);
    EXPECT_EQ(LinesStartingWith("*Program:"),
              (QStringList{"*Program: loading driver ", "*Program: loading driver drivers/flash.hex"}));
    EXPECT_TRUE(MemUnits[0].DriverLoaded);
    EXPECT_EQ(MemUnits[0].DriverEntryAddress, 0x00E000);
    // Read from the simulated target rather than from the image, so it shows that the bytes really
    // crossed the link.
    EXPECT_EQ(link_->target().read(0x00E000, 2), QByteArray::fromHex("9091")) << "the driver is in target RAM";
    EXPECT_TRUE(flash.calls().isEmpty());
    ASSERT_EQ(MSelections::SelectionList.SelectionCount, 1);
    EXPECT_EQ(MSelections::SelectionList.SelectionStart[0], 0x020000);
    EXPECT_EQ(MSelections::SelectionList.SelectionEnd[0], 0x02000F);
    // A page is 16 bytes: 0x020000 / 16 = 8192, so the view returns to the start of the user's
    // selection.
    EXPECT_TRUE(view.calls.contains("GotoPage 8192")) << view.calls.join(", ").toStdString();
}

TEST_F(DriverLoad, WithNothingSelectedTheViewEndsOnTheDriver) {
    AddFlash();
    ASSERT_EQ(MFlash::LoadDriver("Erase", 0), 0);
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
    // 0x00E000 / 16 = 3584, the page of the driver's entry. With no selection to return to, the
    // view goes there.
    EXPECT_TRUE(view.calls.contains("GotoPage 3584")) << view.calls.join(", ").toStdString();
}

// The three registers are the driver's answer: R9 and R10 are the segment and offset of its
// buffer, and R11 holds the burst size in the high byte and the blank value in the low byte. So
// 0x80FF means bursts of 128 bytes and blank 0xFF. The last three fields are what the unit must
// hold afterwards.
struct InitCase {
    const char *name;
    uint16_t r9, r10, r11;
    bool fails;
    int16_t result;
    QStringList lines;
    int32_t buffer;
    uint16_t burst;
    uint8_t blank;
};

// The answer is taken over as a whole or not at all. Without a burst size the load still returns
// 0, but even a valid buffer address is ignored. Segment 0x0100 would put the buffer at 0x1000000,
// past the 24-bit address space, and counts as a failed initialisation.
TEST_F(DriverLoad, ThePravokInitialisationTakesOverWhatTheDriverAnswers) {
    const QString failed = "*Program: initializing driver not successful ";
    const QString wrongMode = "*Program: wrong driver mode ??? Please check out !";
    const InitCase cases[] = {
        {"buffer, burst size and blank", 0x0000, 0xFC80, 0x80FF, false, 0, {}, 0x00FC80, 128, 0xFF},
        {"no buffer address keeps the configured one", 0x0000, 0x0000, 0x40FF, false, 0, {}, 0x00F000, 64, 0xFF},
        {"buffer in another segment", 0x0001, 0x0200, 0x2000, false, 0, {}, 0x010200, 32, 0x00},
        {"an answer without a burst size", 0x0000, 0xFC80, 0x00FF, false, 0, {wrongMode}, 0x00F000, 0x10, 0xAA},
        {"a failed initialisation", 0x0000, 0xFC80, 0x80FF, true, -2, {failed}, 0x00F000, 0x10, 0xAA},
        {"a buffer segment beyond the address space", 0x0100, 0x0000, 0x80FF, false, -2, {failed}, 0x00F000,
         0x10, 0xAA},
    };
    FlashUnitShape shape;
    shape.mode = MPreferences::DriverModePravok;
    // These three settings differ from the values the driver answers, so a setting that was kept
    // can be told from one that was taken over.
    shape.buffer = 0x00F000;
    shape.burstSize = 0x10;
    shape.blank = 0xAA;
    AddFlash(shape);
    MPreferences::Clk = 20000000;
    for (const InitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have changed the buffer, burst size, blank value and loaded mark, so
        // the unit starts again from its configuration.
        MemUnits[0] = FlashUnit(shape);
        sim::FlashOptions o = FlashFromUnit(MemUnits[0], shape.entry, 0);
        o.initBufferSegment = c.r9;
        o.initBufferOffset = c.r10;
        o.initBurstBlank = c.r11;
        sim::SimFlash flash(o);
        flash.install(link_->target());
        TerminalLog::instance().ClearTerminal();
        if (c.fails)
            flash.failNext(0x00);
        MPreferences::Clk = 20000000;

        EXPECT_EQ(MFlash::LoadDriver("Program", 0), c.result);
        // The first two lines announce the load. After a failure just the next line is compared,
        // and further ones are left out.
        QStringList lines = LinesStartingWith("*Program:").mid(2);
        if (c.result != 0)
            lines = lines.mid(0, 1);
        // The expected texts carry no path, so the driver's path is cut out before comparing.
        for (QString &l : lines)
            l.replace(MMisc::AppPath(shape.driverPath), "");
        EXPECT_EQ(lines, c.lines);
        // One call of function 0x00 and nothing else. The assertion also guards the index in the
        // next lines.
        ASSERT_EQ(flash.functions(), QList<quint16>{0x00});
        EXPECT_EQ(flash.calls()[0].in[1], 0x0001) << "R9: the flash base's segment";
        EXPECT_EQ(flash.calls()[0].in[2], 20000) << "R10: the clock in kHz";
        EXPECT_EQ(MemUnits[0].DriverLoaded, c.result == 0);
        EXPECT_EQ(MemUnits[0].DriverBufferAddress, c.buffer);
        EXPECT_EQ(MemUnits[0].BurstSize, c.burst);
        EXPECT_EQ(MemUnits[0].Blank, c.blank);
    }
}

// A half goes to the even neighbour: 20000.5 becomes 20000 and 20001.5 becomes 20002. The register
// has 16 bits, so 65535499 Hz still gives 65535, while 65535500 Hz would round to 65536 and gives
// -1.
TEST_F(DriverLoad, TheClockInKilohertzRoundsAHalfToEvenAndMustFitItsRegister) {
    const struct {
        int32_t hz, khz;
    } cases[] = {{20000000, 20000}, {20000499, 20000}, {20000500, 20000}, {20001500, 20002},
                 {20000501, 20001}, {65535499, 65535}, {65535500, -1}, {400, 0}, {500, 0}, {1500, 2}};
    for (const auto &c : cases) {
        MPreferences::Clk = c.hz;
        EXPECT_EQ(MFlash::ClockKhz(), c.khz) << c.hz << " Hz";
    }
}

TEST_F(DriverLoad, AClockTheDriverCannotTakeIsRefusedBeforeTheDownload) {
    FlashUnitShape shape;
    shape.mode = MPreferences::DriverModePravok;
    sim::SimFlash &flash = AddFlash(shape);
    // 80000 kHz is above 65535. The clock matters in Pravok mode because the initialisation passes
    // it in R10.
    MPreferences::Clk = 80000000;
    EXPECT_EQ(MFlash::LoadDriver("Program", 0), -1);
    EXPECT_EQ(LinesStartingWith("*ERROR: ").value(0),
              "*ERROR: Program: a CPU clock of 80000000 Hz does not fit the driver's clock register");
    EXPECT_TRUE(flash.calls().isEmpty());
    // The driver file starts with 0x90, so another byte at the entry address shows that the
    // refusal came before the download.
    EXPECT_NE(link_->target().read(0x00E000, 1), QByteArray::fromHex("90")) << "nothing downloaded";
    EXPECT_FALSE(MemUnits[0].DriverLoaded);
}

struct BadFileCase {
    const char *name;
    std::function<void(const QString &)> file;   // given the driver file's path
    QString error;
};

TEST_F(DriverLoad, AMissingOrEmptyDriverFileFailsTheLoadWithAnErrorAndNoCall) {
    AddFlash();
    const BadFileCase cases[] = {
        {"missing", [](const QString &path) { QFile::remove(path); }, "not found !"},
        {"without data records", [](const QString &) {}, "holds no data"},
        {"a folder", [](const QString &path) {
             QFile::remove(path);
             QDir().mkpath(path);
         },
         ""},
    };
    for (const BadFileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // This is the Intel HEX end record alone: a valid file with no data. It is written anew
        // for each case, and the case then removes it, replaces it or leaves it as it is.
        WriteFile("drivers/flash.hex", ":00000001FF\r\n");
        const QString path = ProgramDir() + "/drivers/flash.hex";
        c.file(path);
        MSelections::ClearSelections();
        MSelections::AddSelection(0x020000, 0x02000F);
        // Frames and terminal lines of earlier cases would spoil the checks for no traffic and
        // exactly one error.
        link_->target().clearFrames();
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(MFlash::LoadDriver("Program", 0), -1);
        const QStringList errors = LinesStartingWith("*ERROR: ");
        ASSERT_EQ(errors.size(), 1) << Terminal().toStdString();
        EXPECT_TRUE(errors[0].endsWith(c.error)) << errors[0].toStdString();
        EXPECT_TRUE(link_->target().frames().isEmpty()) << "nothing sent, nothing called";
        EXPECT_FALSE(MemUnits[0].DriverLoaded);
        // The selection must survive although the load broke off while reading the file.
        ASSERT_EQ(MSelections::SelectionList.SelectionCount, 1);
        EXPECT_EQ(MSelections::SelectionList.SelectionStart[0], 0x020000);
        QDir(path).removeRecursively();
    }
}

TEST_F(DriverLoad, AFailedDownloadLeavesFlagsAndSelectionAsTheyWere) {
    AddFlash();
    MemUnits[0].DriverLoaded = false;
    MSelections::AddSelection(0x020000, 0x02000F);
    // The target stops answering, so the file is read without trouble and the failure comes from
    // the download itself.
    link_->target().setSilent(true);
    EXPECT_EQ(MFlash::LoadDriver("Program", 0), -1);
    EXPECT_FALSE(MemUnits[0].DriverLoaded);
    ASSERT_EQ(MSelections::SelectionList.SelectionCount, 1);
    EXPECT_EQ(MSelections::SelectionList.SelectionEnd[0], 0x02000F);
}

TEST_F(DriverLoad, OneUnitIsLoadedAtATime) {
    AddFlash();
    FlashUnitShape second;
    second.name = "XFLASH";
    second.type = "FLASH";
    second.base = 0x100000;
    second.entry = 0x00D000;
    second.driverPath = "drivers/second.hex";
    AddFlash(second);
    ASSERT_EQ(MFlash::LoadDriver("Erase", 0), 0);
    ASSERT_EQ(MFlash::LoadDriver("Erase", 1), 0);
    // Loading unit 1 takes the mark from unit 0 although their entry addresses differ, so going
    // back to unit 0 means loading again.
    EXPECT_FALSE(MemUnits[0].DriverLoaded);
    EXPECT_TRUE(MemUnits[1].DriverLoaded);
    EXPECT_EQ(MemUnits[1].DriverEntryAddress, 0x00D000);
    EXPECT_EQ(MFlash::EnsureDriver("Erase", 1), 0);
    // Two loads with two lines each make 4. EnsureDriver found the mark on unit 1 and added none.
    EXPECT_EQ(LinesStartingWith("*Erase: loading driver ").size(), 4) << "the loaded one is not loaded again";
}

struct ForgetCase {
    const char *name;
    std::function<void()> action;
    bool loaded;
};

// The driver fills 0x00E000 to 0x00E03F. The writes probe both edges: 0x00DFF0 with length 0x10
// ends at 0x00DFFF and 0x00E040 is the first byte behind, so both leave the mark. A reset or a
// jump clears it without writing to the driver.
TEST_F(DriverLoad, WhatMayHaveOverwrittenOrLeftTheDriverClearsItsMark) {
    AddFlash();
    const ForgetCase cases[] = {
        {"a block write over the driver's last byte", [] { port().Cmd_Write(0x00E03F, 1); }, false},
        {"a block write ending just below it", [] { port().Cmd_Write(0x00DFF0, 0x10); }, true},
        {"a block write just above it", [] { port().Cmd_Write(0x00E040, 0x10); }, true},
        {"a software reset", [] { port().Cmd_Swreset(); }, false},
        {"a jump", [] { port().Cmd_Jmp(0x030000); }, false},
    };
    for (const ForgetCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that cleared the mark makes this load the driver again, so the action starts from
        // a loaded driver.
        ASSERT_EQ(MFlash::EnsureDriver("Program", 0), 0);
        ASSERT_TRUE(MemUnits[0].DriverLoaded);
        c.action();
        EXPECT_EQ(MemUnits[0].DriverLoaded, c.loaded);
        // A fresh board with the monitor listening again.
        Start();
        link_->target().setWord(0xFE10, 0xFC00);
        // The simulated flash belongs to a target, so it has to be installed again after the fresh
        // start.
        flashes_.back()->install(link_->target());
    }
}

} // namespace
