/*
 * Loads and saves program files for the shell and sets the base folders. Loads go through
 * LoadName, which turns the given name into a path and stops the line when no file is there. Saves
 * pass the name on as typed, and the HEX and S-record saves take parameters left out from the
 * stored save settings. A bad parameter rejects the line, while the result of a file operation
 * goes into handlerResult.
 */
#include "shell/FileCommands.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/TerminalLog.h"
#include "files/MLoadSave.h"
#include "shell/MExecutor.h"
#include "shell/MVariables.h"

namespace MCommands {

// With index 16 both "dump.hex" and "dump" become "dump000010.hex". Only the first dot counts, so
// "a.b.hex" gives "a000010.b.hex".
QString IndexedFileName(const QString &name, int32_t index) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString digits = MMisc::HexPad(index, 6);
    return dot < 0 ? name + digits + QStringLiteral(".hex") : name.left(dot) + digits + name.mid(dot);
}

} // namespace MCommands

namespace MCommands::Shell {

namespace {

// Parameter i as its rounded decimal value, or the stored save setting.
int32_t DecimalOr(const CommandCall &c, int i, int32_t stored) { return c.count() > i ? c.arg(i).DecimalValue : stored; }

// The save dialog's format codes 20 and 32 are the HEX address-record types 2 and 4.
int32_t AddressRecordType(int32_t format) { return format == 20 ? 2 : format == 32 ? 4 : format; }

// `first` is the place of the optional record size, and the format follows it. SaveHex passes 1,
// SaveIndexed 2 because its variable stands in between.
void SaveHexAs(CommandCall &c, const QString &file, int first) {
    const auto &s = MPreferences::SaveAsSettings;
    c.handlerResult = MCommands::SaveHexFile(file, DecimalOr(c, first, s.RecordSize),
                                             AddressRecordType(DecimalOr(c, first + 1, s.Format)));
}

// The name under the load folder; a file that is not there rejects the line,
// with the path looked for, before the load operation could report it.
bool LoadName(CommandCall &c, QString &resolved) {
    resolved = MMisc::LoadPath(c.text(0));
    if (MMisc::FileExists(resolved, false))
        return true;
    Text2Buffer(MMisc::FileNotFound(c.text(0), resolved) + MMisc::NewLine());
    c.status = IllegalParameters;
    return false;
}

} // namespace

void LoadHex(CommandCall &c) {
    QString file;
    if (LoadName(c, file))
        c.handlerResult = MCommands::LoadHexFile(file);
}

void LoadSRec(CommandCall &c) {
    QString file;
    if (LoadName(c, file))
        c.handlerResult = MCommands::LoadSRecFile(file);
}

void LoadBin(CommandCall &c) {
    const int32_t offset = c.count() >= 2 ? MMisc::HexToLong(c.text(1)) : 0;
    QString file;
    // The file is looked for before the offset is judged, so a line with both wrong reports the
    // missing file.
    if (!LoadName(c, file))
        return;
    if (offset < 0) {
        c.status = IllegalParameters;
        return;
    }
    c.handlerResult = MCommands::LoadBinFile(file, offset);
}

void SaveHex(CommandCall &c) { SaveHexAs(c, c.text(0), 1); }

void SaveSRec(CommandCall &c) {
    const auto &s = MPreferences::SaveAsSettings;
    // The format goes through unchanged here; AddressRecordType applies to HEX saves.
    c.handlerResult = MCommands::SaveSRecFile(c.text(0), DecimalOr(c, 1, s.RecordSize), DecimalOr(c, 2, s.Format));
}

void SaveBin(CommandCall &c) {
    // -1 tells the save that no fill was given, so a negative value that was given is rejected
    // instead of being passed on with the same meaning.
    const int32_t fill = c.count() >= 2 ? MMisc::HexToLong(c.text(1)) : -1;
    if (c.count() >= 2 && fill < 0) {
        c.status = IllegalParameters;
        return;
    }
    c.handlerResult = MCommands::SaveBinFile(c.text(0), fill);
}

void SaveIndexed(CommandCall &c) {
    // The second parameter has to name a variable; its current value becomes the index in the file
    // name.
    const int16_t v = MVariables::GetVariableIndex(c.text(1));
    if (v < 0) {
        c.status = IllegalParameters;
        return;
    }
    SaveHexAs(c, IndexedFileName(c.text(0), MVariables::ScriptVariables[size_t(v)]), 2);
}

void SetPath(CommandCall &c) {
    // The kind is matched without regard to case; the folder is stored as typed.
    const QString kind = c.text(0).toUpper();
    QString *target = kind == QLatin1String("LOAD")     ? &MPreferences::PathLoad
                      : kind == QLatin1String("SAVE")   ? &MPreferences::PathSave
                      : kind == QLatin1String("SCRIPT") ? &MPreferences::PathScript
                      : kind == QLatin1String("LOG")    ? &MPreferences::PathLog
                                                        : nullptr;
    if (!target)
        return Reject(c);
    *target = c.text(1);
}

} // namespace MCommands::Shell
