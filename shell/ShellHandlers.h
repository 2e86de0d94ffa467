#pragma once
// The handlers behind the executor, selected by the command's code. A handler
// reads its parameters from the call that analysed its line, never from
// shared state, so a script that it starts cannot change them.
#include "shell/MParameters.h"
#include "shell/MShellcommands.h"

namespace MCommands::Shell {

struct CommandCall {
    const MShellcommands::ShellCommandEntry &entry;
    const CommandParameters &params;
    int32_t status = 0;          // a handler sets -2, -5 or -6 to reject the line
    int16_t handlerResult = 0;   // not 0: the operation failed

    int count() const { return params.ParamCount; }
    const QString &text(int i) const { return params.ParamText[size_t(i)]; }
    const ParamAnalysisRecord &arg(int i) const { return params.ParamAnalysis[size_t(i)]; }
};

void RunHandler(CommandCall &call);

} // namespace MCommands::Shell
