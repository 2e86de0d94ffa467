/*
 * Checks how ShowIdRegisters reads the identification registers of a simulated target and turns
 * them into terminal lines. A test puts words into the target, runs the command, which fetches
 * them over the link into the memory image, and compares the terminal text and the result code.
 * The fixture has to provide a started link, a kernel with READBLOCK and the connected state,
 * because the command's guards return early without the latter two. A failed read changes the
 * result code, but the lines are still decoded from the image.
 */
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/MIdRegisters.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

#include <QLocale>

using namespace MCommands;

// The registers are read from the simulated target.
class IdRegisters : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        Start();
        // The C locale fixes the decimal point, so the voltage texts do not depend on the host's
        // settings.
        QLocale::setDefault(QLocale::c());
        testing_support::OneKernel({"READBLOCK"});
        MRunState::SetTargetState(MRunState::Connected);
    }
    void TearDown() override {
        // The default locale applies to the whole process and would otherwise carry over into
        // later tests.
        QLocale::setDefault(QLocale::system());
        SimLinkTest::TearDown();
    }
    void PutWord(int32_t address, int32_t value) { link_->target().setWord(quint32(address), quint16(value)); }
};

// 0x1823 splits into 0x1823 >> 5 = 0xC1 and the low five bits, 3. For the memory words the top
// digit is the type and the rest counts 4 KByte steps: 0x3010 is type 3 with 16 * 4 = 64 KByte.
TEST_F(IdRegisters, DecodesEveryRegister) {
    PutWord(0xF07E, 0x1823);
    PutWord(0xF07C, 0x8A11);
    PutWord(0xF078, 0x6565);
    PutWord(0xF07A, 0x3010);
    PutWord(0xF076, 0x7001);
    EXPECT_EQ(ShowIdRegisters(), 0);
    EXPECT_EQ(Terminal(), "*idreg: MANUF=00C1 >> Vestrel Semiconductor Division\r\n"
                          "*idreg: DEPT=0003 >> VD CR\r\n"
                          "*idreg: CHIPID=8A\r\n"
                          "*idreg: REVISION=11\r\n"
                          "*idreg: PROGVDD=65 >> 7.9 Volt\r\n"
                          "*idreg: PROGVPP=65 >> 7.9 Volt\r\n"
                          "*idreg: IDMEM/TYPE=03 >> Flash\r\n"
                          "*idreg: IDMEM/Size= 64 KByte\r\n"
                          "*idreg: IDMEM2/TYPE=07 >> Unknown memory type\r\n"
                          "*idreg: IDMEM2/Size= 4 KByte\r\n");
}

// The code is the negated position of the read, so with all five failing the last one leaves -5.
// The short Timeout keeps the silent waits brief.
TEST_F(IdRegisters, ASilentTargetGivesTheCodeOfTheLastFailedRead) {
    MPreferences::Timeout = 10;
    link_->target().setSilent(true);
    EXPECT_EQ(ShowIdRegisters(), -5);
}

TEST_F(IdRegisters, VoltageUsesTheSystemDecimalSign) {
    QLocale::setDefault(QLocale(QLocale::German));
    // PROGVDD is the low byte of this word.
    PutWord(0xF078, 0x0065);
    ShowIdRegisters();
    EXPECT_TRUE(Terminal().contains("*idreg: PROGVDD=65 >> 7,9 Volt\r\n"));
}

// The connection is checked before the kernel feature, each with its own code and message.
TEST_F(IdRegisters, GuardsComeFirst) {
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(ShowIdRegisters(), -100);
    EXPECT_EQ(Terminal(), "*ERROR: Not Connected to Target\r\n");
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    MRunState::SetTargetState(MRunState::Connected);
    MKernel::RemoveFeature("READBLOCK", -1);
    EXPECT_EQ(ShowIdRegisters(), -101);
    EXPECT_TRUE(Terminal().endsWith("*ERROR: Kernel feature not supported \r\n"));
}

TEST_F(IdRegisters, AFailedReadStillDecodesWhatTheImageHolds) {
    // Only the chip register's read fails (a data byte corrupted on the way,
    // caught by the checksum): its code is the result, its lines still come.
    auto options = Running();
    // Seven bytes are the aa, two data bytes and ea, then the three checksum bytes. The ninth byte
    // overall is therefore the low data byte of the second read.
    options.corruptToHost = 7 + 2;   // a read answers 7 bytes; the second one's first data byte
    Start(options);
    PutWord(0xF07C, 0x8A11);
    EXPECT_EQ(ShowIdRegisters(), -2);
    EXPECT_FALSE(MMemory::IsInSync(0xF07C));
    EXPECT_EQ(Terminal().count("*idreg: "), 10);
    // The low byte 11 arrives inverted as EE and is shown that way; the high byte 8A is intact.
    EXPECT_TRUE(Terminal().contains("*idreg: CHIPID=8A\r\n*idreg: REVISION=EE\r\n")) << Terminal().toStdString();
}
