/*
 * Keeps the recent-script list in order and turns a button or list index into a file that exists.
 * Both lookups end in Existing, which reports a missing file, while a bad index or an unassigned
 * button gives nothing without a message.
 */
#include "ui/MScriptLists.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"

namespace MScriptLists {

namespace {
std::optional<QString> Existing(const QString &file) {
    if (MMisc::FileExists(file, false))
        return file;
    Text2Buffer(QStringLiteral("*ERROR: Script File not found") + MMisc::NewLine());
    return std::nullopt;
}
} // namespace

void SetLastScriptFile(const QString &filename) {
    using MPreferences::LastScriptFile;
    constexpr int used = MPreferences::RecentScriptCount;
    int found = -1;
    for (int i = 0; i < used; ++i)
        if (LastScriptFile[size_t(i)] == filename)
            found = i;   // the last match counts
    // Only the places above the old one move down: with A, B, C, D listed, choosing C gives C, A,
    // B, D. A new file pushes out the last entry. The argument must not refer to an element of the
    // list, since the shift overwrites elements before it is stored.
    for (int j = found >= 0 ? found : used - 1; j >= 1; --j)
        LastScriptFile[size_t(j)] = LastScriptFile[size_t(j - 1)];
    LastScriptFile[0] = filename;
    for (int i = 0; i < used; ++i)
        if (!LastScriptFile[size_t(i)].isEmpty())
            mainView().ShowRecentScriptItem(i, LastScriptFile[size_t(i)]);
}

std::optional<QString> UserScriptToRun(int index) {
    if (index < 0 || index >= MPreferences::UserScriptCount || !MPreferences::UserScriptAssigned[size_t(index)])
        return std::nullopt;
    return Existing(MPreferences::UserScriptFile[size_t(index)]);
}

std::optional<QString> RecentScriptToRun(int index) {
    if (index < 0 || index >= MPreferences::RecentScriptCount)
        return std::nullopt;
    return Existing(MPreferences::LastScriptFile[size_t(index)]);
}

} // namespace MScriptLists
