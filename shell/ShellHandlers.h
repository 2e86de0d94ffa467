#pragma once
// What every command handler works with: the call that analysed its line and
// the few parameter readers the groups share. A handler reads its parameters
// from its call, never from shared state, so a script that it starts cannot
// change them. Each row of the command table names its handler.
#include "shell/MParameters.h"
#include "shell/MShellcommands.h"

#include <QString>
#include <cstdint>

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

// One line through the output routine.
void Line(const QString &text);

// The line's parameters cannot be used (status -2).
void Reject(CommandCall &c);

// Parameter i as a variable's value when the analysis found a variable,
// else as hexadecimal (-1 when it is none).
int32_t VarOrHex(const CommandCall &c, int i);

// Parameter i as a variable's value when its text is a strict variable
// reference, else as hexadecimal.
int32_t VarOrHexByText(const CommandCall &c, int i);

// A selection index: a variable found from its text, or the decimal value.
// False when the text looks like a variable but is none.
bool IndexParam(const CommandCall &c, int i, int32_t &value);

// The pieces of the print and message commands joined without separators,
// one per parameter: a variable's value in upper-case hexadecimal of at least
// `variableDigits` digits; an SFR's word read from the target (a failed read
// says so in a message box and adds nothing); else `textLead` and the text
// without its enclosing quotes, or with `timeStamp` the time for TIMESTAMP.
struct PieceRules {
    int variableDigits;
    QString textLead;
    bool timeStamp;
};
QString PieceText(const CommandCall &c, const PieceRules &rules);

// True (the handler failed) while another exchange holds the link; for the
// handlers that send frames themselves.
bool Busy(CommandCall &c);

} // namespace MCommands::Shell
