/*
 * Moves single special function registers between the memory image and the chip, and refreshes the
 * displayed set. Reading and writing both take an index into the SFR table and save the register's
 * image bytes and flags first, so that a failed transfer can be undone. Without a connection a
 * read does nothing, while a write changes the image alone. A successful write to the target can
 * trigger a refresh, which reads the whole current set again.
 */
#include "link/MSfrAccess.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"

namespace MCommands {

namespace {

// The two bytes of an SFR with their flags, to put back after a failure.
struct SavedWord {
    // The copy is taken on construction, so the object must exist before the image is touched.
    explicit SavedWord(int32_t address) : address_(address) {
        for (int i = 0; i < 2; ++i) {
            value_[i] = MMemory::GetByte(address + i);
            flags_[i] = MMemory::GetFlags(address + i);
        }
    }
    // The flags go back after the bytes, so any effect of PutByte on them is overwritten.
    void Restore() const {
        for (int i = 0; i < 2; ++i) {
            MMemory::PutByte(address_ + i, value_[i]);
            MMemory::SetDefined(address_ + i, flags_[i] & MMemory::Defined);
            MMemory::SetProtected(address_ + i, flags_[i] & MMemory::Protected);
            MMemory::SetInSync(address_ + i, flags_[i] & MMemory::InSync);
        }
    }
    int32_t address_;
    uint8_t value_[2];
    uint8_t flags_[2];
};

// A second exchange must not start while one is running, so a connected but busy port counts as
// not linked.
bool Linked() {
    return MRunState::TargetState() == MRunState::Connected && !FComPort::instance().ExchangeRunning();
}

bool ValidSfr(int16_t sfrIndex) { return sfrIndex >= 0 && sfrIndex < MPreferences::SfrCount; }

} // namespace

int16_t ReadSfr(int16_t sfrIndex) {
    // A bad index or a missing link also returns 0, so 0 does not prove that a read took place.
    if (!ValidSfr(sfrIndex) || !Linked())
        return 0;
    const MPreferences::SfrDefinition &sfr = MPreferences::SfrTable[size_t(sfrIndex)];
    const SavedWord saved(sfr.Address);
    const int16_t result = FComPort::instance().cmd_readsfr(sfr.Name);
    if (result != 0) {
        saved.Restore();
        Text2Buffer(QStringLiteral("*ERROR: SFR ") + sfr.Name + QStringLiteral(" could not be read") +
                    MMisc::NewLine());
    }
    return result;
}

int16_t WriteSfr(int16_t sfrIndex, int32_t value) {
    if (!ValidSfr(sfrIndex))
        return -1;
    const MPreferences::SfrDefinition &sfr = MPreferences::SfrTable[size_t(sfrIndex)];
    const SavedWord saved(sfr.Address);
    // Only the low 16 bits are kept and sent: 0x12345 becomes 0x2345.
    MMemory::PutByte(sfr.Address, uint8_t(value & 0xFF));
    MMemory::PutByte(sfr.Address + 1, uint8_t((value >> 8) & 0xFF));
    if (MRunState::TargetState() != MRunState::Connected)
        return 0;
    FComPort &port = FComPort::instance();
    // Unlike in ReadSfr, a busy port is a failure here: the image is put back and an error line is
    // printed.
    int16_t result = port.ExchangeRunning() ? int16_t(-1) : int16_t(0);
    // For these types this extra word must go out ahead of the register's own write; if it fails,
    // the register is not written.
    if (result == 0 && MPreferences::McType.left(4).toUpper() == QLatin1String("ORVA") && sfr.Address >= 0xFFF000)
        result = port.Cmd_WriteWord(0xC000AA, 0x00FA);
    if (result == 0)
        result = port.Cmd_WriteWord(sfr.Address, value & 0xFFFF);
    if (result != 0) {
        saved.Restore();
        Text2Buffer(QStringLiteral("*ERROR: SFR ") + sfr.Name + QStringLiteral(" could not be written") +
                    MMisc::NewLine());
        return result;
    }
    if (MPreferences::RefreshSfr != 0)
        RefreshSfrWindow();
    return 0;
}

// A register that fails to read reports its own error and the loop goes on, so the lines are
// rebuilt in any case.
void RefreshSfrWindow() {
    const MSfr::SfrSet &set = MSfr::SfrSets[size_t(MSfr::CurrentSfrSet)];
    // A click during a wait may land here; then the pane shows the image only.
    for (int i = 0; i < set.Count; ++i)
        ReadSfr(set.SfrIndex[size_t(i)]);
    MSfr::RebuildSfrLines();
}

} // namespace MCommands
