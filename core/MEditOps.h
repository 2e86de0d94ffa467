#pragma once
// Edit operations on the memory image over the selection list: copy, cut and
// paste inside the image, fills, unread, and the selection edits with redraw.
#include <cstdint>

namespace MCommands {

// Write-protected bytes (the relocated monitor) are never changed by the
// user's edits; only the monitor's own moves write over them.
enum class Protection { Keep, Overwrite };

int16_t EditCopy();
int16_t EditCut();
// Refused with an error line, changing nothing, when the pasted ranges would
// leave the image or change a protected byte.
int16_t EditPaste(int32_t address, Protection protection = Protection::Keep);
void SelectRange(int32_t start, int32_t end);
// The warning for a range that the full selection list cannot take.
void WarnSelectionListFull();
void ClearSelection();
int16_t MoveSelection(int32_t index, int32_t displacement);
int16_t RemoveSelection(int32_t index);
// The fills refuse a selection beyond the image or with a protected byte.
int16_t FillSelection(int32_t value, int32_t wordMode);
int16_t RandomFillSelection();
int16_t UnreadSelection();

} // namespace MCommands
