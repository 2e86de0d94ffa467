/*
 * Prints the documented commands group by group from the command table, and offers a self test
 * that prints a rotation whose right result is 0x38F00A.
 */
#include "shell/HelpCommands.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"
#include "shell/MExpressions.h"
#include "shell/MShellcommands.h"

namespace MCommands::Shell {

void Help(CommandCall &) {
    using namespace MShellcommands;
    // Starting at 1 leaves the first group without a heading. A heading is printed at each change
    // of group, so the entries of one group must stand together in the table or it would appear
    // again.
    int32_t lastGroup = 1;
    for (int i = 0; i < CommandCount; ++i) {
        const ShellCommandEntry &e = CommandTable[size_t(i)];
        if (!e.Documented)
            continue;
        if (e.Group != lastGroup) {
            Text2Buffer(MMisc::NewLine());
            Line(GroupHeading[size_t(e.Group)]);
            Line(QString(35, QLatin1Char('*')));
            lastGroup = e.Group;
        }
        Line(e.Description + QStringLiteral(": ") + e.Usage);
    }
    Line(QStringLiteral(" "));
}

// A38F00h rotated left by 4 within 24 bits.
void SelfTest(CommandCall &) { Line(MMisc::HexPad(MScript::RotateLeft(0xA38F00, 4, 24), 6)); }

} // namespace MCommands::Shell
