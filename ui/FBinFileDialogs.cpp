/*
 * Loads and saves binary files through two dialogs that live as single instances. In both,
 * get_preferences fills the state from the settings, the view changes it, and BOk_Click stores the
 * location, checks the texts and hands path and number to MCommands. What get_preferences does not
 * reset, such as the fill byte, stays from one opening to the next.
 */
#include "ui/FBinFileDialogs.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "files/MLoadSave.h"
#include "platform/Platform.h"

namespace {

QStringList BinaryTypes() { return {QStringLiteral("Binary files (*.bin)"), QStringLiteral("All Files (*.*)")}; }

// A reference, so that the assignment in set_preferences changes the settings' own slot.
MPreferences::LoadSlotRecord &BinarySlot() { return MPreferences::LoadSlot[MPreferences::LoadBinary]; }

} // namespace

FBinFileLoad &FBinFileLoad::instance() {
    static FBinFileLoad dialog;
    return dialog;
}

void FBinFileLoad::get_preferences() {
    DFiletype = BinaryTypes();
    TOffset = QStringLiteral("000000");
    FocusFilename = true;
    const MPreferences::LoadSlotRecord &s = BinarySlot();
    // The file last loaded is offered again where its folder still is.
    if (!MFileLocation::Restore(Where, s.LoadFolder, s.LoadTypeIndex, s.LoadFileName, int(DFiletype.size())))
        Where.name.clear();
}

void FBinFileLoad::set_preferences() {
    const MFileLocation::Stored stored = MFileLocation::Store(Where);
    BinarySlot() = {stored.drive, stored.folder, stored.typeIndex, Where.name};
}

void FBinFileLoad::BBrowse_Click() {
    MFileLocation::Browse(Where, QStringLiteral("Load"), DFiletype, MFileLocation::Purpose::Open);
}

void FBinFileLoad::BOk_Click() {
    // Stored ahead of the checks, so the location is remembered even when the input is then
    // refused.
    set_preferences();
    if (Where.name.isEmpty()) {
        platform::dialogs().MsgBox(QStringLiteral("Please select a file !"), platform::MsgButtons::Ok);
        return;
    }
    // A negative result marks a text that is no valid number; "1000" gives 4096.
    const int32_t offset = TOffset.isEmpty() ? 0 : MMisc::HexToLong(TOffset);
    if (offset < 0) {
        platform::dialogs().MsgBox(QStringLiteral("The address offset must be a valid hexadecimal value !"),
                                   platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        return;
    }
    Visible = false;
    MCommands::LoadBinFile(Where.FullPath(), offset);
}

FBinFileSave &FBinFileSave::instance() {
    static FBinFileSave dialog;
    return dialog;
}

void FBinFileSave::get_preferences() {
    DFiletype = BinaryTypes();
    const MPreferences::SaveAsRecord &s = MPreferences::SaveAsSettings;
    // The settings keep no name for saving, so the dialog's own current name is passed in.
    MFileLocation::Restore(Where, s.Folder, s.TypeIndex, Where.name, int(DFiletype.size()));
    FocusFilename = true;
}

void FBinFileSave::set_preferences() {
    const MFileLocation::Stored stored = MFileLocation::Store(Where);
    // Written member by member, which leaves the rest of the shared record as it is.
    MPreferences::SaveAsRecord &s = MPreferences::SaveAsSettings;
    s.Drive = stored.drive;
    s.Folder = stored.folder;
    s.TypeIndex = stored.typeIndex;
}

void FBinFileSave::BBrowse_Click() {
    MFileLocation::Browse(Where, QStringLiteral("Save Binary File"), DFiletype, MFileLocation::Purpose::Save);
}

void FBinFileSave::BOk_Click() {
    set_preferences();
    if (Where.name.isEmpty()) {
        platform::dialogs().MsgBox(QStringLiteral("Please insert a filename !"), platform::MsgButtons::Ok);
        FocusFilename = true;
        return;
    }
    // With type 0 "dump" becomes "dump.bin", while "dump.hex" stays. This has to come before
    // FullPath, so that the overwrite question and the save see the final name.
    if (Where.typeIndex == 0 && !Where.name.contains(QLatin1Char('.')))
        Where.name += QStringLiteral(".bin");
    // -1 stands for no fill, hence the separate test for an empty box below: "FF" gives 255 and
    // passes, "100" gives 256 and is refused.
    const int32_t fill = TFillchar.isEmpty() ? -1 : MMisc::HexToLong(TFillchar);
    if (!TFillchar.isEmpty() && (fill < 0 || fill > 255)) {
        platform::dialogs().MsgBox(QStringLiteral("Fillchar must be a valid hexadecimal byte value !"),
                                   platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        return;
    }
    const QString path = Where.FullPath();
    // True ends the save with nothing written and the dialog still open. Asked last, so the
    // question comes up only for input that has passed the checks.
    if (MMisc::FileExists(path, true))
        return;
    MCommands::SaveBinFile(path, fill);
    Visible = false;
}
