/*
 * Moves the script rows between the settings and the dialog, and starts an editor on a row's file.
 * A search remembers its row first, because the file arrives later through a callback that names
 * no row. Edits stay in the rows until OK has checked them all; only then are the settings written
 * and the main window's buttons refreshed.
 */
#include "ui/MAssignScript.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "ui/FFileLoad.h"

#include <QProcess>

namespace {
// The program that opens a file the way the desktop would.
QString DesktopOpener() {
#if defined(Q_OS_WIN)
    return QStringLiteral("notepad.exe");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}
} // namespace

void AssignScript::get_preferences() {
    using namespace MPreferences;
    for (size_t i = 0; i < Rows; ++i) {
        const bool assigned = UserScriptAssigned[i] != 0;
        TName[i] = assigned ? UserScriptName[i] : QString();
        TFilename[i] = assigned ? UserScriptFile[i] : QString();
    }
}

void AssignScript::AssignNew(const QString &filename) {
    // The index needs no check here: searchRow_ starts at 0 and BSearch_Click stores only rows
    // within range.
    TFilename[size_t(searchRow_)] = filename;
    TName[size_t(searchRow_)] = MMisc::FileNameOnly(filename);
}

void AssignScript::BSearch_Click(int row) {
    if (row < 0 || row >= Rows)
        return;
    searchRow_ = row;
    // The callback keeps a pointer to this object, which must therefore still exist when a file is
    // chosen.
    FFileLoad::Open(FFileLoad::UserScript, [this](const QString &path) { AssignNew(path); });
}

QStringList AssignScript::EditorCommand(const QString &path) {
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        // Splitting lets a variable carry options: "vim -n" gives vim, -n and the path. A variable
        // that is unset or blank yields an empty list, and the next one is tried.
        QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
        if (!command.isEmpty())
            return command << path;
    }
    return {DesktopOpener(), path};
}

void AssignScript::BEdit_Click(int row) {
    if (row < 0 || row >= Rows || TFilename[size_t(row)].isEmpty())
        return;
    const QString path = MMisc::NativePath(MMisc::AppPath(TFilename[size_t(row)]));
    QStringList command = EditorCommand(path);
    // EditorCommand returns at least a program and the path, so taking the first entry is valid.
    const QString program = command.takeFirst();
    if (!platform::processStarter().StartDetached(program, command, MMisc::ProgramFolder()))
        Text2Buffer(QStringLiteral("*ERROR: The editor ") + program + QStringLiteral(" could not be started for ") +
                    path + MMisc::NewLine());
}

bool AssignScript::BOk_Click() {
    using namespace MPreferences;
    // Checking runs as a pass of its own, so a missing file in row 5 leaves rows 1 to 4 unstored
    // too.
    for (int i = 0; i < Rows; ++i)
        if (!TFilename[size_t(i)].isEmpty() && !MMisc::FileExists(TFilename[size_t(i)], false)) {
            platform::dialogs().MsgBox(QStringLiteral("User Skript File No. ") + QString::number(i + 1) +
                                           QStringLiteral(" does not exist "),
                                       platform::MsgButtons::Ok, platform::MsgIcon::Critical);
            return false;
        }
    for (size_t i = 0; i < Rows; ++i) {
        const bool assigned = !TFilename[i].isEmpty();
        // A row without a file loses its name as well, whatever was typed there.
        UserScriptName[i] = assigned ? TName[i] : QString();
        UserScriptFile[i] = TFilename[i];
        UserScriptAssigned[i] = assigned ? 1 : 0;
    }
    mainView().RefreshFeatureButtons();
    return true;
}
