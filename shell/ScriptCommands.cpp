/*
 * Carries out the commands that steer a script: timed waits, dialogs, assignments and nested
 * scripts. Values pass between them through the global ScriptVariables: assignment and input store
 * there, while the waits and Poll read from there. The waiting loops keep handling events and test
 * WaitStopped, so Esc or a request to exit can end them early. A line that cannot be used is
 * reported in c.status, a failed poll in c.handlerResult.
 */
#include "shell/ScriptCommands.h"

#include "core/MExit.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/MainView.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MExpressions.h"
#include "shell/MScript.h"
#include "shell/MVariables.h"

#include <algorithm>

namespace MCommands {

// Splits at the first "=" and tries the left side as a variable, then as an SFR name. A variable
// is set locally, while an SFR is written to the target through the port.
int16_t AssignValue(QString &text) {
    text = MMisc::RemoveBlanks(text, false).toUpper();
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return -1;
    const QString left = text.left(eq);
    const QString right = text.mid(eq + 1);

    const int16_t variable = MVariables::GetVariableIndex(left);
    if (variable >= 0) {
        const int32_t r = MScript::EvaluateExpression(right);
        // A negative result counts as a failed evaluation, so the variable keeps its old value.
        if (r < 0)
            return -1;
        MVariables::ScriptVariables[size_t(variable)] = r;
        return 0;
    }
    if (!left.isEmpty() && MPreferences::GetSfrIndex(left) >= 0) {
        const int32_t sfrAddress = MPreferences::GetSfrAddress(left);
        const int32_t r = MScript::EvaluateExpression(right);
        if (r < 0)
            return -1;
        return FComPort::instance().Cmd_WriteWord(sfrAddress, r) >= 0 ? 0 : -1;
    }
    return -1;
}

} // namespace MCommands

namespace MCommands::Shell {

namespace {

// Esc (the script stops after the command anyway) and a request to end the
// program end a wait early.
bool WaitStopped() { return MRunState::UserAbort != 0 || MExit::ExitRequested(); }

// A wait in the event loop until the monotonic clock reaches the end.
void WaitMs(int64_t ms) {
    // The end is fixed once, so time spent handling events does not lengthen the wait.
    const qint64 end = platform::MonotonicMs() + ms;
    for (;;) {
        const qint64 left = end - platform::MonotonicMs();
        if (left <= 0 || WaitStopped())
            return;
        // Slices of at most 100 ms let WaitStopped be tested regularly: a wait of 250 ms asks for
        // 100, 100 and then about 50.
        platform::WaitForEvents(int(std::min<qint64>(left, 100)));
    }
}

// The 64-bit result keeps the product in Delay from overflowing: 3,000,000 seconds become
// 3,000,000,000 ms, more than an int32_t holds. A negative variable gives no wait at all.
int64_t Amount(const CommandCall &c) {
    const ParamAnalysisRecord &a = c.arg(0);
    return a.IsVariable ? MVariables::ScriptVariables[size_t(a.VariableIndex)] : a.DecimalValue;
}

} // namespace

void Delay(CommandCall &c) { WaitMs(Amount(c) * 1000); }

void DelayMs(CommandCall &c) { WaitMs(Amount(c)); }

void Pause(CommandCall &) {
    platform::dialogs().MsgBox(QStringLiteral("Please klick to the OK Button to continue"));
}

// Each text piece starts with a carriage return, while a value is appended directly to what
// precedes it; a variable holding 1F shows as 00001F.
void Message(CommandCall &c) { platform::dialogs().MsgBox(PieceText(c, {6, QStringLiteral("\r"), false})); }

void CMessage(CommandCall &c) { mainView().ShowMessageWindow(PieceText(c, {4, QStringLiteral("\r"), false})); }

void Poll(CommandCall &c) {
    const int32_t address = VarOrHexByText(c, 0), mask = VarOrHexByText(c, 1), value = VarOrHexByText(c, 2);
    if (address < 0 || mask < 0 || value < 0)
        return Reject(c);
    if (Busy(c))
        return;
    const QString where = MMisc::HexPad(address, 6);
    const qint64 end = platform::MonotonicMs() + MPreferences::PollTimeout;
    // The word is compared before the stop and time tests, so at least one read takes place
    // however short the limit is.
    for (;;) {
        const int32_t word = FComPort::instance().Cmd_ReadWord_Value(address);
        if (word < 0) {
            Line(QStringLiteral("*ERROR: _poll: the word at ") + where + QStringLiteral(" could not be read"));
            c.handlerResult = -1;
            return;
        }
        // Both sides are masked, so bits of value outside the mask do not matter: mask 00F0 with
        // value 1234 accepts 0030 as well as FF3F.
        if ((word & mask) == (value & mask))
            return;
        platform::DoEvents();
        if (WaitStopped()) {
            Line(QStringLiteral("*_poll stopped"));
            c.handlerResult = -1;
            return;
        }
        if (platform::MonotonicMs() >= end) {
            Line(QStringLiteral("*ERROR: _poll: the word at ") + where + QStringLiteral(" read ") +
                 MMisc::HexPad(word, 4) + QStringLiteral(", not ") + MMisc::HexPad(value & mask, 4) +
                 QStringLiteral(" under the mask ") + MMisc::HexPad(mask, 4) + QStringLiteral(", within ") +
                 QString::number(MPreferences::PollTimeout) + QStringLiteral(" ms"));
            c.handlerResult = -1;
            return;
        }
    }
}

void Input(CommandCall &c) {
    const int16_t variable = MVariables::GetVariableIndex(c.text(1));
    if (variable < 0)
        return Reject(c);
    int32_t &target = MVariables::ScriptVariables[size_t(variable)];
    if (c.count() >= 3) {
        if (c.text(2).toUpper() != QLatin1String("YESNO")) {
            c.status = IllegalParameterCount;
            return;
        }
        // Yes stores 1 and any other answer 0.
        target = platform::dialogs().MsgBox(c.text(0), platform::MsgButtons::YesNo) == platform::MsgResult::Yes;
        return;
    }
    // Whatever the prompt says, the answer is shown as typed and goes only
    // into the variable.
    const QString answer =
        platform::dialogs().InputBox(MMisc::StripQuotes(c.text(0)), QString(), MMisc::HexPad(target, 6));
    const int32_t value = MMisc::HexToLong(answer);
    // A negative result means the answer was not hexadecimal; the line is rejected before target
    // is touched.
    if (value < 0) {
        c.status = IllegalParameterCount;
        return;
    }
    target = value;
}

void Assign(CommandCall &c) {
    // A copy, because AssignValue rewrites its argument and the call's parameters are const.
    QString text = c.text(0);
    if (AssignValue(text) != 0)
        c.status = IllegalParameters;
}

void ExecuteSubScript(CommandCall &c) {
    const QString file = MMisc::ScriptPath(c.text(0));
    if (!MMisc::FileExists(file, false)) {
        c.status = IllegalParameters;
        return;
    }
    int16_t goOn = 0;
    if (c.count() >= 2) {
        const QString s = c.text(1).toUpper();
        // The switch may be written as a number or a word. Starting at -1 keeps n from matching 0
        // or 1 by accident, and a number such as 2 falls through to the rejection.
        double n = -1;
        const bool number = MCommands::ReadDecimal(s, n);
        if ((number && n == 1) || s == QLatin1String("ON"))
            goOn = 1;
        else if ((number && n == 0) || s == QLatin1String("OFF"))
            goOn = 0;
        else {
            c.status = IllegalParameters;
            return;
        }
    }
    // Succeeds whatever the sub-script does: it reports its own errors.
    MScript::ExecuteScript(file, goOn);
}

void Quit(CommandCall &) { MCommands::ExitProgram(); }

} // namespace MCommands::Shell
