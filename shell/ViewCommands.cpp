#include "shell/ViewCommands.h"

#include "core/MPreferences.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "ui/MListings.h"

namespace MCommands::Shell {

void RefreshSfr(CommandCall &c) {
    if (c.count() == 0) {
        mainView().RefreshSfrWindow();
        return;
    }
    const QString s = c.text(0).toUpper();
    if (s == QLatin1String("1") || s == QLatin1String("ON"))
        MPreferences::RefreshSfr = 1;
    else if (s == QLatin1String("0") || s == QLatin1String("OFF"))
        MPreferences::RefreshSfr = 0;
    else
        Reject(c);
}

void ClearTerminalWindow(CommandCall &) { TerminalLog::instance().ClearTerminal(); }

void ViewAssembler(CommandCall &) { MCommands::DumpSelection(MCommands::DumpMode::Instruction); }

} // namespace MCommands::Shell
