/*
 * Takes one shell line from text to result: it echoes the line with passwords hidden, parses it,
 * finds the command in the table, checks the number and types of the parameters, calls the
 * handler, reports errors and refreshes the views. The handler answers through the CommandCall,
 * with a status for a rejected line and a handlerResult for a failed operation. Both are folded
 * into one return value.
 */
#include "shell/MExecutor.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "shell/ShellHandlers.h"

namespace MCommands {

namespace {

using MShellcommands::CommandTable;
using MShellcommands::ShellCommandEntry;

// The command word: the line up to the first space or tab.
QString CommandWord(const QString &line) {
    qsizetype i = 0;
    while (i < line.size() && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t'))
        ++i;
    return line.left(i);
}

const ShellCommandEntry *FindEntry(const QString &word) {
    const int16_t i = MShellcommands::FindCommand(word);
    return i < 0 ? nullptr : &CommandTable[size_t(i)];
}

// A status without a text here gives an empty string, and the executor then prints no message for
// it.
QString StatusMessage(int32_t status) {
    switch (status) {
    case IllegalCommand: return QStringLiteral("*ERROR: Illegal command");
    case IllegalParameters: return QStringLiteral("*ERROR: Illegal parameters");
    case IllegalParameterCount: return QStringLiteral("*ERROR: Illegal number of parameters");
    case KernelFeatureMissing: return QStringLiteral("*ERROR: Feature not supported by this kernel");
    case ControllerNotSupported: return QStringLiteral("*ERROR: Feature not supported by this controller");
    default: return QString();
    }
}

bool IsPassword(const MShellcommands::ShellParameterInfo &info) {
    return info.Name.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

} // namespace

// For a command that takes exactly a unit and a password, "x U,abc" comes out as "x U,****", "x
// abc" as "x ****" and "x U,a,b" as "x U,****,****". The line comes back as it is when the command
// is unknown, has no password parameter or was typed without parameters.
QString MaskPasswords(const QString &line) {
    const ShellCommandEntry *e = FindEntry(CommandWord(line));
    if (!e)
        return line;
    int firstPassword = -1;
    for (int i = 0; i < e->ParamCount && firstPassword < 0; ++i)
        if (IsPassword(e->Parameters[size_t(i)]))
            firstPassword = i;
    const int start = MMisc::WordEnd(line, true);
    if (firstPassword < 0 || start >= line.size())
        return line;
    QStringList pieces = line.mid(start).split(QLatin1Char(','));
    const int count = int(pieces.size());
    // Parameters stand at their places only when the count fits the command:
    // with one left out the password may be first, with one too many it may
    // hold a comma. Then every piece that could be a password is hidden.
    const auto hidden = [&](int i) {
        if (count < e->MinParams)
            return true;
        // The test against ParamCount also keeps the index used below within the command's own
        // parameters.
        if (count > e->MaxParams || i >= e->ParamCount)
            return i >= firstPassword;
        return IsPassword(e->Parameters[size_t(i)]);
    };
    bool masked = false;
    for (int i = 0; i < count; ++i) {
        QString &piece = pieces[i];
        qsizetype b = 0;
        while (b < piece.size() && (piece[b] == QLatin1Char(' ') || piece[b] == QLatin1Char('\t')))
            ++b;
        // A blank piece stays as it is; a masked one keeps its leading blanks and gets four
        // asterisks whatever its length.
        if (hidden(i) && b < piece.size()) {
            piece = piece.left(b) + QStringLiteral("****");
            masked = true;
        }
    }
    return masked ? line.left(start) + pieces.join(QLatin1Char(',')) : line;
}

// The fields run from year to second at fixed width, so stamps sort by time as plain text.
QString GetTimeStamp() { return platform::Now().toString(QStringLiteral("yyyyMMdd_HHmmss")); }

// Returns the status when one is set, else the command's Code when the handler left a non-zero
// result, else 0. With `checkOnly` the line is not echoed and no handler runs, yet error messages
// are still printed.
int16_t ExecuteShellCommand(const QString &line, bool checkOnly) {
    const QString nl = MMisc::NewLine();
    if (!checkOnly)
        Text2Buffer(QLatin1Char('>') + MaskPasswords(line) + nl);

    // This call's own parameters: a nested call analyses its own line.
    const CommandParameters params = ParseParameters(line);
    const ShellCommandEntry *entry = FindEntry(CommandWord(line));
    int32_t status = IllegalCommand;
    int16_t handlerResult = 0;

    if (entry) {
        if (params.TooMany || params.ParamCount < entry->MinParams || params.ParamCount > entry->MaxParams) {
            status = IllegalParameterCount;
        } else {
            status = 0;
            // The loop goes on after a mismatch so that every wrong parameter gets its own
            // message; a single one is enough to keep the handler from running.
            for (int i = 0; i < params.ParamCount; ++i) {
                const auto &info = entry->Parameters[size_t(i)];
                const auto &a = params.ParamAnalysis[size_t(i)];
                if (MatchesType(a, info.Type) || (!info.AltType.isEmpty() && MatchesType(a, info.AltType)))
                    continue;
                QString msg = QStringLiteral("*ERROR: Parameter ") + QString::number(i + 1) +
                              QStringLiteral(" must be valid ") + info.Type;
                if (!info.AltType.isEmpty())
                    msg += QStringLiteral(" or ") + info.AltType;
                Text2Buffer(msg + nl);
                status = IllegalParameters;
            }
            if (!checkOnly && status == 0) {
                Shell::CommandCall call{*entry, params};
                entry->Handler(call);
                status = call.status;
                handlerResult = call.handlerResult;
            }
        }
    }

    // handlerResult can be non-zero only after a handler ran, so `entry` is not null where its
    // Code is read.
    const int16_t failure = handlerResult != 0 ? int16_t(entry->Code) : int16_t(0);
    if (status != 0) {
        const QString msg = StatusMessage(status);
        if (!msg.isEmpty())
            Text2Buffer(msg + nl);
        if (entry && (status == IllegalParameters || status == IllegalParameterCount))
            Text2Buffer(QStringLiteral("usage: ") + entry->Usage + nl);
    }
    const int16_t result = status != 0 ? int16_t(status) : failure;
    // The refresh follows rejected and check-only lines too, as long as the target is connected.
    if (MRunState::TargetState() == MRunState::Connected) {
        mainView().RefreshMemory();
        if (MPreferences::RefreshSfr != 0)
            mainView().RefreshSfrWindow();
    }
    return result;
}

} // namespace MCommands
