/*
 * Saves memory as an Intel hex or S-record file, taking either the current selections or one
 * address block. get_preferences and set_preferences move values between the dialog's state and
 * MPreferences::SaveAsSettings. Choosing a file type may set a default Format, but Format itself,
 * not the type, decides which writer runs. BOk_Click stores the settings first, then checks the
 * name, the record size and the target file before it calls a writer.
 */
#include "ui/FSaveAs.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "files/MFiles.h"
#include "files/MLoadSave.h"
#include "platform/Platform.h"

#include <cmath>

namespace {

constexpr int TypeHex = 0, TypeSRec = 1;

bool IsFormatCode(int16_t code) { return code == 19 || code == 20 || code == 28 || code == 32 || code == 37; }

// The decimal number at the start of the box, rounded; 0 when there is none.
// Beyond what the 16-bit setting holds it is -1, which no format takes.
int32_t RecordSizeOf(const QString &box) {
    // "16.6" gives 17 and "40000" gives -1. The range is tested on the double because converting a
    // value too large for int32_t would be undefined.
    const double v = std::nearbyint(MPreferences::LeadingNumber(box.trimmed()).value_or(0.0));
    return v >= 0 && v <= 32767 ? int32_t(v) : -1;
}

// An empty box counts 0.
int32_t AddressOf(const QString &box) { return MMisc::HexToLong(box); }

} // namespace

FSaveAs &FSaveAs::instance() {
    static FSaveAs dialog;
    return dialog;
}

int32_t FSaveAs::MaxRecordSize(int16_t code) {
    return IsHexFormat(code) ? MFiles::MaxHexRecordSize : MFiles::MaxSRecRecordSize(code);
}

void FSaveAs::initialize() {
    DFiletype = {QStringLiteral("Intel hex files (*.hex;*.h86)"), QStringLiteral("SRE files (*.sre)"),
                 QStringLiteral("All Files (*.*)")};
    // Needs the type list filled above, and comes before get_preferences so that Format already
    // has a default if the stored code is not a known one.
    DFiletype_Click(TypeHex);
    get_preferences();
}

void FSaveAs::get_preferences() {
    const MPreferences::SaveAsRecord &s = MPreferences::SaveAsSettings;
    TRecordsize = QString::number(s.RecordSize);
    TStartaddress = MMisc::HexPad(s.StartAddress, 6);
    TEndAddress = MMisc::HexPad(s.EndAddress, 6);
    FocusFilename = true;
    if (s.Mode == 0 || s.Mode == 1)
        OBySelection = s.Mode == 0;
    // Kept so that a failed Restore leaves the type as it was, still matching the Format set for
    // it.
    const int16_t before = Where.typeIndex;
    if (MFileLocation::Restore(Where, s.Folder, s.TypeIndex, s.FileName, int(DFiletype.size())))
        DFiletype_Click(Where.typeIndex);
    else
        Where.typeIndex = before;
    // The stored option wins over the type's default.
    if (IsFormatCode(s.Format))
        Format = s.Format;
}

void FSaveAs::set_preferences() {
    MPreferences::SaveAsRecord &s = MPreferences::SaveAsSettings;
    const int32_t size = RecordSizeOf(TRecordsize);
    // A value that does not fit leaves its stored setting unchanged. An empty address box does
    // fit: it counts as 0 and is stored.
    if (MPreferences::RecordSizeLimits.Holds(size))
        s.RecordSize = int16_t(size);
    if (AddressOf(TStartaddress) >= 0)
        s.StartAddress = AddressOf(TStartaddress);
    if (AddressOf(TEndAddress) >= 0)
        s.EndAddress = AddressOf(TEndAddress);
    s.FileName = Where.name;
    if (IsFormatCode(Format))
        s.Format = Format;
    s.Mode = OBySelection ? 0 : 1;
    const MFileLocation::Stored stored = MFileLocation::Store(Where);
    s.Drive = stored.drive;
    s.Folder = stored.folder;
    s.TypeIndex = stored.typeIndex;
}

void FSaveAs::DFiletype_Click(int index) {
    if (!TakeType(index))
        return;
    // The third type, all files, leaves Format as it is.
    if (index == TypeHex)
        Format = 32;
    else if (index == TypeSRec)
        Format = 37;
}

void FSaveAs::OBySelection_Click() {
    OBySelection = true;
    MPreferences::SaveAsSettings.Mode = 0;
}

void FSaveAs::OByBlock_Click() {
    OBySelection = false;
    MPreferences::SaveAsSettings.Mode = 1;
}

void FSaveAs::CheckAddress(QString &box) {
    if (AddressOf(box) != -1)
        return;
    platform::dialogs().MsgBox(QStringLiteral("No Hexadecimal number !"), platform::MsgButtons::Ok);
    box = QStringLiteral("0");
}

void FSaveAs::PadAddress(QString &box) {
    // "1A2" becomes "0001A2"; text that is not hexadecimal stays as typed, and CheckAddress is
    // what reports it.
    const int32_t v = AddressOf(box);
    if (v >= 0)
        box = MMisc::HexPad(v, 6);
}

void FSaveAs::BBrowse_Click() {
    const int16_t type = Where.typeIndex;
    if (MFileLocation::Browse(Where, QStringLiteral("Save File as"), DFiletype, MFileLocation::Purpose::Save) &&
        Where.typeIndex != type) {
        // Browse has already changed the type. The old one is put back so that DFiletype_Click
        // makes the change itself and sets Format with it. If the type did not change, this is
        // skipped and the user's Format survives.
        const int16_t chosen = Where.typeIndex;
        Where.typeIndex = type;
        DFiletype_Click(chosen);
    }
}

void FSaveAs::BOk_Click() {
    // Runs before the checks, so the settings are kept even when the save is then refused, and the
    // name is stored before an extension is added.
    set_preferences();
    if (Where.name.isEmpty()) {
        platform::dialogs().MsgBox(QStringLiteral("Please insert a filename !"), platform::MsgButtons::Ok);
        FocusFilename = true;
        return;
    }
    // What a record's count byte cannot carry is refused before anything
    // is asked or written.
    const int32_t size = RecordSizeOf(TRecordsize);
    const int32_t most = MaxRecordSize(Format);
    // set_preferences passes over an unfit size silently, so the box is checked here against the
    // limit of the current Format. An empty box reads as 0 and is refused too.
    if (size < 1 || size > most) {
        platform::dialogs().MsgBox(QStringLiteral("The record size must be 1 to %1 for this format !").arg(most),
                                   platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        return;
    }
    // The stored name stays as typed; the box shows the name written.
    if (!Where.name.contains(QLatin1Char('.')) && Where.typeIndex == TypeHex)
        Where.name += IsHexFormat(Format) ? QStringLiteral(".hex") : QStringLiteral(".sre");
    // Built after the extension is added, so the existence test and the writer use the same name.
    const QString path = Where.FullPath();
    if (MMisc::FileExists(path, true))
        return;
    const int32_t hexType = Format == 20 ? 2 : 4;
    if (!OBySelection) {
        // An address that cannot be read counts as 0 here, although set_preferences left its
        // stored setting alone.
        const int32_t start = std::max(AddressOf(TStartaddress), 0);
        const int32_t end = std::max(AddressOf(TEndAddress), 0);
        if (IsHexFormat(Format))
            MFiles::WriteHexBlock(path, start, end, size, hexType);
        else
            MFiles::WriteSRecBlock(path, start, end, size, Format);
    } else if (IsHexFormat(Format)) {
        MCommands::SaveHexFile(path, size, hexType);
    } else {
        MCommands::SaveSRecFile(path, size, Format);
    }
    Visible = false;
}
