/*
 * Holds the state behind the memory-unit editor and its section, activation and feature dialogs.
 * GetMemUnit copies one unit of MPreferences::MemUnits into EditUnit, and RefreshAll rebuilds the
 * boxes and lists from that copy. The small dialogs check their own text and pass values to the
 * Add methods of FMemory::instance(), which append to EditUnit and refresh. Typed text reaches
 * EditUnit through the LostFocus methods, so these must run before a refresh overwrites the boxes.
 * BOk_Click writes the copy back to MemUnits.
 */
#include "ui/FMemory.h"

#include "core/MMisc.h"
#include "core/MSfrDefs.h"
#include "platform/Platform.h"
#include "ui/FConfigure.h"
#include "ui/FFileLoad.h"

#include <algorithm>

namespace {

using MMisc::HexPad;
using MPreferences::MemUnit;

void Tell(const QString &text) { platform::dialogs().MsgBox(text, platform::MsgButtons::Ok); }

// At the limit of one of the unit's lists: says so; true then.
bool Full(int count, int limit, const char *what) {
    // The count doubles as the next free index, so a count below the limit is also a valid place
    // for the entry about to be appended.
    if (count < limit)
        return false;
    Tell(QStringLiteral("A memory unit holds at most %1 %2 !").arg(limit).arg(QLatin1String(what)));
    return true;
}

// Hexadecimal as HexToLong takes it (at most six digits; empty is 0).
bool IsHexText(const QString &text) { return MMisc::HexToLong(text) >= 0; }
// An empty text passes too, since HexToLong gives 0 for it.
bool IsRegisterText(const QString &text) { return IsHexText(text) || MPreferences::GetSfrIndex(text) >= 0; }

// A box of at most `digits` hexadecimal digits: a text beyond them is
// refused with the message and the box shows the stored value again.
bool CheckDigits(QString &box, const QString &text, int digits, int32_t stored, const char *message) {
    // The length needs its own test because HexToLong takes up to six digits: with digits 2, "FF"
    // passes and "100" is refused. Only the box changes here; EditUnit gets the value in the
    // matching LostFocus method.
    if (text.size() <= digits && IsHexText(text)) {
        box = text;
        return true;
    }
    Tell(QLatin1String(message));
    box = HexPad(stored, digits);
    return false;
}

// Removes entry `index` of the first `count` places; later ones move down.
template <class Array> void RemoveAt(Array &a, int16_t &count, int index) {
    if (index < 0 || index >= count)
        return;
    // With count 3 and index 0, places 1 and 2 move to 0 and 1, place 2 is reset to a default
    // value and count becomes 2. The reset leaves no stale entry behind the used range.
    std::move(a.begin() + index + 1, a.begin() + count, a.begin() + index);
    a[size_t(count - 1)] = typename Array::value_type{};
    --count;
}

} // namespace

FMemory &FMemory::instance() {
    static FMemory form;
    return form;
}

const QStringList &FMemory::MemoryTypes() {
    // RefreshAll appends an unlisted type to its own copy, DType, so this shared list stays
    // unchanged.
    static const QStringList types = {"RAM",  "IRAM", "XRAM",    "DPRAM",  "DSRAM",  "PSRAM", "IROM",
                                      "ROM",  "OTP",  "IEEPROM", "EEPROM", "IFLASH", "FLASH", "XPER"};
    return types;
}

const QStringList &FMemory::DriverModes() {
    // The order matters: RefreshAll and DDriverMode_LostFocus take index 1 as Pravok.
    static const QStringList modes = {"Tamrik", "Pravok"};
    return modes;
}

const QStringList &FMemory::DriverFeatures() {
    static const QStringList features = {"ERASE", "PROGRAM", "STATUS", "LOCK", "UNLOCK", "PROTECT", "UNPROTECT",
                                         "ERASEWL"};
    return features;
}

void FMemory::initialize() {
    DType = MemoryTypes();
    DDriverMode = DriverModes();
}

void FMemory::GetMemUnit(int16_t index) {
    // The clamp keeps MemUnits[EditIndex] in range here and in BOk_Click. It does not test against
    // MemUnitCount, because a new unit is edited at the first index behind the list.
    EditIndex = std::clamp<int16_t>(index, 0, MPreferences::MaxMemUnits - 1);
    EditUnit = MPreferences::MemUnits[EditIndex];
    Visible = true;
    RefreshAll();
}

// Overwrites the boxes and lists, so text that no LostFocus method has stored yet is lost. The
// counts are clamped for the loops, so that an out-of-range count in a unit cannot index past its
// arrays.
void FMemory::RefreshAll() {
    const MemUnit &u = EditUnit;
    TBlank = HexPad(u.Blank, 2);
    TName = u.Name;
    // A type of no list entry (from a file) is shown and kept as it is.
    DType = MemoryTypes();
    if (!DType.contains(u.Type))
        DType << u.Type;
    DTypeIndex = int(DType.indexOf(u.Type));
    TBurstsize = HexPad(u.BurstSize, 4);
    TDriverPath = u.DriverPath;
    DriverPathSelected = false;

    IActivate.clear();
    for (int a = 0; a < std::clamp<int>(u.ActivateCount, 0, MPreferences::MaxActivations); ++a)
        IActivate << u.ActivateRegister[a] + QStringLiteral("=0x") + HexPad(u.ActivateMask[a], 4);
    ISections.clear();
    SectionOfLine.clear();
    for (int s = 0; s < std::clamp<int>(u.SectionCount, 0, MPreferences::MaxSections); ++s) {
        const MPreferences::MemSection &section = u.Sections[s];
        // A section with three regions fills three lines and one without regions fills none, so
        // line numbers and section numbers differ. SectionOfLine keeps the link for
        // BRemoveSection_Click.
        for (int r = 0; r < std::clamp<int>(section.RegionCount, 0, MPreferences::MaxRegions); ++r) {
            const MPreferences::MemRegion &g = section.Regions[r];
            const QString prefix = r == 0 ? QStringLiteral("Section %1:").arg(s) : QString(13, QLatin1Char(' '));
            // The end shown is the last address inside the region: start C00000 with length 4000,
            // both hexadecimal, gives C00000 - C03FFF.
            ISections << prefix + HexPad(g.StartAddress, 6) + QStringLiteral(" - ") +
                             HexPad(g.StartAddress + g.Length - 1, 6);
            SectionOfLine.push_back(s);
        }
    }
    IFeatures.clear();
    for (int f = 0; f < std::clamp<int>(u.FeatureCount, 0, MPreferences::MaxDriverFeatures); ++f)
        IFeatures << u.Features[f];
    // The lists are new, so an old selection could point at another entry or past the end.
    ISectionsIndex = IActivateIndex = IFeaturesIndex = -1;
    DDriverModeIndex = u.DriverMode == MPreferences::DriverModePravok ? 1 : 0;
}

bool FMemory::AddRegion(int32_t start, int32_t length, bool mapped, int32_t mapaddress, const QString &mapregister,
                        int32_t mapmask) {
    MemUnit &u = EditUnit;
    if (Full(u.SectionCount, MPreferences::MaxSections, "sections"))
        return false;
    MPreferences::MemSection &section = u.Sections[u.SectionCount];
    // A fresh section: nothing of one removed earlier stays in its place.
    section = MPreferences::MemSection{};
    MPreferences::MemRegion &g = section.Regions[0];
    g.StartAddress = start;
    g.Length = length;
    g.MapDefined = mapped;
    // Without a mapping the map fields keep the defaults of the fresh region, whatever the
    // arguments hold.
    if (mapped) {
        g.MapAddress = mapaddress;
        g.MapRegister = mapregister;
        g.MapMask = mapmask;
    }
    section.RegionCount = 1;
    ++u.SectionCount;
    RefreshAll();
    return true;
}

bool FMemory::AddActivate(const QString &reg, int32_t mask) {
    MemUnit &u = EditUnit;
    if (Full(u.ActivateCount, MPreferences::MaxActivations, "activation registers"))
        return false;
    // Register and mask are parallel arrays under one count; both places are filled before the
    // count goes up.
    u.ActivateRegister[u.ActivateCount] = reg;
    u.ActivateMask[u.ActivateCount] = mask;
    ++u.ActivateCount;
    RefreshAll();
    return true;
}

bool FMemory::AddFeature(const QString &feature) {
    MemUnit &u = EditUnit;
    // Searches the used places only. A duplicate is turned away before the limit test, so it gives
    // no message.
    if (std::find(u.Features.begin(), u.Features.begin() + u.FeatureCount, feature) != u.Features.begin() + u.FeatureCount)
        return false;
    if (Full(u.FeatureCount, MPreferences::MaxDriverFeatures, "driver features"))
        return false;
    u.Features[u.FeatureCount++] = feature;
    RefreshAll();
    return true;
}

void FMemory::DType_LostFocus() {
    if (DTypeIndex >= 0 && DTypeIndex < DType.size())
        EditUnit.Type = DType[DTypeIndex];
}

bool FMemory::TBlank_Change(const QString &text) {
    return CheckDigits(TBlank, text, 2, EditUnit.Blank, "No 2 digit hexadezimal value !");
}

// Text accepted by TBlank_Change has at most two digits and fits the byte; a negative result for
// unreadable text becomes 0.
void FMemory::TBlank_LostFocus() { EditUnit.Blank = uint8_t(std::max(0, MMisc::HexToLong(TBlank))); }

bool FMemory::TBurstsize_Change(const QString &text) {
    return CheckDigits(TBurstsize, text, 4, EditUnit.BurstSize, "No hexadezimal value !");
}

void FMemory::TBurstsize_LostFocus() { EditUnit.BurstSize = uint16_t(std::max(0, MMisc::HexToLong(TBurstsize))); }

bool FMemory::TDriverPath_LostFocus() {
    // An empty path is refused like a missing file, and EditUnit keeps its former driver path.
    if (!TDriverPath.isEmpty() && MMisc::FileExists(TDriverPath, false)) {
        EditUnit.DriverPath = TDriverPath;
        return true;
    }
    Tell(QStringLiteral("File does not exist !"));
    DriverPathSelected = true;
    return false;
}

void FMemory::DDriverMode_LostFocus() {
    EditUnit.DriverMode = DDriverModeIndex == 1 ? MPreferences::DriverModePravok : MPreferences::DriverModeTamrik;
}

void FMemory::BBrowseDriver_Click() {
    // The callback captures this, so the form must still exist when a path is chosen; the static
    // object from instance() does.
    FFileLoad::Open(FFileLoad::DriverFile, [this](const QString &path) {
        TDriverPath = path;
        EditUnit.DriverPath = path;
        DriverPathSelected = false;
    });
}

bool FMemory::BAddSection_Click() const {
    // Asked before the dialog opens; AddRegion tests the limit again when the section is added.
    return !Full(EditUnit.SectionCount, MPreferences::MaxSections, "sections");
}
bool FMemory::BAddActivate_Click() const {
    return !Full(EditUnit.ActivateCount, MPreferences::MaxActivations, "activation registers");
}
bool FMemory::BAddFeature_Click() const {
    return !Full(EditUnit.FeatureCount, MPreferences::MaxDriverFeatures, "driver features");
}

void FMemory::BRemoveSection_Click() {
    if (ISectionsIndex < 0 || ISectionsIndex >= int(SectionOfLine.size()))
        return;
    // Choosing any line of a section removes the whole section with all its regions.
    RemoveAt(EditUnit.Sections, EditUnit.SectionCount, SectionOfLine[size_t(ISectionsIndex)]);
    RefreshAll();
}

void FMemory::BRemove_Click() {
    if (IActivateIndex < 0 || IActivateIndex >= EditUnit.ActivateCount)
        return;
    // Both arrays share ActivateCount, so the first call lowers a local copy and the second the
    // member. Passing the member twice would lower it by two and run the second removal with a
    // count already one short.
    int16_t count = EditUnit.ActivateCount;
    RemoveAt(EditUnit.ActivateRegister, count, IActivateIndex);
    RemoveAt(EditUnit.ActivateMask, EditUnit.ActivateCount, IActivateIndex);
    RefreshAll();
}

void FMemory::BRemoveFeature_Click() {
    if (IFeaturesIndex < 0)
        return;
    RemoveAt(EditUnit.Features, EditUnit.FeatureCount, IFeaturesIndex);
    RefreshAll();
}

void FMemory::BOk_Click() {
    MemUnit &target = MPreferences::MemUnits[EditIndex];
    // The run-time fields are the list's own. A driver in target RAM counts
    // only while the unit still names that driver in that mode.
    EditUnit.DriverLoaded = target.DriverLoaded && EditUnit.DriverPath == target.DriverPath &&
                            EditUnit.DriverMode == target.DriverMode;
    EditUnit.DriverEntryAddress = target.DriverEntryAddress;
    EditUnit.DriverEndAddress = target.DriverEndAddress;
    // This replaces the run-time fields as well, which is why they are taken from target
    // beforehand.
    target = EditUnit;
    // Saving at index 3 with three units raises the count to 4; saving an existing unit leaves it
    // alone. The count must be right before the memory list is refreshed.
    if (EditIndex >= MPreferences::MemUnitCount)
        MPreferences::MemUnitCount = int16_t(EditIndex + 1);
    FConfigure::instance().RefreshMemoryList();
    Visible = false;
}

// ---- The section dialog ----------------------------------------------------

FMemoryRegions &FMemoryRegions::instance() {
    static FMemoryRegions form;
    return form;
}

bool FMemoryRegions::Box_LostFocus(Box box) {
    const QString &text = Text[box];
    // Only the register box takes SFR names. An empty box passes, so optional boxes can be left
    // blank without a message.
    if (box == MapRegister ? IsRegisterText(text) : IsHexText(text))
        return true;
    Tell(QStringLiteral("No hexadezimal Number"));
    Text[box].clear();
    return false;
}

bool FMemoryRegions::BOk_Click() {
    // An empty box reads as 0 and unreadable text as a negative number, so the test below needs
    // both texts and values: start "0" is accepted, length "0" is not.
    const int32_t start = MMisc::HexToLong(Text[StartAddress]);
    const int32_t length = MMisc::HexToLong(Text[Length]);
    // A region needs a first address and at least one byte.
    if (Text[StartAddress].isEmpty() || Text[Length].isEmpty() || start < 0 || length < 1) {
        Tell(QStringLiteral("Please insert at least start address and length"));
        return false;
    }
    // The map start box alone decides whether there is a mapping. When it is empty, the register
    // and mask boxes are ignored; with a mapping, an empty mask counts as 0.
    const bool mapped = !Text[MapStartAddress].isEmpty();
    const int32_t mapAddress = mapped ? MMisc::HexToLong(Text[MapStartAddress]) : 0;
    const int32_t mapMask = mapped ? MMisc::HexToLong(Text[MapMask]) : 0;
    if (mapAddress < 0 || mapMask < 0) {
        Tell(QStringLiteral("No hexadezimal Number"));
        return false;
    }
    FMemory::instance().AddRegion(start, length, mapped, mapAddress, mapped ? Text[MapRegister] : QString(),
                                  mapMask);
    return true;
}

// ---- The activation dialog -------------------------------------------------

FMemoryActivate &FMemoryActivate::instance() {
    static FMemoryActivate form;
    return form;
}

bool FMemoryActivate::TActivateMask_Change(const QString &text) {
    // Taken before the test, so a refused text ends in an empty box and not in the earlier text.
    TActivateMask = text;
    if (IsHexText(text))
        return true;
    Tell(QStringLiteral("No hexadezimal Number"));
    TActivateMask.clear();
    return false;
}

bool FMemoryActivate::TActivateRegister_LostFocus() {
    if (IsRegisterText(TActivateRegister))
        return true;
    Tell(QStringLiteral("No hexadezimal Number or valid SFR name"));
    TActivateRegister.clear();
    return false;
}

void FMemoryActivate::BOk_Click() {
    // A mask that cannot be read counts as 0.
    FMemory::instance().AddActivate(TActivateRegister, std::max(0, MMisc::HexToLong(TActivateMask)));
}

// ---- The feature dialog ----------------------------------------------------

FMemoryFeature &FMemoryFeature::instance() {
    static FMemoryFeature form;
    return form;
}

void FMemoryFeature::initialize() {
    DFeature = FMemory::DriverFeatures();
    // With -1, BOk_Click adds nothing until an entry is chosen.
    DFeatureIndex = -1;
}

void FMemoryFeature::BOk_Click() {
    if (DFeatureIndex >= 0 && DFeatureIndex < DFeature.size())
        FMemory::instance().AddFeature(DFeature[DFeatureIndex]);
}
