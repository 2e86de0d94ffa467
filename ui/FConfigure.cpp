/*
 * Holds the state of the target configuration dialog and carries it between controls and settings.
 * get_preferences fills the controls, the event methods change them, and BOk_Click checks the
 * clock, stores through set_preferences and updates the main view. Memory units take another path:
 * their methods write straight into MemUnits and rebuild the lists with RefreshMemoryList, whose
 * MemoryLines lead from a list line back to unit, section and region. Choosing a type reloads the
 * SFR table, on which register names and default rows depend.
 */
#include "ui/FConfigure.h"

#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "platform/Platform.h"
#include "ui/FMemory.h"

#include <algorithm>
#include <cmath>

namespace {

using MMisc::HexPad;
using MPreferences::MemUnit;
using MPreferences::MemUnits;

// Names are cut or padded to this many characters, so the colon after them stands in the same
// column on every line.
constexpr int NameWidth = 14;

// The default registers by family; TESK has none.
const std::array<std::array<const char *, FConfigure::RegisterRows>, 2> DefaultRegisters = {{
    {"SYSCON", "SYSCON1", "SYSCON2", "BUSCON0", "BUSCON1", "ADDRSEL1", "BUSCON2", "ADDRSEL2", "BUSCON3", "ADDRSEL3",
     "BUSCON4", "ADDRSEL4"},
    {"SYSCON0", "SYSCON1", "RSTCON", "F0CON", "EBCMOD0", "EBCMOD1", "TCONCS0", "FCONCS0", "TCONCS1", "FCONCS1",
     "TCONCS2", "FCONCS2"},
}};

// Any answer other than Yes counts as No.
bool Ask(const char *question) {
    return platform::dialogs().MsgBox(QLatin1String(question), platform::MsgButtons::YesNo,
                                      platform::MsgIcon::Question) == platform::MsgResult::Yes;
}

void Tell(const QString &text) { platform::dialogs().MsgBox(text, platform::MsgButtons::Ok); }

// Empty, or a hexadecimal value of at most four digits: what a 16-bit
// register takes.
bool IsWordText(const QString &text) {
    // The length test is what limits the value to 16 bits: "FFFF" passes, "10000" is refused for
    // its fifth digit.
    return text.isEmpty() || (text.size() <= 4 && MMisc::HexToLong(text) >= 0);
}

bool CheckWordBox(QString &box, const QString &text) {
    if (!IsWordText(text)) {
        Tell(QStringLiteral("No 4 digit hexadezimal value !"));
        return false;
    }
    box = text;
    return true;
}

// The clock as the setting takes it: a whole decimal number in its limits.
bool ClockValue(const QString &text, int32_t &clock) {
    // Parsed as 64 bits and compared with the limits before narrowing, so a huge number cannot
    // wrap into the valid range. On failure clock keeps its value, which set_preferences relies
    // on.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < MPreferences::ClkLimits.Min || v > MPreferences::ClkLimits.Max)
        return false;
    clock = int32_t(v);
    return true;
}

// The stored count held within the array, so that loops over the units cannot index past MemUnits.
int UnitCount() { return std::clamp<int>(MPreferences::MemUnitCount, 0, MPreferences::MaxMemUnits); }

} // namespace

FConfigure &FConfigure::instance() {
    static FConfigure form;
    return form;
}

// Entries keep the order of ControllerTypes: DMCType_Click uses the list index directly as an
// index into that table.
void FConfigure::initialize() {
    DMCType.clear();
    DMCTypeIndex = -1;
    for (int t = 0; t < std::clamp<int>(MPreferences::McTypeCount, 0, MPreferences::MaxMcTypes); ++t)
        DMCType << MPreferences::ControllerTypes[t].Name;
}

void FConfigure::set_sfr() {
    SfrNames.clear();
    for (int i = 0; i < std::clamp<int>(MPreferences::SfrCount, 0, MPreferences::MaxSfrs); ++i)
        SfrNames << MPreferences::SfrTable[i].Name;
}

void FConfigure::get_preferences() {
    // Must come before the type is looked up, because it resets DMCTypeIndex to -1 and the lookup
    // is checked against the size of the new list.
    initialize();
    const int16_t type = MPreferences::GetMcTypeIndex(MPreferences::McType);
    DMCTypeIndex = type < DMCType.size() ? type : -1;
    TClk = QString::number(MPreferences::Clk);
    CEINIT = MPreferences::EInit == 1;
    set_sfr();
    RefreshInitRegs();
    RefreshMemoryList();
}

// Splits the one stored register list over two groups of rows: names beginning with GENERIC go to
// the generic row of their number, the others fill the register rows from the top in list order.
void FConfigure::RefreshInitRegs() {
    CGEN.fill(false);
    TGENADDR.fill(QString());
    TGENDATA.fill(QString());
    int row = 0;
    for (int i = 0; i < std::clamp<int>(MInitRegs::InitRegisterCount, 0, MInitRegs::MaxInitRegisters); ++i) {
        const MInitRegs::InitRegister &reg = MInitRegs::InitRegisters[i];
        const QString upper = reg.Name.toUpper();
        if (upper.startsWith(QLatin1String("GENERIC"))) {
            // "GENERIC2" leaves "2" after seven characters and so g = 1, the second row. A missing
            // number gives -1, which matches no row.
            const int g = int(MPreferences::LeadingNumber(upper.mid(7)).value_or(0)) - 1;
            if (g == 0 || g == 1) {
                CGEN[g] = true;
                TGENDATA[g] = HexPad(reg.Value, 4);
                TGENADDR[g] = HexPad(reg.Address.toInt(), 6);
            }
            continue;
        }
        OReg[row] = true;
        TReg[row] = reg.Name;
        TRegValue[row] = HexPad(reg.Value, 4);
        if (++row == RegisterRows)
            return;   // later entries are not shown
    }
    // The rows left over are emptied, or a shorter list would leave entries of the previous one on
    // show.
    for (; row < RegisterRows; ++row) {
        OReg[row] = false;
        TReg[row].clear();
        TRegValue[row].clear();
    }
}

void FConfigure::set_preferences() {
    // With no entry shown the setting's type stays (it named no entry).
    if (DMCTypeIndex >= 0 && DMCTypeIndex < DMCType.size())
        MPreferences::McType = DMCType[DMCTypeIndex];
    // Writes the setting only when the text is valid; otherwise the old clock stays.
    ClockValue(TClk, MPreferences::Clk);
    MPreferences::EInit = CEINIT ? 1 : 0;
    // The stored list is built anew from the ticked rows, register rows first and generic rows
    // after them. A row whose address does not come out above 0 is left out.
    MInitRegs::ClearInitRegs();
    for (int row = 0; row < RegisterRows; ++row) {
        if (!OReg[row])
            continue;
        const int32_t address = MPreferences::GetSfrAddress(TReg[row]);
        if (address > 0)
            MInitRegs::AddInitReg(TReg[row], address, MMisc::HexToLong(TRegValue[row]));
    }
    for (int g = 0; g < GenericRows; ++g) {
        if (!CGEN[g])
            continue;
        const int32_t address = MMisc::HexToLong(TGENADDR[g]);
        // The number in the name is the row plus one, the reverse of what RefreshInitRegs reads:
        // row 0 is stored as GENERIC1.
        if (address > 0)
            MInitRegs::AddInitReg(QStringLiteral("GENERIC") + QString::number(g + 1), address,
                                  MMisc::HexToLong(TGENDATA[g]));
    }
}

// Rebuilds the three visible lists and MemoryLines in step, one entry in each per region. The
// selection is dropped because line numbers may now mean other regions, and pointers from Line or
// SelectedLine are no longer valid afterwards.
void FConfigure::RefreshMemoryList() {
    IMemoryActivated.clear();
    IMemoryMapped.clear();
    IMemoryList.clear();
    MemoryLines.clear();
    IMemoryListIndex = -1;
    for (int u = 0; u < UnitCount(); ++u) {
        const MemUnit &unit = MemUnits[u];
        bool first = true;
        for (int s = 0; s < std::clamp<int>(unit.SectionCount, 0, MPreferences::MaxSections); ++s) {
            const MPreferences::MemSection &section = unit.Sections[s];
            for (int r = 0; r < std::clamp<int>(section.RegionCount, 0, MPreferences::MaxRegions); ++r) {
                const MPreferences::MemRegion &g = section.Regions[r];
                const int32_t start = g.Mapped ? g.MapAddress : g.StartAddress;
                // Only the first region of a unit carries its name; the lines below it have blanks
                // there. The end is inclusive: start 040000 with length 20000 hexadecimal shows as
                // 040000-05FFFF.
                const QString name = first ? unit.Name.left(NameWidth) : QString();
                IMemoryList << name.leftJustified(NameWidth) + QLatin1Char(':') + HexPad(start, 6) +
                                   QLatin1Char('-') + HexPad(start + g.Length - 1, 6);
                // The mark too stands only on the unit's first line. A unit with no activation
                // registers is marked whatever its Activated flag says.
                IMemoryActivated << ((first && (unit.ActivateCount == 0 || unit.Activated)) ? QStringLiteral("X")
                                                                                            : QStringLiteral(" "));
                IMemoryMapped << (g.Mapped ? QStringLiteral("X") : QStringLiteral(" "));
                MemoryLines.push_back({int16_t(u), int16_t(s), int16_t(r)});
                first = false;
            }
        }
    }
}

// Empties the rows and the stored list before adding anything, so for a family without a default
// table both end up empty. DMCType_Click calls it after SelectControllerType, since the family
// picks the table and the names are looked up in the SFR table.
void FConfigure::SetDefaultInitRegisters() {
    CGEN.fill(false);
    TGENADDR.fill(QString());
    TGENDATA.fill(QString());
    OReg.fill(false);
    TReg.fill(QString());
    TRegValue.fill(QString());
    MInitRegs::ClearInitRegs();
    const int family = MRunState::ControllerFamily;
    if (family < 0 || family >= int(DefaultRegisters.size()))
        return;
    for (const char *name : DefaultRegisters[size_t(family)])
        AddDefaultInitRegister(QLatin1String(name));
}

// A name the current SFR table does not hold is skipped without a message.
void FConfigure::AddDefaultInitRegister(const QString &sfrname) {
    const int16_t sfr = MPreferences::GetSfrIndex(sfrname);
    if (sfr < 0)
        return;
    const int before = MInitRegs::InitRegisterCount;
    const MPreferences::SfrDefinition &def = MPreferences::SfrTable[sfr];
    MInitRegs::AddInitReg(def.Name, def.Address, 0);
    // The count before the call is also the row to fill, because list and rows were emptied
    // together. An unchanged count means nothing was added, so no row may be filled either.
    if (MInitRegs::InitRegisterCount == before || before >= RegisterRows)
        return;
    TReg[before] = def.Name;
    OReg[before] = true;
}

// The order matters: the type's SFR table has to be in force before the names are listed, the SFR
// sets resolved and the default registers looked up. The index check comes first because the index
// goes straight into ControllerTypes.
void FConfigure::DMCType_Click(int index) {
    if (index < 0 || index >= DMCType.size())
        return;
    DMCTypeIndex = index;
    const MPreferences::ControllerType &type = MPreferences::ControllerTypes[index];
    if (Ask("Do you want to load default memory units of this Type ?")) {
        platform::BusyCursor busy;
        MPreferences::ReadMemDefinitions(type.MemFile);
        RefreshMemoryList();
    }
    // The SFR table and the family follow the type at once.
    MPreferences::SelectControllerType(type.Name);
    set_sfr();
    // The SFR sets name registers of the table now in force, also when the
    // dialog is cancelled.
    MSfr::ResolveSfrSets();
    if (Ask("Do you want to activate the default kernel for this type ?"))
        MKernel::ActivateDefaultKernel(type.Name);
    if (Ask("Do you want to load default initialization registers of this Type ?"))
        SetDefaultInitRegisters();
}

void FConfigure::TClk_Change(const QString &text) {
    TClk = text;
    // An empty box is let through so that the user can delete the text and type a new one.
    if (text.isEmpty())
        return;
    // Looser than the check at OK: "20x" passes here by its leading 20, but ClockValue refuses it
    // later because the whole text must be a number.
    if (std::nearbyint(MPreferences::LeadingNumber(text).value_or(0)) < 1) {
        Tell(QStringLiteral("No valid decimal Number"));
        TClk.clear();
    }
}

// Unticking a row empties its boxes; ticking it leaves them as they are.
void FConfigure::OReg_Click(int row, bool ticked) {
    OReg[row] = ticked;
    if (!ticked) {
        TReg[row].clear();
        TRegValue[row].clear();
    }
}

// Entering a name ticks the row, since only ticked rows are stored. Emptying the box does not
// untick it.
void FConfigure::TReg_Change(int row, const QString &text) {
    TReg[row] = text;
    if (!text.isEmpty())
        OReg[row] = true;
}

bool FConfigure::TRegValue_Change(int row, const QString &text) { return CheckWordBox(TRegValue[row], text); }
bool FConfigure::TGENDATA_Change(int row, const QString &text) { return CheckWordBox(TGENDATA[row], text); }

void FConfigure::CGEN_Click(int row, bool ticked) {
    CGEN[row] = ticked;
    if (!ticked) {
        TGENDATA[row].clear();
        TGENADDR[row].clear();
    }
}

// Ticks the row only when the box is left, so a value still being typed changes nothing else.
void FConfigure::TGENDATA_LostFocus(int row) {
    if (!TGENDATA[row].isEmpty())
        CGEN[row] = true;
}

// Null for a line outside the list, including the -1 of no selection; the click methods test for
// it and then do nothing.
const FConfigure::MemoryLine *FConfigure::Line(int line) const {
    return line >= 0 && line < int(MemoryLines.size()) ? &MemoryLines[size_t(line)] : nullptr;
}

const FConfigure::MemoryLine *FConfigure::SelectedLine() const { return Line(IMemoryListIndex); }

bool FConfigure::BMemoryAdd_Click() {
    const int index = UnitCount();
    // Tested before the write below: at the full count the index would lie just past the end of
    // MemUnits.
    if (index >= MPreferences::MaxMemUnits) {
        Tell(QStringLiteral("No more than 33 memory units can be defined !"));
        return false;
    }
    MemUnit unit;
    unit.Type = QStringLiteral("RAM");
    unit.BurstSize = 1;
    unit.DriverBufferAddress = 0xFC80;
    // The editor's OK makes the unit one of the list; its Cancel leaves the
    // list as it was.
    MemUnits[index] = unit;
    FMemory::instance().GetMemUnit(int16_t(index));
    return true;
}

bool FConfigure::BMemoryEdit_Click() {
    const MemoryLine *line = SelectedLine();
    if (!line)
        return false;
    // Any line of a unit opens the whole unit, whichever of its regions is selected.
    FMemory::instance().GetMemUnit(line->unit);
    return true;
}

void FConfigure::BMemoryRemove_Click() {
    const MemoryLine *line = SelectedLine();
    if (!line)
        return;
    const int count = UnitCount();
    // Closes the gap by moving the later units down one place: with 4 units and unit 1 removed,
    // units 2 and 3 become 1 and 2, and the count drops to 3. The order of the rest is kept.
    std::move(MemUnits.begin() + line->unit + 1, MemUnits.begin() + count, MemUnits.begin() + line->unit);
    MPreferences::MemUnitCount = int16_t(count - 1);
    RefreshMemoryList();
}

void FConfigure::IMemoryActivated_Click(int line) {
    const MemoryLine *l = Line(line);
    if (!l)
        return;
    // The click counts for the whole unit on any of its lines, although the mark is shown on the
    // first one only.
    MemUnit &unit = MemUnits[l->unit];
    // A unit without activation registers is always active.
    if (unit.ActivateCount < 1)
        return;
    unit.Activated = !unit.Activated;
    RefreshMemoryList();
}

void FConfigure::IMemoryMapped_Click(int line) {
    const MemoryLine *l = Line(line);
    if (!l)
        return;
    MemUnit &unit = MemUnits[l->unit];
    // A click on a region without a map address does nothing, even if other regions of the unit
    // have one.
    if (!unit.Sections[l->section].Regions[l->region].MapDefined)
        return;
    // Every mappable region of the unit switches together.
    for (int s = 0; s < std::clamp<int>(unit.SectionCount, 0, MPreferences::MaxSections); ++s)
        for (int r = 0; r < std::clamp<int>(unit.Sections[s].RegionCount, 0, MPreferences::MaxRegions); ++r) {
            MPreferences::MemRegion &g = unit.Sections[s].Regions[r];
            if (g.MapDefined)
                g.Mapped = !g.Mapped;
        }
    RefreshMemoryList();
}

// Resets only the EINIT switch and the register rows on the dialog. Type, clock, generic rows and
// memory units stay, and no setting changes until OK.
void FConfigure::clear_config() {
    CEINIT = false;
    for (int row = 0; row < RegisterRows; ++row) {
        TReg[row].clear();
        if (OReg[row])
            OReg_Click(row, false);
    }
}

bool FConfigure::BOk_Click() {
    // Checked before anything is stored, so a refused clock leaves the settings untouched and the
    // dialog open.
    int32_t clock = 0;
    if (!ClockValue(TClk, clock)) {
        Tell(QStringLiteral("No valid decimal Number"));
        return false;
    }
    // Taken before set_preferences overwrites McType; without it a changed type could not be
    // noticed below.
    const QString before = MPreferences::McType;
    set_preferences();
    platform::BusyCursor busy;
    if (MPreferences::McType != before)
        MPreferences::SelectControllerType(MPreferences::McType);
    RefreshMemoryList();
    mainView().RefreshFeatureButtons();
    // Comes after a possible change of type, so that the SFR sets are resolved against the table
    // then in force.
    MSfr::ResolveSfrSets();
    mainView().SetControllerType(MPreferences::McType);
    Visible = false;
    return true;
}

void FConfigure::BCancel_Click() {
    // The memory units may have changed at once: the flash buttons follow.
    mainView().RefreshFeatureButtons();
    Visible = false;
}
