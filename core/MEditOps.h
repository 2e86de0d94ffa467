#pragma once
// Edit operations on the memory image over the selection list: copy, cut and
// paste inside the image, fills, unread, and the selection edits with redraw.
#include <cstdint>

namespace MCommands {

int16_t EditCopy();
int16_t EditCut();
int16_t EditPaste(int32_t address);
void SelectRange(int32_t start, int32_t end);
void ClearSelection();
int16_t MoveSelection(int32_t index, int32_t displacement);
int16_t RemoveSelection(int32_t index);
int16_t FillSelection(int32_t value, int32_t wordMode);
int16_t RandomFillSelection();
int16_t UnreadSelection();

} // namespace MCommands
