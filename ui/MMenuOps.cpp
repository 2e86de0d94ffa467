/*
 * Guards the flash commands by the connection state and runs two input loops that hand a checked
 * value on to MCommands. Each loop repeats the box, the parsing and the message until the text
 * passes; -1 from HexToLong stands for text that is no number.
 */
#include "ui/MMenuOps.h"

#include "core/MEditOps.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/MRelocate.h"
#include "platform/Platform.h"

namespace MMenuOps {

bool FlashGuard() {
    if (MRunState::TargetState() == MRunState::Connected)
        return true;
    Text2Buffer(QStringLiteral("*ERROR: Not connected to Monitor") + MMisc::NewLine());
    return false;
}

void FillInputLoop() {
    for (;;) {
        const QString text = platform::dialogs().InputBox(QStringLiteral("Fill Value:"), QString(), QStringLiteral("0"));
        const int32_t value = MMisc::HexToLong(text);
        if (value == -1 || text.size() >= 5) {
            platform::dialogs().MsgBox(QStringLiteral("No valid hexadecimal number !"), platform::MsgButtons::Ok);
            continue;
        }
        // The number of digits typed picks the width, not the value: "FF" fills bytes with FF,
        // "0FF" fills words with 00FF. Empty text fills nothing.
        if (!text.isEmpty())
            MCommands::FillSelection(value, text.size() >= 3 ? 1 : 0);
        return;
    }
}

void RelocateInputLoop() {
    for (;;) {
        const QString text =
            platform::dialogs().InputBox(QStringLiteral("Relocate Monitor to Address:"), QString(), QStringLiteral("0"));
        const int32_t value = MMisc::HexToLong(text.toUpper());
        if (text.size() > 6 || value == -1) {
            platform::dialogs().MsgBox(QStringLiteral("No 6-digit hexadecimal number !"), platform::MsgButtons::Ok);
            continue;
        }
        if (!text.isEmpty())
            MCommands::RelocateMonitor(value);
        return;
    }
}

} // namespace MMenuOps
