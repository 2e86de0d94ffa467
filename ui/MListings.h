#pragma once
// Reports on the selection in the terminal pane: the list of its ranges and
// its listings, one line per unit, each range closed by a line of asterisks.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace MCommands {

enum class DumpMode : int16_t {
    Byte = 0,          // one byte per line
    Word = 1,          // the 16-bit little-endian value at each address
    Long = 2,          // the 32-bit little-endian value at each address
    Instruction = 3,   // the instruction's bytes and its assembler text
    Text = 4,          // 16 characters per line
    SwappedText = 5,   // 16 characters per line, the two bytes of each word swapped
};

void DumpSelection(DumpMode mode);

// The lines of a window's list at the rows, in list order, each followed by
// CR LF, replace the clipboard's text.
void CopyLinesToClipboard(const QStringList &lines, QList<int> rows);

// The little-endian value of `count` bytes from the address, two digits per
// byte, high byte first; a dot pair per byte when any of them has no value.
QString ValueText(int32_t address, int count);

// "Selection <i>: <start> to <end>" for every finished range.
int16_t ListSelections();

// "Selected Set: '<title>'" and one line per member of the set: its name,
// address and the word the image holds, read from the target just before
// while connected. -2 for a set that does not exist (nothing listed).
int16_t ShowSfrSet(int16_t set);

} // namespace MCommands
