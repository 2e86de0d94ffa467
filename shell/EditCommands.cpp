/*
 * Turns the hex-editor and selection command lines into calls that work on the memory image and
 * the selection list. Handlers that take parameters read them first and reject the line before
 * anything is changed; the others just forward. Moving and removing a selection also hand the
 * operation's own status back through the call.
 */
#include "shell/EditCommands.h"

#include "core/MEditOps.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "shell/MVariables.h"
#include "ui/MListings.h"

namespace MCommands::Shell {

void Copy(CommandCall &) { MCommands::EditCopy(); }

void Cut(CommandCall &) { MCommands::EditCut(); }

void Paste(CommandCall &c) {
    const int32_t address = VarOrHex(c, 0);
    if (address < 0)
        return Reject(c);
    MCommands::EditPaste(address);
}

void FillMemory(CommandCall &c) {
    const int32_t value = VarOrHex(c, 0);
    if (value < 0)
        return Reject(c);
    // The second argument follows the size of the value: 0x12 passes 0, 0x1234 passes 1.
    MCommands::FillSelection(value, value > 0xFF ? 1 : 0);
}

void ClearMemory(CommandCall &) { MCommands::UnreadSelection(); }

void RandomFill(CommandCall &) { MCommands::RandomFillSelection(); }

void AddSelection(CommandCall &c) {
    const int32_t start = VarOrHex(c, 0), end = VarOrHex(c, 1);
    // Addresses from variables may lie beyond the image, which cannot hold them.
    if (!MMemory::InImage(start) || !MMemory::InImage(end))
        return Reject(c);
    MCommands::SelectRange(start, end);
}

void ClearSelections(CommandCall &) { MCommands::ClearSelection(); }

void ShowSelections(CommandCall &) { MCommands::ListSelections(); }

void MoveSelection(CommandCall &c) {
    int32_t index = 0;
    if (!IndexParam(c, 0, index))
        return Reject(c);
    // Read as hexadecimal first; when the text names a variable, that variable's value replaces
    // the result.
    int32_t displacement = MMisc::HexToLong(c.text(1));
    if (c.arg(1).IsVariable) {
        const int16_t v = MVariables::GetVariableIndex(c.text(1));
        if (v < 0)
            return Reject(c);
        displacement = MVariables::ScriptVariables[size_t(v)];
    }
    c.status = MCommands::MoveSelection(index, displacement);
}

void RemoveSelection(CommandCall &c) {
    int32_t index = 0;
    if (!IndexParam(c, 0, index))
        return Reject(c);
    c.status = MCommands::RemoveSelection(index);
}

} // namespace MCommands::Shell
