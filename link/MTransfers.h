#pragma once
// Moving the selected ranges between the memory image and target memory
// through the running monitor, in blocks of at most 1024 bytes.
#include <QString>
#include <cstdint>

namespace MCommands {

constexpr int32_t TransferBlockLength = 1024;

// 0 every block written; -1 a block failed; -100 not connected; -101 no WRITEBLOCK.
int16_t DownloadSelection();
// index -1 reads every range, 0 .. count-1 that range only, anything else
// nothing. 0, -1 (a block read failed, the link counts as lost), -100, -101.
int16_t UploadSelection(int32_t &index);
// Differences go to the log, or to the report file when a name is given.
// 0 when the walk ran to its end (also when bytes differ; the summary line
// holds the counts) or was stopped with Esc; -1 a block read failed or the
// report file could not be written; -100, -101.
int16_t CompareSelection(const QString &fileName);

} // namespace MCommands
