#pragma once
// The settings record: one global per key of the preferences file, the
// protocol byte table and the remembered file locations. Run-time state lives
// in MRunState.
#include <QString>
#include <array>
#include <cstdint>

namespace MPreferences {

// Serial line and time limits
inline int16_t IdLength = 1;
inline int32_t TransferBufferStartAddress = 0xFC80;
inline int16_t Port = 1;
inline int32_t Baudrate = 9600;
inline int16_t Parity = 0;      // 0 none, 1 odd, 2 even
inline int16_t DataBits = 8;
inline int16_t StopBits = 1;
inline int32_t Timeout = 2000;  // ms, monitor answer
inline int16_t TMode = 0;       // 1 hexadecimal terminal display
inline int16_t KLine = 0;
inline int32_t ConnectTimeout = 100; // ms
inline int32_t ConnectRetry = 10;
inline int16_t CheckConnection = 1;
inline int16_t InitChar = 0;
inline int16_t ComPorts = 16;
inline int32_t PollTimeout = 60000; // ms, the longest wait of _poll
// The device mapped to PORT (platform/PortMap.h) when the user chose one by
// name; empty when PORT opens its own device.
inline QString PortDevice;

// Target
inline QString McType = QStringLiteral("MKARDU_BB");
inline int32_t Clk = 20000000;
inline int16_t EInit = 0;

// Main window
inline QString BlankChar = QStringLiteral(".");
inline int32_t ColorBgMarked = 0xDDDDDD;
inline int32_t ColorBgNormal = 0xFFFFFF;
inline int32_t ColorFgValid = 0x000000;
inline int32_t ColorFgInvalid = 0x0000FF;
inline int32_t ColorFgMonitor = 0x007777;
inline int32_t LogFile = 0;          // 1 = log switch on
inline int16_t RefreshSfr = -1;      // true
inline int16_t ScaleFactor = 100;

// What the program can use of a numeric setting: a value read outside is
// refused and the one in force kept.
struct SettingLimits {
    int32_t Min, Max;
    bool Holds(int64_t v) const { return v >= Min && v <= Max; }
};
constexpr SettingLimits PortLimits{1, 255};
constexpr SettingLimits BaudrateLimits{50, 4000000};
constexpr SettingLimits ParityLimits{0, 2};
constexpr SettingLimits DataBitsLimits{7, 8};
constexpr SettingLimits StopBitsLimits{1, 2};
constexpr SettingLimits TimeLimitLimits{1, 600000};      // TIMEOUT, CONNECTTIMEOUT, POLLTIMEOUT (ms)
constexpr SettingLimits ConnectRetryLimits{1, 10000};
constexpr SettingLimits SwitchLimits{0, 1};              // KLINE
constexpr SettingLimits InitCharLimits{0, 255};
constexpr SettingLimits ComPortsLimits{2, 256};
constexpr SettingLimits ClkLimits{1, 2147483647};
constexpr SettingLimits ScaleFactorLimits{25, 400};      // percent
constexpr SettingLimits ColorLimits{0, 0xFFFFFF};         // 24-bit colour values
// The memory view's mark for a byte without a value: not empty, and no
// hexadecimal digit in it that could pass for data.
inline bool IsBlankCharAllowed(const QString &text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
    return true;
}
constexpr SettingLimits RecordSizeLimits{1, 255};

// Folders under which relative names are taken (no trailing backslash)
inline QString PathLoad, PathSave, PathScript, PathLog;

// The monitor protocol's settable command and acknowledge bytes.
struct MessageByteTable {
    uint8_t C_WRITE_BLOCK = 0x84;
    uint8_t C_READ_BLOCK = 0x85;
    uint8_t C_EINIT = 0x31;
    uint8_t C_TEST_COMM = 0x93;
    uint8_t C_SWRESET = 0x32;
    uint8_t C_GO = 0x41;
    uint8_t C_CALL = 0x9F;
    uint8_t C_GETCHECKSUM = 0x33;
    uint8_t C_WRITE_WORD = 0x82;
    uint8_t C_ASC1_CON = 0xCC;
    uint8_t A_ACK1 = 0xAA;
    uint8_t A_ACK2 = 0xEA;
    uint8_t A_LOADER_STARTED = 0x01;
    uint8_t A_APPLICATION_STARTED = 0x03;
};
inline MessageByteTable MessageBytes;
// The protocol bytes that no setting changes.
constexpr uint8_t C_WRITE_WORD_SEQUENCE = 0xCE;
constexpr uint8_t C_READ_WORD = 0xCD;
constexpr uint8_t C_SET_PROTECTION = 0xD1;
constexpr uint8_t A_MONITOR_RUNNING = 0x04;

// Remembered file locations
constexpr int SlotCount = 11;
enum LoadKind { LoadProgram = 0, LoadConfig = 1, LoadScript = 2, LoadDriver = 3, LoadRegSet = 4, LoadBinary = 5 };
enum SaveKind { SaveConfig = 1, SaveRegSet = 6 };
struct LoadSlotRecord {
    QString LoadDrive, LoadFolder;
    int16_t LoadTypeIndex = 0;
    QString LoadFileName;
};
struct SaveSlotRecord {
    QString SaveDrive, SaveFolder;
    int16_t SaveTypeIndex = 0;
    QString SaveFileName;
};
inline std::array<LoadSlotRecord, SlotCount> LoadSlot;
inline std::array<SaveSlotRecord, SlotCount> SaveSlot;

struct SaveAsRecord {
    int16_t Mode = 0;  // 0 the selection, 1 a block
    int32_t StartAddress = 0, EndAddress = 0xFFFF;
    int16_t Format = 20;
    int16_t RecordSize = 32;
    QString Drive = QStringLiteral("C"), Folder = QStringLiteral("C:");
    int16_t TypeIndex = 0;
    QString FileName = QStringLiteral("test.hex");
};
inline SaveAsRecord SaveAsSettings;

constexpr int RecentScriptCount = 16;
constexpr int UserScriptCount = 8;
inline std::array<QString, 17> LastScriptFile;
inline std::array<QString, UserScriptCount> UserScriptFile;
inline std::array<int16_t, UserScriptCount> UserScriptAssigned{};
inline std::array<QString, UserScriptCount> UserScriptName;

// The run-time start values (MRunState::Reset, no memory units, no SFRs).
void InitSettings();
void SetDefaultPreferences();
// Every setting to its start value, also those a preferences read keeps (the
// terminal mode, the user-script names, the remembered file names): start-up
// and every test begin here.
void ResetSettings();

} // namespace MPreferences
