/*
 * Keeps the chip's reset configuration in one shared set of words, which ReadResetConfig fills
 * from the target and ShowResetConfig prints as text. Showing does not touch the target, so a read
 * has to come first; otherwise the initial zeros or the words of an earlier read are decoded. The
 * controller family selects both the registers read and the decoder used. For a family other than
 * 0 or 1 nothing is read or printed.
 */
#include "link/MResetConfig.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"

#include <span>

namespace MCommands {

ResetConfigWords ResetConfigWord;

namespace {
void Line(const char *text) { Text2Buffer(QString::fromLatin1(text) + MMisc::NewLine()); }

// Picks the line of a masked register value from a table of (value, text).
struct Choice {
    // The value is compared with the masked word as it stands, unshifted, so it must be written in
    // the register's own bit positions.
    int32_t value;
    const char *text;
};
// Prints the first matching line and stops; a word that matches no entry prints nothing. The
// tables below list every combination of their mask bits, so each call yields exactly one line. A
// new table must do the same or leave its gaps silent.
template <size_t N>
void Decode(int32_t word, int32_t mask, const Choice (&choices)[N]) {
    for (const Choice &c : choices)
        if ((word & mask) == c.value) {
            Line(c.text);
            return;
        }
}

void ShowQz(const ResetConfigWords &w) {
    Text2Buffer(QStringLiteral("*Reset: SYSSTAT=") + MMisc::HexPad(w.SYSSTAT, 4) + MMisc::NewLine());
    // The top four bits of IDMEM decide: 0x1040 gives ROM_, and any other type, such as 0x3040,
    // gives FLASH_.
    const bool rom = (w.IDMEM & 0xF000) == 0x1000;
    // Only the top two bits count: 00 means 100 pins, 01 means 128, and both 10 and 11 end up as
    // 144.
    const char *pins = (w.TSTMOD & 0xC000) == 0x0000 ? "100" : (w.TSTMOD & 0xC000) == 0x4000 ? "128" : "144";
    Text2Buffer(QStringLiteral("*Chip: ") + (rom ? QStringLiteral("ROM_") : QStringLiteral("FLASH_")) +
                QString::fromLatin1(pins) + QStringLiteral(" Pins") + MMisc::NewLine());
    Line((w.RSTCON2 & 0x0200) == 0x0200 ? "*Reset Configuration: Single Chip Mode" : "*Reset Configuration: Bus Mode");
    Decode(w.FCONCS0, 0x0030, {{0x0000, "*Reset Configuration: 8 Bit demultiplexed Bus"},
                               {0x0010, "*Reset Configuration: 8 Bit multiplexed Bus"},
                               {0x0020, "*Reset Configuration: 16 Bit demultiplexed Bus"},
                               {0x0030, "*Reset Configuration: 16 Bit multiplexed Bus"}});
    // RSTCFG carries three separate fields, decoded one after another. For 0x2A00 the masks leave
    // 0x0200, 0x0800 and 0x2000, which print CS0-CS1, no segment address lines, and PLL factor 2,5
    // at 12-16MHz.
    Decode(w.RSTCFG, 0x0600, {{0x0000, "*Reset Configuration: CS0-CS2"},
                              {0x0200, "*Reset Configuration: CS0-CS1"},
                              {0x0400, "*Reset Configuration: No CS Lines"},
                              {0x0600, "*Reset Configuration: CS0-CS4"}});
    Decode(w.RSTCFG, 0x1800, {{0x0000, "*Reset Configuration: A16-A19"},
                              {0x0800, "*Reset Configuration: No Segment Address Lines"},
                              {0x1000, "*Reset Configuration: A16-A23"},
                              {0x1800, "*Reset Configuration: A16-A17"}});
    Decode(w.RSTCFG, 0xE000, {{0x0000, "*PLL Reset Configuration: Prescaler Mode. OSC=4-50MHz"},
                              {0x2000, "*PLL Reset Configuration: factor=2,5. OSC=12-16MHz"},
                              {0x4000, "*PLL Reset Configuration: factor=2,5. OSC=8-12MHZ"},
                              {0x6000, "*PLL Reset Configuration: Direct Drive. OSC=4-40MHZ"},
                              {0x8000, "*PLL Reset Configuration: factor=5. OSC=4-6MHZ"},
                              {0xA000, "*PLL Reset Configuration: factor=2. OSC=12,5-18,7MHZ"},
                              {0xC000, "*PLL Reset Configuration: factor=4,5. OSC=5,6-8,3MHZ"},
                              {0xE000, "*PLL Reset Configuration: factor=3. OSC=8,3-12,5MHZ"}});
    Decode(w.SYSSTAT, 0xC000, {{0x0000, "*Oscillator is unlocked, PLL is unlocked"},
                               {0x4000, "*Oscillator is unlocked, PLL is locked"},
                               {0x8000, "*Oscillator is locked, PLL is unlocked"},
                               {0xC000, "*Oscillator is locked, PLL is locked"}});
}

// BUSCON0 and SYSCON are printed raw first, then bit by bit. A BUSCON0 of 0x04C0 reads as external
// bus enabled, 16 bit multiplexed bus and normal ALE signal.
void ShowVela(const ResetConfigWords &w) {
    Text2Buffer(QStringLiteral("*Reset: BUSCON0=") + MMisc::HexPad(w.BUSCON0, 4) + MMisc::NewLine());
    Text2Buffer(QStringLiteral("*Reset: SYSCON=") + MMisc::HexPad(w.SYSCON, 4) + MMisc::NewLine());
    Line((w.BUSCON0 & 0x0400) == 0x0400 ? "*Reset Configuration: External Bus enabled"
                                        : "*Reset Configuration: External Bus disabled");
    Decode(w.BUSCON0, 0x00C0, {{0x0000, "*Reset Configuration: 8 Bit demultiplexed Bus"},
                               {0x0040, "*Reset Configuration: 8 Bit multiplexed Bus"},
                               {0x0080, "*Reset Configuration: 16 Bit demultiplexed Bus"},
                               {0x00C0, "*Reset Configuration: 16 Bit multiplexed Bus"}});
    Line((w.SYSCON & 0x0080) == 0x0080 ? "*Reset Configuration: WR# acts as WRL#, BHE# acts as WRH# (P0H.0=1)"
                                       : "*Reset Configuration: WR# and BHE# retain their normal function (P0H.0=0)");
    Line((w.SYSCON & 0x0010) == 0x0010 ? "*Reset Configuration: On chip watchdog timer is enabled (RD#=1)"
                                       : "*Reset Configuration: On chip watchdog timer is disabled (RD#=0)");
    Line((w.BUSCON0 & 0x0200) == 0x0200 ? "*Reset Configuration: Lengthened ALE signal "
                                        : "*Reset Configuration: Normal ALE signal");
}
} // namespace

int16_t ReadResetConfig() {
    if (const int16_t refused = GuardTargetOperation())
        return refused;
    struct Register {
        const char *name;
        // A reference into ResetConfigWord, so storing through a table entry updates the shared
        // words directly. The tables can still be const, because that fixes the reference and not
        // the word behind it.
        int32_t &word;
    };
    ResetConfigWords &w = ResetConfigWord;
    const Register vela[] = {{"SYSCON", w.SYSCON}, {"BUSCON0", w.BUSCON0}};
    // The position in these tables determines the error code returned below, so reordering the
    // entries changes what a code means.
    const Register qz[] = {{"RSTCFG", w.RSTCFG},   {"FCONCS0", w.FCONCS0}, {"TSTMOD", w.TSTMOD},
                           {"RSTCON2", w.RSTCON2}, {"SYSSTAT", w.SYSSTAT}, {"IDMEM", w.IDMEM}};
    // Stays empty for other families; the loop then does not run and the result is 0.
    std::span<const Register> registers;
    if (MRunState::ControllerFamily == 0)
        registers = vela;
    else if (MRunState::ControllerFamily == 1)
        registers = qz;
    for (size_t i = 0; i < registers.size(); ++i) {
        const QString name = QString::fromLatin1(registers[i].name);
        // A failed read (no such SFR, link lost, bad checksum) stops here:
        // stale image bytes are never decoded as the chip's configuration.
        if (FComPort::instance().cmd_readsfr(name) != 0) {
            Line("*ERROR: reading reset configuration");
            // The code names the failing entry: on family 1 TSTMOD has index 2 and gives -3. Words
            // read before it already hold new values, while it and the later ones keep their old
            // ones.
            return int16_t(-1 - int(i));
        }
        // The read has succeeded, so the name is known and the lookup gives a usable address. The
        // bytes are then taken from the image, low byte first.
        const int32_t address = MPreferences::GetSfrAddress(name);
        registers[i].word = MMemory::GetByte(address + 1) * 256 + MMemory::GetByte(address);
    }
    return 0;
}

// Returns 0 in every case, so the result does not tell whether anything was printed.
int16_t ShowResetConfig() {
    platform::BusyCursor busy;
    switch (MRunState::ControllerFamily) {
    case 0: ShowVela(ResetConfigWord); break;
    case 1: ShowQz(ResetConfigWord); break;
    default: break;
    }
    return 0;
}

} // namespace MCommands
