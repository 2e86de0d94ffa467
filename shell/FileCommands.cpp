#include "shell/FileCommands.h"

#include "core/MMisc.h"
#include "files/MLoadSave.h"
#include "shell/MExecutor.h"

namespace MCommands::Shell {

namespace {

// The name under the load folder; a file that is not there rejects the line
// before the load operation could report it.
bool LoadName(CommandCall &c, QString &resolved) {
    resolved = MMisc::LoadPath(c.text(0));
    if (MMisc::FileExists(resolved, false))
        return true;
    c.status = IllegalParameters;
    return false;
}

} // namespace

void LoadHex(CommandCall &c) {
    QString file;
    if (LoadName(c, file))
        c.handlerResult = MCommands::LoadHexFile(file);
}

} // namespace MCommands::Shell
