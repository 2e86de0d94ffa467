#pragma once
// The SFR table of the current controller type: names, addresses, register
// numbers and bit names, read from the type's SFR definition file or from the
// binary cache that lies beside it.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace MPreferences {

constexpr int MaxSfrs = 8193;
constexpr int SfrBits = 16;

struct SfrDefinition {
    QString Name;             // upper case
    int32_t Address = 0;
    int16_t RegNumber = 0;    // (address / 2) AND 0xFF
    std::array<QString, SfrBits> BitName;     // of the bit or field that starts there
    std::array<uint8_t, SfrBits> BitWidth{};  // 1 a bit, 0 none
    std::array<uint8_t, SfrBits> BitAux{};    // reserved
    std::array<int16_t, SfrBits> BitValue{};  // reserved
    uint8_t Flags = 0;                        // reserved
    bool IsExtended = false;                  // address below 0xFE00
    bool operator==(const SfrDefinition &) const = default;
};

inline std::array<SfrDefinition, MaxSfrs> SfrTable;
inline int16_t SfrCount = 0;

// One record of the cache file: fixed layout, little-endian, names in 32
// Latin-1 characters padded with spaces. The file's last record lacks the
// two unused bytes at its end.
struct SfrCacheRecord {
    static constexpr int Size = 619;
    static constexpr int WrittenSize = 617;
    static constexpr int NameSize = 32;
    static QByteArray Encode(const SfrDefinition &sfr);   // Size bytes
    // False when the bytes cannot be a record that this program wrote.
    static bool Decode(const char *data, SfrDefinition &sfr);
};

// The cache file's header, before its records: a mark that no record starts
// with (a name's first byte is no control byte), so a cache of the older
// form without a header is rebuilt, never misread; the number of records;
// the size of the definition text they were built from.
struct SfrCacheHeader {
    static constexpr int Size = 20;
    static constexpr char Mark[8] = {'\0', 'S', 'F', 'R', 'S', 'B', '1', '\n'};
    static QByteArray Encode(int32_t count, int64_t textSize);
    // False unless the bytes are a header with this count and text size.
    static bool Matches(const char *data, int32_t count, int64_t textSize);
};

// The cache's name: the definition file's extension replaced by "sb".
QString SfrCacheName(const QString &fileName);

// Fills the table from the definition file (taken in the program folder
// unless absolute) or, when the cache beside it is newer and sound, from the
// cache. A missing file gives an empty table.
void ReadSfrDefinitions(const QString &fileName);
// Writes the table with the size of the text it was read from; false when
// the file could not be written (reported).
bool WriteSfrCache(const QString &cacheFileName, int64_t textSize);
// Replaces the table by the cache's records; false (table untouched) when
// the file is missing or no file, its header, record count and size do not
// agree with each other and with the text's size, or a record is damaged.
bool ReadSfrCache(const QString &cacheFileName, int64_t textSize);

// Lookups over records 0 to SfrCount - 1; the first match wins; -1 for none.
int32_t GetSfrAddress(const QString &name);   // name without regard to case
int16_t GetSfrIndex(const QString &name);     // name without regard to case
int16_t GetSfrIndexByReg(int32_t regNumber, bool extended = false);
int16_t GetSfrIndexByAddress(int32_t address);

} // namespace MPreferences
