/*
 * Holds the command list, the selected row and the texts shown for it. get_commands and Select
 * both end in RefreshInfo, which keeps the description, usage and parameters in step with row_.
 * row_ is either -1 or a valid index into lines_, and Takeit and RefreshInfo rely on that.
 */
#include "shell/MCommandSelection.h"

#include "shell/MShellcommands.h"

void CommandSelection::get_commands() {
    using MShellcommands::CommandTable;
    lines_.clear();
    int32_t group = 1;
    for (int16_t i = 0; i < MShellcommands::CommandCount; ++i) {
        const MShellcommands::ShellCommandEntry &e = CommandTable[size_t(i)];
        if (!e.Documented)
            continue;
        if (e.Group != group) {
            lines_ << QString() << MShellcommands::GroupHeading[size_t(e.Group)] << QString(58, QLatin1Char('*'));
            group = e.Group;
        }
        lines_ << e.Name;
    }
    // The old row would point into a list that has just been refilled.
    row_ = -1;
    RefreshInfo();
}

void CommandSelection::Select(int row) {
    row_ = row >= 0 && row < lines_.size() ? row : -1;
    RefreshInfo();
}

QString CommandSelection::Takeit() const { return row_ >= 0 ? lines_[row_] : QString(); }

void CommandSelection::RefreshInfo() {
    description_.clear();
    usage_.clear();
    parameters_.clear();
    // Headings and blank lines are told from commands by looking their text up in the table; the
    // fields cleared above then stay empty.
    const int16_t i = row_ >= 0 ? MShellcommands::FindCommand(lines_[row_]) : int16_t(-1);
    if (i < 0)
        return;
    const MShellcommands::ShellCommandEntry &e = MShellcommands::CommandTable[size_t(i)];
    description_ = e.Description;
    usage_ = e.Usage;
    for (int p = 0; p < e.ParamCount; ++p)
        parameters_ << e.Parameters[size_t(p)].Name + QLatin1Char('\t') + e.Parameters[size_t(p)].Description;
}
