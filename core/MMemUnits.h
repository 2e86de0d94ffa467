#pragma once
// The memory units of the target configuration: what each memory of the
// board is, where it lies, how it is switched on and mapped, and which flash
// driver programs it. They are read from the [Memory] section of a
// preferences file and from memory-unit definition files (*.MEM), and
// written back with the preferences file.
#include <QString>
#include <array>
#include <cstdint>

namespace MPreferences {

constexpr int MaxMemUnits = 33;
constexpr int MaxActivations = 6;
constexpr int MaxSections = 129;
constexpr int MaxRegions = 5;
constexpr int MaxDriverFeatures = 21;
constexpr int MaxStatusWords = 21;
constexpr int StatusBitRecords = 17;
constexpr int StatusWordBits = 16;   // bit fields 0 to 15 are used

struct MemRegion {
    int32_t StartAddress = 0;
    int32_t Length = 0;
    bool MapDefined = false;   // a map address, register or mask was given
    int32_t MapAddress = 0;
    QString MapRegister{};     // SFR name or hexadecimal address
    int32_t MapMask = 0;
    bool Mapped = false;       // the mapping is in effect
    bool operator==(const MemRegion &) const = default;
};

struct MemSection {
    int16_t RegionCount = 0;
    std::array<MemRegion, MaxRegions> Regions;
    bool operator==(const MemSection &) const = default;
};

struct MemStatusBit {
    QString Name;
    int16_t Width = 0;   // bits of the field that starts here; 0: none
    bool operator==(const MemStatusBit &) const = default;
};

struct MemStatusEntry {
    QString Name;
    std::array<MemStatusBit, StatusBitRecords> Bits;
    bool operator==(const MemStatusEntry &) const = default;
};

enum DriverModes : int16_t { DriverModeTamrik = 0, DriverModePravok = 1 };

struct MemUnit {
    QString Name;
    QString Type;   // "IFLASH" marks the internal flash
    uint8_t Blank = 0;
    uint16_t BurstSize = 0x80;
    int32_t EraseSize = 0x80;
    int16_t ActivateCount = 0;
    std::array<QString, MaxActivations> ActivateRegister;
    std::array<int32_t, MaxActivations> ActivateMask{};
    int16_t SectionCount = 0;
    std::array<MemSection, MaxSections> Sections;
    QString DriverPath;
    int16_t DriverMode = DriverModeTamrik;
    int16_t FeatureCount = 0;
    std::array<QString, MaxDriverFeatures> Features;
    int32_t DriverBufferAddress = 0xFC80;
    int16_t StatusCount = 0;
    std::array<MemStatusEntry, MaxStatusWords> StatusWords;
    bool Activated = false;
    // Run time only, never in a file.
    bool DriverLoaded = false;
    int32_t DriverEntryAddress = 0;
    int32_t DriverEndAddress = 0;   // the driver's highest address
    bool operator==(const MemUnit &) const = default;
};

inline std::array<MemUnit, MaxMemUnits> MemUnits;
inline int16_t MemUnitCount = 0;

// Which unit, section and region hold the address (the last covering one in
// that order); all three -1 when none. Units with activation registers count
// only while activated; a mapped region is found at its map address.
void FindMemorySection(int32_t address, int16_t &unit, int16_t &section, int16_t &region);
int32_t GetMemUnitIndex(const QString &name);   // case-insensitive; -1 when none
int32_t GetIFlashUnit();                        // first unit of type IFLASH; -1
bool MemUnitHasFeature(int16_t unit, const QString &feature);   // case counts

// No unit's driver counts as the one in target RAM any more: after a
// launch, a reset, a jump or the switch to the second channel.
void ForgetLoadedDrivers();
// The same for a loaded driver whose code the bytes start .. start +
// length - 1 overwrite.
void ForgetDriverUnder(int32_t start, int32_t length);

// Replaces all memory units by those of a definition file. A missing file
// is reported and leaves the units as they were.
void ReadMemDefinitions(const QString &fileName);

// Reads unit lines one by one, in either of the two forms, into MemUnits.
// Key words are looked for in the key (the text before the first "="),
// never in the value; values that do not fit their field and indexes beyond
// the records are refused with a "*WARNING: " line.
class MemUnitReader {
public:
    enum class Form { Preferences, Definition };
    MemUnitReader(Form form, const QString &fileName);
    // Preferences form: the line with its blanks outside quotes removed.
    void ReadLine(const QString &line, int lineNumber);
    // The number of units read so far (the new MemUnitCount).
    int16_t Count() const { return int16_t(current_ + 1); }

private:
    bool StartUnit(const QString &name);
    void Warn(const QString &what) const;
    MemUnit *Unit();

    Form form_;
    QString fileName_;
    int lineNumber_ = 0;
    int current_ = -1;          // index of the unit being read
    bool skipping_ = false;     // the unit did not fit into the table
};

// The lines of one unit as the preferences file holds them, each ended by
// CR LF, followed by the empty line.
QString MemUnitLines(const MemUnit &unit);

} // namespace MPreferences
