/*
 * Runs one open-file dialog for several kinds of file from a table that ties each kind to its
 * caption, type filters and settings slot. Open has SetType prepare the shared dialog object,
 * including the remembered location, and then leaves the choosing to a loop that calls LoadFile.
 * LoadFile stores the location first and then passes the path to the caller's taker or, without
 * one, to the reader built in for the kind.
 */
#include "ui/FFileLoad.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MSfr.h"
#include "files/MLoadSave.h"
#include "platform/Platform.h"

#include <array>

namespace {

const QString AllFiles = QStringLiteral("All Files (*.*)");
const QString HexFiles = QStringLiteral("Intel hex files (*.hex;*.h86)");
const QString ScriptFiles = QStringLiteral("Script files (*.scm)");

struct KindRow {
    int16_t kind;
    const char *caption;
    QStringList types;
    int slot;   // in MPreferences::LoadSlot, -1 none
};

// The rows hold QStringList values, so they are built at run time on the first call and shared by
// later calls. FindKind matches on the kind code and not on the position, since the codes have
// gaps: 1 and 5 have no row.
const std::array<KindRow, 8> &Kinds() {
    using namespace MPreferences;
    static const std::array<KindRow, 8> rows{{
        {FFileLoad::ProgramImage, "Load File", {HexFiles, QStringLiteral("SRE files (*.sre)"), AllFiles}, LoadProgram},
        {FFileLoad::ScriptToRun, "Load script", {ScriptFiles, AllFiles}, LoadScript},
        {FFileLoad::PreferencesFile, "Load preferences", {QStringLiteral("Preference files (*.ini)"), AllFiles},
         LoadConfig},
        {FFileLoad::DriverFile, "Search Driver", {HexFiles, AllFiles}, LoadDriver},
        {FFileLoad::SfrRegisterSet, "Load SFR Register Set", {QStringLiteral("Register set files (*.mrs)"), AllFiles},
         LoadRegSet},
        // Scripts to run and scripts for a button open in the same folder.
        {FFileLoad::UserScript, "Assign script", {ScriptFiles, AllFiles}, LoadScript},
        {FFileLoad::KernelLoader, "Load File", {HexFiles, AllFiles}, -1},
        {FFileLoad::KernelMonitor, "Load File", {HexFiles, AllFiles}, -1},
    }};
    return rows;
}

const KindRow *FindKind(int16_t kind) {
    for (const KindRow &row : Kinds())
        if (row.kind == kind)
            return &row;
    return nullptr;
}

} // namespace

FFileLoad &FFileLoad::instance() {
    static FFileLoad dialog;
    return dialog;
}

int FFileLoad::Slot() const {
    const KindRow *row = FindKind(kind_);
    return row ? row->slot : -1;
}

void FFileLoad::SetType(int16_t type1) {
    // Emptying the list first is what marks a code of no kind: without a row it stays empty, and
    // Open takes that as the sign to return false.
    DFiletype.clear();
    kind_ = type1;
    if (const KindRow *row = FindKind(type1)) {
        Caption = QString::fromLatin1(row->caption);
        DFiletype = row->types;
    }
    // Kinds without a slot get no stored filter index, so they open on the first filter.
    Where.typeIndex = 0;
    get_preferences();
}

void FFileLoad::get_preferences() {
    const int slot = Slot();
    if (slot < 0) {
        Where.folder = MMisc::ProgramFolder();
        Where.name.clear();
        return;
    }
    const MPreferences::LoadSlotRecord &s = MPreferences::LoadSlot[size_t(slot)];
    // The filter count is passed along with the stored index, so DFiletype must be filled before
    // this call; SetType does it in that order.
    MFileLocation::Restore(Where, s.LoadFolder, s.LoadTypeIndex, s.LoadFileName, int(DFiletype.size()));
}

void FFileLoad::set_preferences() {
    const int slot = Slot();
    if (slot < 0)
        return;
    const MFileLocation::Stored stored = MFileLocation::Store(Where);
    MPreferences::LoadSlot[size_t(slot)] = {stored.drive, stored.folder, stored.typeIndex, Where.name};
}

bool FFileLoad::LoadFile(const FileTaker &take) {
    // Storing comes before the name check, so the folder and filter are remembered even when the
    // name is empty and the user is asked again.
    set_preferences();
    if (Where.name.isEmpty()) {
        platform::dialogs().MsgBox(QStringLiteral("Please select a file !"), platform::MsgButtons::Ok);
        return false;
    }
    // Cleared only once there is a name. The early return above leaves it set, and the dialog
    // still counts as open.
    Visible = false;
    const QString path = Where.FullPath();
    if (take) {
        take(path);
        return true;
    }
    switch (kind_) {
    // Index 1 is the SRE entry in the ProgramImage row of Kinds(). Reordering that row's filters
    // would change which reader is used.
    case ProgramImage:
        // "All Files" reads Intel HEX, whatever the extension.
        if (Where.typeIndex == 1)
            MCommands::LoadSRecFile(path);
        else
            MCommands::LoadHexFile(path);
        break;
    case PreferencesFile: MPreferences::ReadPreferences(path); break;
    case SfrRegisterSet: MSfr::LoadSfrSet(path); break;
    default: break;
    }
    return true;
}

bool FFileLoad::Open(int16_t kind, const FileTaker &take) {
    FFileLoad &d = instance();
    d.SetType(kind);
    if (d.DFiletype.isEmpty())
        return false;
    return MFileLocation::ChooseUntilDone(d.Where, d.Caption, d.DFiletype, MFileLocation::Purpose::Open, d.Visible,
                                          [&d, &take] { d.LoadFile(take); });
}
