/*
 * Runs the save dialog for settings files from a table that gives each kind its caption, filter
 * and default extension. Open loads the kind's save slot through SetType; BOk_Click then checks
 * the name, stores the location, completes the path and writes the file. Visible goes off only
 * after the write call, so an empty name leaves the dialog open.
 */
#include "ui/FFileSave.h"

#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MSfr.h"
#include "platform/Platform.h"

#include <array>

namespace {

struct KindRow {
    int16_t kind;
    const char *caption;
    const char *type;
    const char *extension;
};

const std::array<KindRow, 2> Kinds{{
    {FFileSave::PreferencesFile, "Save Preferences", "Preference files (*.ini)", ".ini"},
    {FFileSave::SfrRegisterSet, "Save SFR Register Set", "Register set files (*.mrs)", ".mrs"},
}};

const KindRow *FindKind(int16_t kind) {
    for (const KindRow &row : Kinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

} // namespace

FFileSave &FFileSave::instance() {
    static FFileSave dialog;
    return dialog;
}

void FFileSave::SetType(int16_t type1) {
    DFiletype.clear();
    kind_ = type1;
    if (const KindRow *row = FindKind(type1)) {
        Caption = QString::fromLatin1(row->caption);
        DFiletype = {QString::fromLatin1(row->type), QStringLiteral("All Files (*.*)")};
    }
    Where.typeIndex = 0;
    get_preferences();
}

void FFileSave::get_preferences() {
    if (!FindKind(kind_))
        return;
    // The kind code itself is the slot index, so the FindKind test above also guards the array:
    // the initial -1 would turn into a huge size_t.
    const MPreferences::SaveSlotRecord &s = MPreferences::SaveSlot[size_t(kind_)];
    if (!MFileLocation::Restore(Where, s.SaveFolder, s.SaveTypeIndex, s.SaveFileName, int(DFiletype.size())))
        Where.name.clear();
}

void FFileSave::set_preferences() {
    if (!FindKind(kind_))
        return;
    const MFileLocation::Stored stored = MFileLocation::Store(Where);
    MPreferences::SaveSlot[size_t(kind_)] = {stored.drive, stored.folder, stored.typeIndex, Where.name};
}

void FFileSave::BOk_Click() {
    const KindRow *row = FindKind(kind_);
    if (!row)
        return;
    // Tested before set_preferences, so an empty name does not replace the remembered one.
    if (Where.name.isEmpty()) {
        platform::dialogs().MsgBox(QStringLiteral("Please insert a filename !"), platform::MsgButtons::Ok);
        return;
    }
    set_preferences();
    // The extension is added to this copy after the location was stored. Typing "set" can
    // therefore write "set.ini" while the slot remembers "set".
    QString path = Where.FullPath();
    // A dot anywhere in the path, a folder's included, counts as an extension.
    if (!path.contains(QLatin1Char('.')))
        path += QLatin1String(row->extension);
    // FindKind has already ruled out other codes, so the else branch means the register set. A
    // further row in Kinds would need a branch of its own here.
    if (kind_ == PreferencesFile)
        MPreferences::WritePreferences(path);
    else
        MSfr::SaveSfrSet(path);
    Visible = false;
}

bool FFileSave::Open(int16_t kind) {
    FFileSave &d = instance();
    d.SetType(kind);
    if (d.DFiletype.isEmpty())
        return false;
    return MFileLocation::ChooseUntilDone(d.Where, d.Caption, d.DFiletype, MFileLocation::Purpose::Save, d.Visible,
                                          [&d] { d.BOk_Click(); });
}
