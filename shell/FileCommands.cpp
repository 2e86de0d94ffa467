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

void LoadSRec(CommandCall &c) {
    QString file;
    if (LoadName(c, file))
        c.handlerResult = MCommands::LoadSRecFile(file);
}

void LoadBin(CommandCall &c) {
    const int32_t offset = c.count() >= 2 ? MMisc::HexToLong(c.text(1)) : 0;
    QString file;
    if (!LoadName(c, file))
        return;
    if (offset < 0) {
        c.status = IllegalParameters;
        return;
    }
    c.handlerResult = MCommands::LoadBinFile(file, offset);
}

} // namespace MCommands::Shell
