// The baud-rate change: the divider each family computes, the refusals that
// keep the old rate on both sides, and the target and PC moving together.
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "link/MBaudrate.h"
#include "core/MKernel.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "core/TerminalLog.h"

#include <cmath>

using namespace testing_support;
using namespace MCommands;

namespace {

// Checks the divider arithmetic alone first, then the whole rate change against a simulated board.
// The later tests start a board at 9600 Bd, call SetBaudrate or the settings dialog, and compare
// the result, the terminal text, the stored rate and the port settings. A word written afterwards
// shows whether both sides still understand each other. The port reached through port() is a
// single shared instance, and preferences and run state are global too, so the rate and the
// connection state are set again for each board.
FComPort &port() { return FComPort::instance(); }

// For VELA the rate is clock / (32 * (divider + 1)), with 48 in place of 32 when S0BRS is set. At
// 20 MHz and 9600 Bd the quotient 65.1 rounds to 65, so the divider is 64 and the real rate 9615,
// which is 0.16 % too high.
TEST(BaudDividers, EachFamilyComputesItsDividerAndTheRateItGives) {
    struct Case {
        const char *name;
        int family;
        double clock;
        int32_t baud;
        int32_t reg1, reg2;   // VELA: S0BRS; QZ: ASC0FDV; TESK: FDRL and the generator's low word
        // When false, the divider still holds the number that did not fit, such as -1 or 20832,
        // which the error message can then name.
        bool fits;
        int32_t divider, fraction, real;
        double deviation;
    };
    // QZ multiplies by fraction / 512 and divides by 16 * (divider + 1): 20 MHz * 510 / 512 / (16
    // * 130) is 9578. TESK scales the clock by 1 / (1024 - step): a step of 0x3C0, or 960, leaves
    // 1.25 MHz, and divider 0x15 divides that by 22 to 56818.
    const Case cases[] = {
        {"VELA 9600 at 20 MHz", 0, 20e6, 9600, 0, 0, true, 64, 0, 9615, 0.16},
        {"VELA 57600 at 20 MHz", 0, 20e6, 57600, 0, 0, true, 10, 0, 56818, -1.36},
        {"VELA 9600 with S0BRS", 0, 20e6, 9600, 1, 0, true, 42, 0, 9690, 0.94},
        {"VELA 4.2 % below", 0, 17657856, 115200, 0, 0, true, 4, 0, 110362, -4.2},
        {"VELA rate too high for the clock", 0, 1e6, 115200, 0, 0, false, -1, 0, 0, 0},
        {"VELA divider beyond 13 bits", 0, 200e6, 300, 0, 0, false, 20832, 0, 0, 0},
        {"QZ search starts at 1FE", 1, 20e6, 9600, 0, 0, true, 129, 0x1FE, 9578, -0.23},
        {"QZ searches down to 2 % above", 1, 10e6, 115200, 0x1FF, 0, true, 4, 0x1E1, 117432, 1.94},
        {"QZ low fraction stops far below", 1, 20e6, 9600, 0x080, 0, true, 129, 0x081, 2423, -74.76},
        {"TESK 9600 at 80 MHz", 2, 80e6, 9600, 0x4000, 0, true, 0x7, 0, 9766, 1.73},
        {"TESK with a step value", 2, 80e6, 57600, 0x43C0, 0, true, 0x15, 0, 56818, -1.36},
        {"TESK with pre-divider and denominator", 2, 80e6, 19200, 0x4200, 0x0500, true, 0x1, 0, 19531, 1.72},
        {"TESK far below", 2, 80e6, 115200, 0x4000, 0, true, 0x0, 0, 78125, -32.18},
        {"TESK PDIV beyond 10 bits", 2, 80e6, 300, 0x4000 | 1000, 0, false, 11110, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BaudDivider d = c.family == 0   ? VelaDivider(c.clock, c.baud, c.reg1)
                              : c.family == 1 ? QzDivider(c.clock, c.baud, c.reg1)
                                              : TeskDivider(c.clock, c.baud, c.reg1, c.reg2);
        EXPECT_EQ(d.fits, c.fits);
        EXPECT_EQ(d.divider, c.divider);
        // Fraction, rate and deviation have no meaning for a divider that does not fit.
        if (!c.fits)
            continue;
        EXPECT_EQ(d.fraction, c.fraction);
        EXPECT_EQ(d.realRate, c.real);
        // The table gives percentages to two decimals, so half of the last digit is allowed.
        EXPECT_NEAR(d.deviation, c.deviation, 0.005);
    }
}

// Gives the tests a kernel with word and block commands, the register names of two families, and
// helpers that start a board and read back its effects.
class Baudrate : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        // S0BG and ASC0BG share the address 0xFEB4: it is the same divider under the name each
        // family uses.
        AddSfr("S0BG", 0xFEB4);
        AddSfr("S0CON", 0xFFB0);
        AddSfr("ASC0BG", 0xFEB4);
        AddSfr("ASC0FDV", 0xFEB6);
        OneKernel({"READWORD", "WRITEWORD", "READBLOCK", "WRITEBLOCK"});
        MPreferences::Baudrate = 9600;
    }
    // The board of the family, at 9600 Bd on both sides, connected.
    void Board(int family, double clock, QMap<quint32, quint16> words = {}) {
        // The options must be complete before Start, while family, clock and connection state are
        // set on the PC side afterwards. The words given here are what SetBaudrate will find in
        // the registers.
        sim::SimOptions o = Running();
        o.family = family;
        o.clockHz = clock;
        // Registers the case does not set read as reset values, not as the
        // fill of untouched memory.
        for (quint32 reg : {0xFFB0u, 0xFEB6u, 0x204004u, 0x20401Cu, 0x20401Eu})
            if (!words.contains(reg))
                words.insert(reg, 0);
        o.words = words;
        // An earlier case in the same test may have left a different rate, and the port has to
        // begin at the board's 9600 Bd.
        MPreferences::Baudrate = 9600;
        Start(o);
        MRunState::ControllerFamily = int16_t(family);
        // This is the clock the divider is computed from. It is separate from the simulated
        // board's own clock, so a test can make the two disagree.
        MPreferences::Clk = int32_t(clock);
        MRunState::SetTargetState(MRunState::Connected);
        TerminalLog::instance().ClearTerminal();
        view.calls.clear();
    }
    // The terminal without the line that every port open writes.
    QString Messages() const {
        QStringList lines = Terminal().split(QStringLiteral("\r\n"));
        lines.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("*Serial port ")); });
        return lines.join(QStringLiteral("\r\n"));
    }
    // Blanks are removed so that the comparison does not depend on how the settings text is
    // padded.
    QString PortSettings() const { return port().XSerialInterface.Settings().remove(QLatin1Char(' ')); }
    // Searches the recorded frames for any word write, not for one register. It must therefore be
    // asked before a test sends its own Cmd_WriteWord.
    bool DividerWritten() const {
        for (const sim::Frame &f : link_->target().frames())
            if (f.command == MPreferences::MessageBytes.C_WRITE_WORD)
                return true;
        return false;
    }
};

// At 57600 Bd the dividers are 10 for VELA and 21 for QZ. TESK stores 0x15 in the low ten bits
// only: the register holds 0xFC00 before and 0xFC15 after, so the upper bits survive.
TEST_F(Baudrate, TargetAndPortMoveTogetherAndTheLinkStays) {
    struct Case {
        const char *name;
        int family;
        double clock;
        QMap<quint32, quint16> words;
        QString lines;
        quint32 dividerAt;
        quint16 divider;
    };
    const Case cases[] = {
        {"VELA", 0, 20e6, {}, "", 0xFEB4, 10},
        {"QZ", 1, 20e6, {{0xFEB6, 0x01FF}}, "", 0xFEB4, 21},
        {"TESK", 2, 80e6, {{0x204004, 0x43C0}, {0x20401E, 0xFC00}},
         "*_setbaudrate: PDIV old value = 0000\r\n*_setbaudrate: PDIV new value = 0015\r\n"
         "*_setbaudrate: new real baudrate = 56818\r\n",
         0x20401E, 0xFC15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board(c.family, c.clock, c.words);
        int32_t rate = 57600;
        EXPECT_EQ(SetBaudrate(rate), 0);
        EXPECT_EQ(Messages(), c.lines);
        EXPECT_EQ(link_->target().word(c.dividerAt), c.divider);
        // QZ has a second register to set. The search for the fraction starts at 0x1FE, which is
        // already close enough, so 0x1FF is replaced by it.
        if (c.family == 1) {
            EXPECT_EQ(link_->target().word(0xFEB6), 0x01FE);
        }
        EXPECT_EQ(MPreferences::Baudrate, 57600);
        EXPECT_EQ(PortSettings(), "57600,n,8,1");
        // The real rates miss 57600 by about 1.4 to 1.7 %, because a whole-number divider cannot
        // hit it exactly.
        EXPECT_LT(std::abs(link_->target().targetBaudRate() / 57600.0 - 1), 0.03);
        EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
        EXPECT_TRUE(view.calls.contains("RefreshStatus"));
        // The monitor answers at the new rate.
        EXPECT_EQ(port().Cmd_WriteWord(0x8000, 0x1234), 0);
        // Reading the memory back shows that the value arrived intact, not only that the write was
        // acknowledged.
        EXPECT_EQ(link_->target().word(0x8000), 0x1234);
    }
}

// The result names the reason: -1 and -2 for TESK register settings that rule out a change, -3 for
// a rate too far off, -4 for a divider outside its field. The checks come before the divider is
// written, so the target never leaves 9600 Bd.
TEST_F(Baudrate, ARefusedRateKeepsThePreviousRateOnBothSides) {
    struct Case {
        const char *name;
        int family;
        double clock;
        QMap<quint32, quint16> words;
        int32_t rate;
        int16_t result;
        QString lines;
    };
    const Case cases[] = {
        {"VELA 4.2 % below", 0, 17657856, {}, 115200, -3,
         "*ERROR: Baudrate setting due to CPU frequency setting not possible - keeping previous baudrate (-4.2%)\r\n"},
        {"VELA rate beyond the clock", 0, 1e6, {}, 115200, -4,
         "*ERROR: Baudrate setting due to CPU frequency setting not possible - keeping previous baudrate (S0BG would be -1, "
         "outside 0-8191)\r\n"},
        {"QZ fraction leaves the rate far below", 1, 20e6, {{0xFEB6, 0x0080}}, 9600, -3,
         "*ERROR: Baudrate setting due to CPU frequency setting not possible - keeping previous baudrate (-74.8%)\r\n"},
        {"TESK divider mode", 2, 80e6, {{0x204004, 0x8000}, {0x20401E, 0x0007}}, 57600, -1,
         "*_setbaudrate: PDIV old value = 0007\r\n"
         "*ERROR: Baudrate change for TESK: FDRL.DM<>1 - Baudrate not changed\r\n"},
        {"TESK timing options", 2, 80e6, {{0x204004, 0x4000}, {0x20401C, 0x0008}}, 57600, -2,
         "*_setbaudrate: PDIV old value = 0000\r\n"
         "*ERROR: Baudrate change for TESK: CTQSEL, PPPEN, TMEN, CLKSEL<>0 - Baudrate not changed\r\n"},
        {"TESK far below", 2, 80e6, {{0x204004, 0x4000}}, 115200, -3,
         "*_setbaudrate: PDIV old value = 0000\r\n*_setbaudrate: PDIV new value = 0000\r\n"
         "*_setbaudrate: new real baudrate = 78125\r\n"
         "*ERROR: Baudrate change for TESK: accuracy >2% - Baudrate not changed\r\n"},
        {"TESK PDIV beyond its field", 2, 80e6, {{0x204004, 0x4000 | 1000}}, 300, -4,
         "*_setbaudrate: PDIV old value = 0000\r\n"
         "*ERROR: Baudrate change for TESK: PDIV would be 11110, outside 0-1023 - Baudrate not changed\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board(c.family, c.clock, c.words);
        int32_t rate = c.rate;
        EXPECT_EQ(SetBaudrate(rate), c.result);
        EXPECT_EQ(Messages(), c.lines);
        // Has to stand before the word write at the end of the loop, which sends the same command.
        EXPECT_FALSE(DividerWritten());
        EXPECT_EQ(MPreferences::Baudrate, 9600);
        EXPECT_EQ(PortSettings(), "9600,n,8,1");
        EXPECT_EQ(port().Cmd_WriteWord(0x8000, 0x4321), 0);   // the link still works
    }
}

// Both failures return -5. The first stops at reading S0CON, the second gets past it and fails at
// writing S0BG, and in neither may the port move to the new rate.
TEST_F(Baudrate, AFailedRegisterReadOrWriteKeepsThePreviousRate) {
    struct Case {
        const char *name;
        bool silent;      // the board answers nothing at all
        int wrongAck;     // else this acknowledge goes out wrong
        QString line;
    };
    const Case cases[] = {
        {"S0CON unreadable", true, 0, "*ERROR: Baudrate change: S0CON could not be read - keeping previous baudrate\r\n"},
        {"S0BG write not acknowledged", false, 4,
         "*ERROR: Baudrate change: S0BG could not be written - keeping previous baudrate\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The board is started here directly, since the wrong acknowledge has to be among the
        // options at the start.
        sim::SimOptions o = Running();
        o.wrongAck = c.wrongAck;   // read word: acknowledges 1 and 2; the write: 3 and 4
        Start(o);
        // Silence begins only after Start, so the board comes up normally and the register read is
        // the first thing to fail.
        link_->target().setSilent(c.silent);
        MRunState::ControllerFamily = 0;
        MRunState::SetTargetState(MRunState::Connected);
        TerminalLog::instance().ClearTerminal();
        int32_t rate = 57600;
        EXPECT_EQ(SetBaudrate(rate), -5);
        // The unfiltered terminal is compared on purpose: opening the port writes a line, so an
        // exact match also shows that it was not reopened.
        EXPECT_EQ(Terminal(), c.line);
        EXPECT_EQ(MPreferences::Baudrate, 9600);
        EXPECT_EQ(PortSettings(), "9600,n,8,1");
    }
}

// With no monitor to talk to, the rate is only stored and applied to the port. No divider is
// computed from registers, as not even a read is sent.
TEST_F(Baudrate, WhileNotConnectedOnlyThePortChanges) {
    Board(0, 20e6);
    MRunState::SetTargetState(MRunState::NotConnected);
    int32_t rate = 38400;
    EXPECT_EQ(SetBaudrate(rate), 0);
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_EQ(PortSettings(), "38400,n,8,1");
    EXPECT_EQ(MPreferences::Baudrate, 38400);
}

TEST_F(Baudrate, ADividerForAnotherClockLosesTheLink) {
    // The board runs at 40 MHz while the settings say 20 MHz: the divider
    // gives twice the rate asked, and the simulated line stops carrying.
    Board(0, 40e6);
    // Set after Board, which would otherwise overwrite it with the board's real 40 MHz.
    MPreferences::Clk = 20000000;
    int32_t rate = 19200;
    // The change is reported as done because the write was acknowledged at the old rate. Only the
    // next command reveals the mismatch.
    EXPECT_EQ(SetBaudrate(rate), 0);
    // With 20 MHz assumed, 20000000 / (32 * 19200) rounds to 33, giving divider 32. The real clock
    // makes that 40000000 / (32 * 33) = 37879.
    EXPECT_EQ(link_->target().targetBaudRate(), 37879);   // S0BG 32 at 40 MHz
    EXPECT_NE(port().Cmd_WriteWord(0x8000, 0x1234), 0);
}

} // namespace

namespace {

// The communication settings' OK while connected: the chosen rate reaches
// the target first, then the port; a rate the target refuses is its own
// line and no port message.
TEST_F(Baudrate, TheSettingsOkWhileConnectedGoesThroughTheTarget) {
    struct Case {
        const char *name;
        double clock;
        int32_t chosen;
        QString settings;
        bool lineExpected;
    };
    // The second clock yields 110362 Bd for 115200, 4.2 % too low, so the target side refuses and
    // the port must stay at 9600.
    const Case cases[] = {
        {"taken", 20e6, 57600, "57600,n,8,1", false},
        {"refused", 17657856, 115200, "9600,n,8,1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board(0, c.clock);
        dialogs.shown.clear();
        FComPort &p = port();
        p.initialize();
        // The list is set by position, so the rate is looked up in BaudRates; a rate absent from
        // that table would give an index past its end.
        p.DBaudrate.ListIndex = int(std::find(FComPort::BaudRates.begin(), FComPort::BaudRates.end(), c.chosen) -
                                    FComPort::BaudRates.begin());
        // Setting the index in code moves no focus, so the handler is called by hand as if the
        // user had left the list.
        p.DBaudrate_LostFocus();
        // The remaining fields get plain numbers, which leaves the rate as the only thing that
        // differs between the two cases.
        p.TTimeout.Text = QStringLiteral("80");
        p.TConnectTimeout.Text = QStringLiteral("40");
        p.TConnectRetry.Text = QStringLiteral("10");
        p.BOk_Click();
        EXPECT_EQ(PortSettings(), c.settings);
        EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
        // A refusal is reported in the terminal alone; no message box may open in either case.
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_EQ(Messages().startsWith("*ERROR: Baudrate setting"), c.lineExpected) << Terminal().toStdString();
        // Holds at the new rate and at the kept one, so the dialog leaves a usable link both ways.
        EXPECT_EQ(p.Cmd_WriteWord(0x8000, 0x1234), 0);
    }
}

} // namespace
