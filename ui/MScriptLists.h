#pragma once
// The recent-script list with its Script-menu entries, and the files that a
// user-script button or a recent-script entry runs.
#include <QString>
#include <optional>

namespace MScriptLists {

// Puts the file at the head of the 16 most recent scripts (moved there when
// it is listed already) and shows the menu entries of every filled place.
void SetLastScriptFile(const QString &filename);

// The script that user-script button `index` runs: nothing when it is not
// assigned, and nothing after "*ERROR: Script File not found" when its file
// is missing.
std::optional<QString> UserScriptToRun(int index);
// The same for entry `index` of the recent-script list.
std::optional<QString> RecentScriptToRun(int index);

} // namespace MScriptLists
