#pragma once
// Program images in Intel HEX, Motorola S-record and plain binary files.
//
// A loaded image is the loaded bytes in the memory image (Defined, not
// InSync) plus the selection list, which every reader leaves holding exactly
// the loaded ranges. The selection writers write what the selection covers,
// the block writers a given address range.
//
// Readers: 0 when the file was read (lines that are not usable records are
// skipped with a "*WARNING: " line naming the line), -1 when it could not be
// opened or read ("*ERROR: " line; the selection list unchanged, and the
// image too unless reading failed in the middle of the file).
// Writers: 0 when the whole file was written, -1 when it was refused (what
// it would have to hold cannot be written in the chosen format) or could not
// be written; both with an "*ERROR: " line, and an existing file is then left
// as it was.
#include <QString>
#include <cstdint>

namespace MFiles {

// The count field is one byte.
constexpr int32_t MaxHexRecordSize = 255;

// Relative names are taken in the load folder (readers) or the save folder
// (writers).
int32_t ReadHexFile(const QString &fileName);
// Writes the Defined bytes of the selection; addressRecordType 2 (segment,
// addresses below 100000) or 4 (linear).
int32_t WriteHexFile(const QString &fileName, int32_t recordSize, int32_t addressRecordType);
// Writes every byte from start to end, both included; nothing but the end
// record when start lies above end.
int32_t WriteHexBlock(const QString &fileName, int32_t startAddress, int32_t endAddress, int32_t recordSize,
                      int32_t addressRecordType);
// Two's complement of the low byte of start + the first count bytes.
uint8_t HexChecksum(const uint8_t *buffer, int32_t count, uint8_t start);

// Format 19 (S1/S9, 16-bit addresses), 28 (S2/S8, 24 bits), 37 (S3/S7, 32 bits).
// The largest record size (data bytes per record) of a format, 0 for no format.
int32_t MaxSRecRecordSize(int32_t format);
int32_t ReadSRecFile(const QString &fileName);
// Writes every byte of the selection, Defined or not.
int32_t WriteSRecFile(const QString &fileName, int32_t recordSize, int32_t format);
int32_t WriteSRecBlock(const QString &fileName, int32_t startAddress, int32_t endAddress, int32_t recordSize,
                       int32_t format);
// One's complement of the low byte of start + the first count bytes.
uint8_t SRecChecksum(const uint8_t *buffer, int32_t count, uint8_t start);

// Byte k of the file goes to offset + k.
int32_t ReadBinFile(const QString &fileName, int32_t addressOffset);
// The selected ranges end to end; a byte that is neither Defined nor InSync,
// and the gaps between ranges, are written as the fill byte (0 .. 255). With
// no fill (negative) the gaps are left out and a range must hold no such byte.
int32_t WriteBinFile(const QString &fileName, int32_t fill);

} // namespace MFiles
