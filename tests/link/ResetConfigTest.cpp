/*
 * Checks how the chip's reset configuration is read over the link and turned into terminal text.
 * ReadResetConfig fills the global ResetConfigWord register by register, and ShowResetConfig
 * prints from it, so the decode tests fill the struct by hand while the read tests run against a
 * simulated target. MRunState::ControllerFamily picks the registers and lines for both calls and
 * has to be set first. ResetConfigWord, the SFR table and the terminal text are shared state,
 * which is why they are cleared before a result is compared.
 */
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/MResetConfig.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

using namespace MCommands;

class ResetConfigDecode : public testing_support::TamrikTest {};

// Fields left at zero still print a line: RSTCFG 0 gives CS0-CS2, A16-A19 and the prescaler,
// FCONCS0 0 gives the 8 bit demultiplexed bus. SYSSTAT=C000 reports both locks, whereas 8000 in
// the chip test below reports the PLL as unlocked.
TEST_F(ResetConfigDecode, QzLinesInOrder) {
    MRunState::ControllerFamily = 1;
    ResetConfigWord = {};
    ResetConfigWord.IDMEM = 0x1000;
    ResetConfigWord.SYSSTAT = 0xC000;
    EXPECT_EQ(ShowResetConfig(), 0);
    EXPECT_EQ(Terminal(), "*Reset: SYSSTAT=C000\r\n"
                          "*Chip: ROM_100 Pins\r\n"
                          "*Reset Configuration: Bus Mode\r\n"
                          "*Reset Configuration: 8 Bit demultiplexed Bus\r\n"
                          "*Reset Configuration: CS0-CS2\r\n"
                          "*Reset Configuration: A16-A19\r\n"
                          "*PLL Reset Configuration: Prescaler Mode. OSC=4-50MHz\r\n"
                          "*Oscillator is locked, PLL is locked\r\n");
}

// Each row sets just the bits behind one line. RSTCFG carries three independent choices: 0x0600
// the chip selects, 0x1800 the address lines, 0xA000 the PLL factor.
TEST_F(ResetConfigDecode, QzFieldTable) {
    MRunState::ControllerFamily = 1;
    struct Case { int32_t RSTCFG, FCONCS0, TSTMOD, RSTCON2, IDMEM; const char *line; };
    const Case cases[] = {
        {0, 0, 0xC000, 0, 0x2000, "*Chip: FLASH_144 Pins"},
        {0, 0, 0x4000, 0, 0x1000, "*Chip: ROM_128 Pins"},
        {0, 0, 0, 0x0200, 0, "*Reset Configuration: Single Chip Mode"},
        {0, 0x0030, 0, 0, 0, "*Reset Configuration: 16 Bit multiplexed Bus"},
        {0x0600, 0, 0, 0, 0, "*Reset Configuration: CS0-CS4"},
        {0x1800, 0, 0, 0, 0, "*Reset Configuration: A16-A17"},
        {0xA000, 0, 0, 0, 0, "*PLL Reset Configuration: factor=2. OSC=12,5-18,7MHZ"},
    };
    for (const Case &c : cases) {
        // The line count at the end of the loop holds for one run only, so the text of the
        // previous row has to go first.
        TerminalLog::instance().ClearTerminal();
        ResetConfigWord = {};
        ResetConfigWord.RSTCFG = c.RSTCFG;
        ResetConfigWord.FCONCS0 = c.FCONCS0;
        ResetConfigWord.TSTMOD = c.TSTMOD;
        ResetConfigWord.RSTCON2 = c.RSTCON2;
        ResetConfigWord.IDMEM = c.IDMEM;
        ShowResetConfig();
        EXPECT_TRUE(Terminal().contains(QString::fromLatin1(c.line) + "\r\n")) << c.line;
        // The number of lines does not depend on the field values; a decoder that skipped or
        // doubled a line would still pass the contains check above.
        EXPECT_EQ(Terminal().count("\r\n"), 8);
    }
}

// Family 0 prints the two raw registers first, BUSCON0 before SYSCON, although SYSCON is the one
// read first from the chip.
TEST_F(ResetConfigDecode, VelaLines) {
    MRunState::ControllerFamily = 0;
    ResetConfigWord.BUSCON0 = 0x04C0;
    ResetConfigWord.SYSCON = 0x0090;
    ShowResetConfig();
    EXPECT_EQ(Terminal(), "*Reset: BUSCON0=04C0\r\n"
                          "*Reset: SYSCON=0090\r\n"
                          "*Reset Configuration: External Bus enabled\r\n"
                          "*Reset Configuration: 16 Bit multiplexed Bus\r\n"
                          "*Reset Configuration: WR# acts as WRL#, BHE# acts as WRH# (P0H.0=1)\r\n"
                          "*Reset Configuration: On chip watchdog timer is enabled (RD#=1)\r\n"
                          "*Reset Configuration: Normal ALE signal\r\n");
}

// Family 2 has no reset lines, and that counts as success: the result is 0 and the terminal stays
// empty.
TEST_F(ResetConfigDecode, TeskShowsNothing) {
    MRunState::ControllerFamily = 2;
    EXPECT_EQ(ShowResetConfig(), 0);
    EXPECT_TRUE(Terminal().isEmpty());
}

class ResetConfigRead : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        Start();
        // Reading needs the Connected state; without it ReadResetConfig ends with -100 before any
        // register is tried.
        MRunState::SetTargetState(MRunState::Connected);
        ResetConfigWord = {};
    }
};

TEST_F(ResetConfigRead, TeskReadsNothing) {
    MRunState::ControllerFamily = 2;
    EXPECT_EQ(ReadResetConfig(), 0);
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_TRUE(Terminal().isEmpty());
}

// The negative result is the position of the register that failed, here -1 for the first one. The
// name lookup comes before any traffic, so no byte is sent.
TEST_F(ResetConfigRead, ARegisterTheDefinitionsLackStopsTheRead) {
    // No SFR table: the first register of the family cannot be read.
    for (int16_t family : {0, 1}) {
        TerminalLog::instance().ClearTerminal();
        MRunState::ControllerFamily = family;
        EXPECT_EQ(ReadResetConfig(), -1) << family;
        EXPECT_EQ(Terminal(), "*ERROR: reading reset configuration\r\n");
    }
    EXPECT_TRUE(link_->sent().isEmpty());
}

// -100 lies outside the register positions -1, -2, -3, so a caller can tell a missing connection
// from a failed register.
TEST_F(ResetConfigRead, NeedsTheLink) {
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(ReadResetConfig(), -100);
    EXPECT_EQ(Terminal(), "*ERROR: Not Connected to Target\r\n");
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
}

// With the registers in the SFR table and on the simulated chip.
class ResetConfigFromChip : public ResetConfigRead {
protected:
    // Fills the slot at SfrCount and then raises the count, so entries lie in call order from
    // index 0 after SetUp has emptied the table.
    static void AddSfr(const char *name, int32_t address) {
        MPreferences::SfrTable[MPreferences::SfrCount].Name = name;
        MPreferences::SfrTable[MPreferences::SfrCount].Address = address;
        ++MPreferences::SfrCount;
    }
    void SetUp() override {
        ResetConfigRead::SetUp();
        MPreferences::SfrCount = 0;
        // READWORD is left out, so a register is fetched as two byte reads unless a test adds that
        // feature.
        testing_support::OneKernel({"READBLOCK"});
    }
    void TearDown() override {
        // The table is global; entries left here would be found by tests that count on an empty
        // one.
        MPreferences::SfrCount = 0;
        ResetConfigRead::TearDown();
    }
};

TEST_F(ResetConfigFromChip, QzRegistersAreReadAndDecoded) {
    const struct { const char *name; int32_t address; quint16 value; } qz[] = {
        {"RSTCFG", 0xF0C0, 0xA600}, {"FCONCS0", 0xF0C2, 0x0020}, {"TSTMOD", 0xF0C4, 0x4000},
        {"RSTCON2", 0xF0C6, 0x0200}, {"SYSSTAT", 0xF0C8, 0x8000}, {"IDMEM", 0xF0CA, 0x3000}};
    auto options = Running();
    for (const auto &r : qz) {
        AddSfr(r.name, r.address);
        // The value goes into the simulated chip's memory at the same address the SFR table names,
        // which is how the read finds it.
        options.words.insert(quint32(r.address), r.value);
    }
    MRunState::ControllerFamily = 1;
    // Both ways of reading a word: the word read and two byte reads.
    for (bool readWord : {false, true}) {
        // The pass without READWORD comes first because the feature, once added, is not removed
        // again inside the loop.
        SCOPED_TRACE(readWord);
        Start(options);
        if (readWord)
            MKernel::AddFeature("READWORD", -1);
        // Without this the second pass could succeed on the values the first one left behind.
        ResetConfigWord = {};
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(ReadResetConfig(), 0);
        EXPECT_EQ(ResetConfigWord.RSTCFG, 0xA600);
        EXPECT_EQ(ResetConfigWord.IDMEM, 0x3000);
        ShowResetConfig();
        // RSTCFG 0xA600 is 0xA000 plus 0x0600, hence factor=2 and CS0-CS4, while the clear 0x1800
        // bits give A16-A19. FCONCS0 0x0020 selects 16 bit demultiplexed, against 0x0030 for
        // multiplexed.
        EXPECT_EQ(Terminal(), "*Reset: SYSSTAT=8000\r\n"
                              "*Chip: FLASH_128 Pins\r\n"
                              "*Reset Configuration: Single Chip Mode\r\n"
                              "*Reset Configuration: 16 Bit demultiplexed Bus\r\n"
                              "*Reset Configuration: CS0-CS4\r\n"
                              "*Reset Configuration: A16-A19\r\n"
                              "*PLL Reset Configuration: factor=2. OSC=12,5-18,7MHZ\r\n"
                              "*Oscillator is locked, PLL is unlocked\r\n");
    }
}

TEST_F(ResetConfigFromChip, AReadThatFailsIsNotDecoded) {
    AddSfr("SYSCON", 0xFF12);
    AddSfr("BUSCON0", 0xFF0C);
    MRunState::ControllerFamily = 0;
    auto options = Running();
    options.words = {{0xFF12, 0x0090}, {0xFF0C, 0x04C0}};
    // SYSCON's two byte reads (6 answer bytes each) come; then the chip falls
    // silent. The image still holds what an earlier read left.
    options.silentAfter = 12;
    Start(options);
    // Both old values are markers: 0x11 in the image would show up in BUSCON0 if the failed read
    // were decoded anyway, and 0x7777 shows that the field was not touched.
    MMemory::PutByte(0xFF0C, 0x11);
    ResetConfigWord.BUSCON0 = 0x7777;
    // SYSCON is first and BUSCON0 second for family 0, so the failure on BUSCON0 gives -2, and the
    // SYSCON value already read is kept.
    EXPECT_EQ(ReadResetConfig(), -2);
    EXPECT_EQ(Terminal(), "*ERROR: reading reset configuration\r\n");
    EXPECT_EQ(ResetConfigWord.SYSCON, 0x0090);
    EXPECT_EQ(ResetConfigWord.BUSCON0, 0x7777);
}

// TSTMOD is third in the reading order, so its absence gives -3. The two registers before it keep
// their values, and RSTCON2, though defined, is not reached.
TEST_F(ResetConfigFromChip, ADefinitionWithoutTstmodStopsThere) {
    AddSfr("RSTCFG", 0xF0C0);
    AddSfr("FCONCS0", 0xF0C2);
    AddSfr("RSTCON2", 0xF0C6);
    MRunState::ControllerFamily = 1;
    auto options = Running();
    options.words = {{0xF0C0, 0x1234}, {0xF0C2, 0x0030}};
    Start(options);
    EXPECT_EQ(ReadResetConfig(), -3);
    EXPECT_EQ(ResetConfigWord.RSTCFG, 0x1234);
    EXPECT_EQ(ResetConfigWord.FCONCS0, 0x0030);
    EXPECT_EQ(ResetConfigWord.RSTCON2, 0);
}
