/*
 * Reads parameters for the command handlers and builds the text of the print and message commands.
 * PieceText tries each parameter as a variable, then as an SFR, and last as plain text, so a text
 * that names an SFR is replaced by the register's word. Reject marks an unusable line in status,
 * whereas Busy marks a failed operation in handlerResult; a handler returns right after either.
 */
#include "shell/ShellHandlers.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"
#include "core/MSfrDefs.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"
#include "shell/MExpressions.h"
#include "shell/MExecutor.h"
#include "shell/MVariables.h"

namespace MCommands::Shell {

using MVariables::ScriptVariables;

void Line(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

void Reject(CommandCall &c) { c.status = IllegalParameters; }

// Relies on the index found by the parameter analysis, where VarOrHexByText parses the text again.
int32_t VarOrHex(const CommandCall &c, int i) {
    const ParamAnalysisRecord &a = c.arg(i);
    return a.IsVariable ? ScriptVariables[size_t(a.VariableIndex)] : MMisc::HexToLong(a.Text);
}

int32_t VarOrHexByText(const CommandCall &c, int i) {
    const int16_t v = MVariables::GetVariableIndex(c.text(i));
    return v >= 0 ? ScriptVariables[size_t(v)] : MMisc::HexToLong(c.text(i));
}

bool IndexParam(const CommandCall &c, int i, int32_t &value) {
    if (c.arg(i).IsVariable) {
        const int16_t v = MVariables::GetVariableIndex(c.text(i));
        // The analysis can flag a text that the strict parser refuses, such as "%100"; value is
        // then left unchanged.
        if (v < 0)
            return false;
        value = ScriptVariables[size_t(v)];
        return true;
    }
    value = c.arg(i).DecimalValue;
    return true;
}

QString PieceText(const CommandCall &c, const PieceRules &rules) {
    QString out;
    for (int i = 0; i < c.count(); ++i) {
        const int16_t v = MVariables::GetVariableIndex(c.text(i));
        if (v >= 0) {
            out += MMisc::HexPad(ScriptVariables[size_t(v)], rules.variableDigits);
            continue;
        }
        if (MPreferences::GetSfrIndex(c.text(i)) >= 0) {
            const int32_t word = MCommands::ReadSfrWord(c.text(i));
            // A negative word is a failed read; the remaining pieces are still added.
            if (word >= 0)
                out += MMisc::HexPad(word, 4);
            else
                platform::dialogs().MsgBox(QStringLiteral("Error reading SFR (maybe not connected)"));
            continue;
        }
        const QString piece = MMisc::StripQuotes(c.text(i));
        out += rules.textLead;
        out += rules.timeStamp && piece.toUpper() == QLatin1String("TIMESTAMP") ? MCommands::GetTimeStamp() : piece;
    }
    return out;
}

// The target operations check it on their own.
bool Busy(CommandCall &c) {
    if (!MCommands::RefuseWhileBusy())
        return false;
    c.handlerResult = -1;
    return true;
}

} // namespace MCommands::Shell
