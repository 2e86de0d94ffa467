/*
 * Carries out the commands that change what the windows show: SFR sets, memory dumps, checksums
 * and the terminal. The handlers turn parameters into a set number, dump mode or byte width and
 * leave the display to the main view, MSfr and the listing functions. Optional parameters fall
 * back to a default, such as the current SFR set, and unusable ones are rejected before anything
 * is displayed or changed.
 */
#include "shell/ViewCommands.h"

#include "core/MPreferences.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "ui/MChecksums.h"
#include "ui/MListings.h"

namespace MCommands::Shell {

namespace {

// The checksum width in bytes for a width of 8 or 16 bits; 0 rejects the line.
int16_t ChecksumWidth(CommandCall &c) {
    switch (c.arg(0).DecimalValue) {
    case 8: return 1;
    case 16: return 2;
    }
    Reject(c);
    return 0;
}

// The SFR and the set of an _addsfr or _removesfr line (the current set when
// none is named); false rejects the line.
bool SfrAndSet(CommandCall &c, int16_t &sfr, int &set) {
    sfr = MPreferences::GetSfrIndex(c.text(0));
    set = c.count() > 1 ? c.arg(1).DecimalValue : MSfr::CurrentSfrSet;
    // A set that is named must be a plain decimal number, and in either case it must lie between 0
    // and SfrSetCount - 1. Until this check has passed, sfr and set must not be used.
    if (sfr < 0 || (c.count() > 1 && !c.arg(1).IsDecimal) || set < 0 || set >= MSfr::SfrSetCount) {
        Reject(c);
        return false;
    }
    return true;
}

} // namespace

void AddSfr(CommandCall &c) {
    int16_t sfr = 0;
    int set = 0;
    if (SfrAndSet(c, sfr, set))
        MSfr::AddSfrToSet(set, sfr);
}

void RemoveSfr(CommandCall &c) {
    int16_t sfr = 0;
    int set = 0;
    if (SfrAndSet(c, sfr, set))
        MSfr::RemoveSfrFromSet(set, sfr);
}

void RefreshSfr(CommandCall &c) {
    // Without a parameter the window is refreshed once; with one, just the RefreshSfr preference
    // changes.
    if (c.count() == 0) {
        mainView().RefreshSfrWindow();
        return;
    }
    const QString s = c.text(0).toUpper();
    if (s == QLatin1String("1") || s == QLatin1String("ON"))
        MPreferences::RefreshSfr = 1;
    else if (s == QLatin1String("0") || s == QLatin1String("OFF"))
        MPreferences::RefreshSfr = 0;
    else
        Reject(c);
}

void ClearTerminalWindow(CommandCall &) { TerminalLog::instance().ClearTerminal(); }

void ViewByte(CommandCall &) { MCommands::DumpSelection(MCommands::DumpMode::Byte); }
void ViewWord(CommandCall &) { MCommands::DumpSelection(MCommands::DumpMode::Word); }
void ViewLong(CommandCall &) { MCommands::DumpSelection(MCommands::DumpMode::Long); }
void ViewAssembler(CommandCall &) { MCommands::DumpSelection(MCommands::DumpMode::Instruction); }

void ViewAscii(CommandCall &c) {
    // Any decimal value other than 0 selects the swapped text; a missing parameter means plain
    // text.
    const bool swap = c.count() > 0 && c.arg(0).DecimalValue != 0;
    MCommands::DumpSelection(swap ? MCommands::DumpMode::SwappedText : MCommands::DumpMode::Text);
}

void ViewSfrs(CommandCall &c) {
    const int set = c.count() > 0 ? c.arg(0).DecimalValue : MSfr::CurrentSfrSet;
    // The same range rule as in SfrAndSet, repeated because this line names no SFR.
    if ((c.count() > 0 && !c.arg(0).IsDecimal) || set < 0 || set >= MSfr::SfrSetCount) {
        Reject(c);
        return;
    }
    MCommands::ShowSfrSet(int16_t(set));
}

void XorChecksum(CommandCall &c) {
    // A width of 0 means that ChecksumWidth has already rejected the line.
    if (const int16_t width = ChecksumWidth(c))
        MCommands::ChecksumXor(width);
}

void AddcChecksum(CommandCall &c) {
    const int16_t width = ChecksumWidth(c);
    if (width == 0)
        return;
    // The carry setting is optional and counts as off when it is left out.
    const int16_t lastCarry = c.count() > 1 ? c.arg(1).OnOffValue : 0;
    MCommands::ChecksumAddc(width, lastCarry);
}

} // namespace MCommands::Shell
