/*
 * Changes the baud rate of a connected target and then of the PC port. SetBaudrate stores the
 * requested rate and picks a Program function by controller family. That function reads the
 * registers the formula needs, has the matching Divider function compute a divider and the rate it
 * really gives, and writes the divider if it fits and stays within the family's limit. A refusal
 * ends before the PC port is touched and puts the earlier rate back. Otherwise the port is closed
 * and reopened with a settings text built from the stored rate, so that rate has to be set first.
 */
#include "link/MBaudrate.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"

#include <cmath>
#include <cstdlib>

namespace MCommands {

namespace {

constexpr int32_t BgMax = 0x1FFF;     // S0BG and ASC0BG: 13 bits
// PDIV has 10 bits, the same ones ProgramTesk clears before it adds the new divider.
constexpr int32_t PdivMax = 0x3FF;

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

// Nearest integer, halves to the even neighbour.
double Rounded(double x) { return std::nearbyint(x); }

FComPort &Port() { return FComPort::instance(); }

// Low byte first: 0x34 followed by 0x12 gives 0x1234.
int32_t ImageWord(int32_t address) { return MMemory::GetByte(address) | (MMemory::GetByte(address + 1) << 8); }

// The SFR's word from the target, or -1 after an error line.
int32_t ReadSfr(const char *name) {
    const QString sfr = QString::fromLatin1(name);
    if (Port().cmd_readsfr(sfr) != 0) {
        Line(QStringLiteral("*ERROR: Baudrate change: ") + sfr +
             QStringLiteral(" could not be read - keeping previous baudrate"));
        return -1;
    }
    // The read leaves its result in the memory image, so the word is picked up there at the SFR's
    // address.
    return ImageWord(MPreferences::GetSfrAddress(sfr));
}

// A negative result is passed on after the error line, so callers only test for a value below 0.
int32_t ReadWordAt(int32_t address) {
    const int32_t value = Port().Cmd_ReadWord_Value(address);
    if (value < 0)
        Line(QStringLiteral("*ERROR: Baudrate change: the word at ") + MMisc::HexPad(address, 6) +
             QStringLiteral(" could not be read - keeping previous baudrate"));
    return value;
}

bool WriteWordAt(int32_t address, int32_t value, const QString &name) {
    if (Port().Cmd_WriteWord(address, value) == 0)
        return true;
    Line(QStringLiteral("*ERROR: Baudrate change: ") + name + QStringLiteral(" could not be written - keeping previous baudrate"));
    return false;
}

bool WriteSfr(const char *name, int32_t value) {
    const QString sfr = QString::fromLatin1(name);
    return WriteWordAt(MPreferences::GetSfrAddress(sfr), value, sfr);
}

// Serves ProgramQz as well. It only writes the line; the caller still returns its own code.
void RefuseVela(const QString &reason) {
    Line(QStringLiteral("*ERROR: Baudrate setting due to CPU frequency setting not possible - keeping previous baudrate (") +
         reason + QLatin1Char(')'));
}

QString Percent(double deviation) { return QString::number(deviation, 'f', 1) + QLatin1Char('%'); }

// S0CON is read first because its bit 13 changes the divider formula. S0BG is written only after
// both checks, so a refused rate leaves the register as it was.
int16_t ProgramVela(int32_t baud) {
    const int32_t s0con = ReadSfr("S0CON");
    if (s0con < 0)
        return -5;
    const BaudDivider d = VelaDivider(MPreferences::Clk, baud, (s0con >> 13) & 1);
    // This test has to come before the deviation test: a divider that does not fit returns with
    // deviation still 0, which would pass as a perfect match.
    if (!d.fits) {
        RefuseVela(QStringLiteral("S0BG would be %1, outside 0-%2").arg(d.divider).arg(BgMax));
        return -4;
    }
    if (std::abs(d.deviation) > VelaLimit) {
        RefuseVela(Percent(d.deviation));
        return -3;
    }
    return WriteSfr("S0BG", d.divider) ? 0 : -5;
}

int16_t ProgramQz(int32_t baud) {
    const int32_t fdv = ReadSfr("ASC0FDV");
    if (fdv < 0)
        return -5;
    const BaudDivider d = QzDivider(MPreferences::Clk, baud, fdv);
    if (!d.fits) {
        RefuseVela(QStringLiteral("ASC0BG would be %1, outside 0-%2").arg(d.divider).arg(BgMax));
        return -4;
    }
    if (std::abs(d.deviation) > QzLimit) {
        RefuseVela(Percent(d.deviation));
        return -3;
    }
    if (!WriteSfr("ASC0FDV", d.fraction))
        return -5;
    return WriteSfr("ASC0BG", d.divider) ? 0 : -5;
}

int16_t ProgramTesk(int32_t baud) {
    const int32_t fdrl = ReadWordAt(TeskFdrl);
    // After a failed read the remaining ones are skipped and -1 is handed down the chain, so one
    // error line appears and the single test of high covers all three reads.
    const int32_t low = fdrl < 0 ? -1 : ReadWordAt(TeskBrgLow);
    const int32_t high = low < 0 ? -1 : ReadWordAt(TeskBrgHigh);
    if (high < 0)
        return -5;
    Line(QStringLiteral("*_setbaudrate: PDIV old value = ") + MMisc::HexPad(high & 0x3FF, 4));
    if (((fdrl >> 14) & 3) != 1) {
        Line(QStringLiteral("*ERROR: Baudrate change for TESK: FDRL.DM<>1 - Baudrate not changed"));
        return -1;
    }
    if ((low & 0xDB) != 0) {
        Line(QStringLiteral("*ERROR: Baudrate change for TESK: CTQSEL, PPPEN, TMEN, CLKSEL<>0 - Baudrate not changed"));
        return -2;
    }
    const BaudDivider d = TeskDivider(MPreferences::Clk, baud, fdrl, low);
    if (!d.fits) {
        Line(QStringLiteral("*ERROR: Baudrate change for TESK: PDIV would be %1, outside 0-%2 - Baudrate not changed")
                 .arg(d.divider)
                 .arg(PdivMax));
        return -4;
    }
    Line(QStringLiteral("*_setbaudrate: PDIV new value = ") + MMisc::HexPad(d.divider, 4));
    Line(QStringLiteral("*_setbaudrate: new real baudrate = ") + QString::number(d.realRate));
    if (std::abs(d.deviation) > TeskLimit) {
        Line(QStringLiteral("*ERROR: Baudrate change for TESK: accuracy >2% - Baudrate not changed"));
        return -3;
    }
    // The upper bits of the word are kept. With high = 0x8005 and a divider of 129 (0x81) the word
    // written is 0x8081. The fits check keeps the sum from carrying into bit 10.
    return WriteWordAt(TeskBrgHigh, (high & ~0x3FF) + d.divider, QStringLiteral("PDIV")) ? 0 : -5;
}

// The rate the PC port runs at now: the number before the first ",".
int32_t PortRate() {
    bool ok = false;
    const int32_t rate = Port().XSerialInterface.Settings().section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    return ok ? rate : MPreferences::Baudrate;
}

} // namespace

// Example: clock 20000000, 9600 baud and s0brs 0 give steps = 32 and 65.1 - 1, rounded to divider
// 64. The real rate is 20000000 / (65 * 32) = 9615, a deviation of about 0.16 per cent. At 115200
// the divider is 4, the real rate 125000 and the deviation 8.5 per cent, which ProgramVela
// refuses.
BaudDivider VelaDivider(double clock, int32_t baud, int s0brs) {
    BaudDivider d;
    const double steps = (s0brs + 2) * 16.0;
    d.divider = int32_t(Rounded(clock / (steps * baud) - 1));
    d.fits = d.divider >= 0 && d.divider <= BgMax;
    if (!d.fits)
        return d;
    d.realRate = int32_t(Rounded(clock / ((d.divider + 1) * steps)));
    d.deviation = (double(d.realRate) - baud) / baud * 100.0;
    return d;
}

BaudDivider QzDivider(double clock, int32_t baud, int32_t asc0fdv) {
    BaudDivider d;
    d.divider = int32_t(Rounded(clock / (16.0 * baud) - 1));
    d.fits = d.divider >= 0 && d.divider <= BgMax;
    if (!d.fits)
        return d;
    // The fraction has 9 bits, and a held value of 0 starts the search from 0x1FF.
    int32_t fdv = asc0fdv & 0x1FF;
    if (fdv == 0)
        fdv = 0x1FF;
    // The step comes before the test, so at least one is taken. With clock 20000000, 9600 baud and
    // a held 0, the divider is 129 and the first step gives 510: 510 / 512 of 9615 is 9578, or
    // -0.2 per cent, and the search stops there.
    do {
        fdv += fdv < 0x100 ? 1 : -1;
        d.realRate = int32_t(Rounded((fdv / 512.0) * clock / (16.0 * (d.divider + 1))));
        d.deviation = (double(d.realRate) / baud - 1) * 100.0;
    } while (!(d.deviation < QzLimit || fdv < 2 || fdv > 0x1FE));
    d.fraction = fdv;
    return d;
}

BaudDivider TeskDivider(double clock, int32_t baud, int32_t fdrl, int32_t brgLow) {
    BaudDivider d;
    const int32_t step = fdrl & 0x3FF;
    // The two prescaler fields count from 0, hence the + 1 on both in the formulas. As step is at
    // most 1023, 1024 - step is never 0. Example: clock 20000000, 9600 baud, step 1023, pre 0 and
    // den 15 give 130.2 - 1, so divider 129 and a real rate of 9615.
    const int32_t pre = (brgLow >> 8) & 3, den = (brgLow >> 10) & 0x1F;
    d.divider = int32_t(Rounded(clock / baud / (1024 - step) / (pre + 1) / (den + 1) - 1));
    d.fits = d.divider >= 0 && d.divider <= PdivMax;
    if (!d.fits)
        return d;
    d.realRate = int32_t(Rounded(clock / (1024 - step) / (d.divider + 1) / (pre + 1) / (den + 1)));
    d.deviation = (double(d.realRate) / baud - 1) * 100.0;
    return d;
}

int16_t SetBaudrate(int32_t &baud) {
    // Taken from the port's settings and before the next line, because BAUDRATE may already hold
    // the new rate: the settings dialog stores it as soon as its list loses focus.
    const int32_t previous = PortRate();
    MPreferences::Baudrate = baud;
    if (MRunState::TargetState() == MRunState::Connected) {
        int16_t refused = 0;
        if (RefuseWhileBusy())
            refused = -7;
        else if (MRunState::ControllerFamily == 1)
            refused = ProgramQz(baud);
        else if (MRunState::ControllerFamily == 2)
            refused = ProgramTesk(baud);
        else
            refused = ProgramVela(baud);
        // The PC port has not been touched yet, so restoring BAUDRATE is enough to keep it
        // matching the port.
        if (refused != 0) {
            MPreferences::Baudrate = previous;
            return refused;
        }
    }
    // No wait: the target answers at the new rate from its next byte on.
    FComPort &port = Port();
    if (port.XSerialInterface.PortOpen())
        port.XSerialInterface.setPortOpen(false);
    // CSettings reads BAUDRATE, which holds the new rate by now. If this step fails, BAUDRATE
    // keeps that new rate, since a connected target has already been switched to it.
    const bool reopened = port.XSerialInterface.setSettings(port.CSettings()) && port.OpenPort();
    mainView().RefreshStatus();
    return reopened ? 0 : PortNotReopened;
}

} // namespace MCommands
