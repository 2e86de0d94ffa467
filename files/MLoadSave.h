#pragma once
// The load and save operations around the program-image readers and
// writers: wait cursor, the outcome in the terminal/log, and after a load
// the loaded data brought into view.
//
// Results: 0 done, -1 failed (file not found, not readable, or refused or
// not written by the writer), always with an "*ERROR: " line.
#include <QString>
#include <cstdint>

namespace MCommands {

// A relative name is taken in the program folder, for the existence test and
// the read alike.
int16_t LoadHexFile(const QString &fileName);
int16_t LoadSRecFile(const QString &fileName);
int16_t LoadBinFile(const QString &fileName, int32_t addressOffset);

// A relative name is taken in the save folder. An address-record type other
// than 2 or 4 is taken as 4.
int16_t SaveHexFile(const QString &fileName, int32_t recordSize, int32_t addressRecordType);
int16_t SaveSRecFile(const QString &fileName, int32_t recordSize, int32_t format);
// fill 0 .. 255, or -1 for no fill.
int16_t SaveBinFile(const QString &fileName, int32_t fill);

} // namespace MCommands
