/*
 * Holds the state behind a dialog that runs one flash operation on one memory unit. setfeature
 * collects the units that offer the operation and chooses the first, which fills the line list
 * with sections or, for STATUS, with words read from the target. Later clicks act on Operation,
 * Unit and StatusValues as that step left them. OK uses the position of each selected line as the
 * section number, so the lines must stay in section order.
 */
#include "ui/FFlash.h"

#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "flash/MSectors.h"

#include <algorithm>

namespace {

using MMisc::HexPad;

struct Presentation {
    const char *feature;
    const char *caption;
    bool sections, password;
};
// The two flags are sections and password. The feature texts must match those compared in
// BOk_Click, and a feature without a row here leaves the previous caption and visibility in place.
constexpr std::array<Presentation, 6> Presentations = {{
    {"ERASE", "Erase Sector", true, false},
    {"LOCK", "Lock Flash - Enable Write Protection", true, true},
    {"UNLOCK", "Unlock - Disable Write Protection", true, true},
    {"PROTECT", "Protect Flash", false, true},
    {"UNPROTECT", "Unprotect Flash", false, true},
    {"STATUS", "Read Status", true, false},
}};

// "000000 - 007FFF": a region where it sits now.
QString Range(const MPreferences::MemRegion &g) {
    // A mapped region is shown at its map address. The last address is inclusive: a first address
    // of 0x8000 with length 0x2000 gives "008000 - 009FFF".
    const int32_t first = g.Mapped ? g.MapAddress : g.StartAddress;
    return HexPad(first, 6) + QStringLiteral(" - ") + HexPad(first + g.Length - 1, 6);
}

} // namespace

FFlash &FFlash::instance() {
    static FFlash form;
    return form;
}

void FFlash::setfeature(const QString &feature) {
    DMemUnit.clear();
    DMemUnitIndex = -1;
    unitOfEntry_.clear();
    Operation = feature;
    // The count is clamped to the array's size, so a negative or oversized one cannot index
    // outside MemUnits. The section, region and status loops do the same.
    for (int u = 0; u < std::clamp<int>(MPreferences::MemUnitCount, 0, MPreferences::MaxMemUnits); ++u)
        if (MPreferences::MemUnitHasFeature(int16_t(u), feature)) {
            DMemUnit << MPreferences::MemUnits[u].Name;
            // Grows in step with DMemUnit. If units 0 and 2 offer the operation, entries 0 and 1
            // map to units 0 and 2.
            unitOfEntry_.push_back(int16_t(u));
        }
    for (const Presentation &p : Presentations)
        if (feature == QLatin1String(p.feature)) {
            Caption = QLatin1String(p.caption);
            ISectionsVisible = p.sections;
            TPasswordVisible = p.password;
        }
    ISectionsToolTip = QStringLiteral("Sections");
    if (DMemUnit.isEmpty()) {
        // No unit offers the operation: nothing to list, nothing to run.
        ISections.clear();
        // DMemUnitIndex is still -1 here, so CanRun is false and OK does no more than close the
        // dialog.
        return;
    }
    DMemUnit_Click(0);
}

void FFlash::DMemUnit_Click(int index) {
    if (index < 0 || index >= int(unitOfEntry_.size()))
        return;
    DMemUnitIndex = index;
    RefreshSectionList();
}

void FFlash::RefreshSectionList() {
    ISections.clear();
    // The entry's own unit, also when two units share a name.
    if (DMemUnitIndex >= 0 && DMemUnitIndex < int(unitOfEntry_.size()))
        Unit = unitOfEntry_[size_t(DMemUnitIndex)];
    const MPreferences::MemUnit &u = MPreferences::MemUnits[Unit];
    if (Operation != QLatin1String("STATUS")) {
        for (int s = 0; s < std::clamp<int>(u.SectionCount, 0, MPreferences::MaxSections); ++s) {
            const MPreferences::MemSection &section = u.Sections[s];
            QStringList ranges;
            for (int r = 0; r < std::clamp<int>(section.RegionCount, 0, MPreferences::MaxRegions); ++r)
                ranges << Range(section.Regions[r]);
            ISections << QStringLiteral("Section %1: ").arg(s) + ranges.join(QLatin1Char(','));
        }
        return;
    }
    for (int i = 0; i < std::clamp<int>(u.StatusCount, 0, MPreferences::MaxStatusWords); ++i) {
        // The value is kept in StatusValues because ISections_Click takes its fields from there
        // without reading the target again.
        MFlash::ReadStatus(Unit, int16_t(i), StatusValues[size_t(i)]);
        ISections << QStringLiteral("Statusword %1: ").arg(i) + u.StatusWords[i].Name + QLatin1Char('=') +
                         HexPad(StatusValues[size_t(i)], 4);
    }
}

void FFlash::ISections_Click(int line) {
    if (Operation != QLatin1String("STATUS") || line < 0 || line >= MPreferences::MaxStatusWords)
        return;
    const MPreferences::MemStatusEntry &word = MPreferences::MemUnits[Unit].StatusWords[line];
    const int64_t v = StatusValues[size_t(line)];
    QString tip;
    // Bits[k] describes a field whose lowest bit is k; a width below 1 means that no field starts
    // there. With v = 0x34, k = 4 and width 2, the shift gives 3 and the mask 3 keeps it, so the
    // field shows 3. Counting down puts the highest field first in the tip.
    for (int k = MPreferences::StatusWordBits - 1; k >= 0; --k) {
        const int w = word.Bits[k].Width;
        if (w >= 1)
            tip += word.Bits[k].Name + QLatin1Char('=') + QString::number((v >> k) & ((int64_t(1) << w) - 1)) +
                   QLatin1Char(' ');
    }
    ISectionsToolTip = tip;
}

void FFlash::BOk_Click(const std::vector<bool> &selected) {
    if (CanRun()) {
        // The length travels as int16_t, so it is capped at 32767 before the cast; a longer text
        // would otherwise wrap.
        const int16_t length = int16_t(std::min<qsizetype>(TPassword.size(), INT16_MAX));
        // Flags of false, true, true call the operation for sections 1 and 2, in rising order.
        const auto eachSelected = [&](auto operation) {
            for (size_t i = 0; i < selected.size(); ++i)
                if (selected[i])
                    operation(int16_t(i));
        };
        if (Operation == QLatin1String("ERASE"))
            eachSelected([&](int16_t s) { MFlash::EraseSector(Unit, s); });
        else if (Operation == QLatin1String("LOCK"))
            eachSelected([&](int16_t s) { MFlash::LockSector(Unit, s, TPassword, length); });
        else if (Operation == QLatin1String("UNLOCK"))
            eachSelected([&](int16_t s) { MFlash::UnlockSector(Unit, s, TPassword, length); });
        else if (Operation == QLatin1String("PROTECT"))
            MFlash::Protect(Unit, TPassword, length);
        else if (Operation == QLatin1String("UNPROTECT"))
            MFlash::Unprotect(Unit, TPassword, length);
    }
    // Reached whether or not anything ran. STATUS matches none of the branches above, so its OK
    // only closes.
    BCancel_Click();
}

void FFlash::BCancel_Click() {
    // A password is not kept for the next opening.
    TPassword.clear();
    Visible = false;
}
