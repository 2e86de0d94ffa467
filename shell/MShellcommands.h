#pragma once
// The vocabulary of the shell language: every command that the command line
// and scripts accept, with its group, code, parameter counts, usage text and
// typed parameters, and the handler that carries it out. Built once at
// start-up and never changed afterwards.
#include <QLatin1String>
#include <QString>
#include <array>
#include <cstdint>

namespace MCommands::Shell {
struct CommandCall;
}

namespace MShellcommands {

// Carries out one command line that passed the executor's checks.
using CommandHandler = void (*)(MCommands::Shell::CommandCall &);

constexpr int MaxCommands = 257;
constexpr int MaxParameters = 16;
constexpr int GroupCount = 15;

// The ten parameter type names as the table writes them.
namespace ParamType {
inline constexpr QLatin1String String("string");
inline constexpr QLatin1String Decimal("decimal value");
inline constexpr QLatin1String Hex24("hexadecimal value (24 bit)");
inline constexpr QLatin1String Hex16("hexadecimal value (16 bit)");
inline constexpr QLatin1String Hex8("hexadecimal value (8 bit)");
inline constexpr QLatin1String FileName("filename");
inline constexpr QLatin1String MemDevice("mem device");
inline constexpr QLatin1String Sfr("SFR");
inline constexpr QLatin1String OnOff("ON or OFF");
inline constexpr QLatin1String Variable("variable");
} // namespace ParamType

struct ShellParameterInfo {
    QString Name;
    QString Type;
    QString AltType;   // empty: no alternative
    QString Description;
};

struct ShellCommandEntry {
    int32_t Group = 0;
    QString Name;
    int32_t Code = 0;   // 16-bit code sign-extended: 0xD002 is -12286
    int16_t MinParams = 0;
    int16_t MaxParams = 0;
    bool Documented = true;
    QString Usage;
    QString Description;
    std::array<ShellParameterInfo, MaxParameters> Parameters;
    int16_t ParamCount = 0;
    CommandHandler Handler = nullptr;
};

extern std::array<ShellCommandEntry, MaxCommands> CommandTable;
extern int16_t CommandCount;
extern std::array<QString, GroupCount + 1> GroupHeading;   // 1 .. 15

void InitShellCommands();
// `code` is the 16-bit code as written (0xD002); it is stored sign-extended.
// A full table and a command without a handler take nothing.
void AddCommand(int32_t group, const QString &name, int32_t code, int16_t minParams, int16_t maxParams,
                bool documented, const QString &description, const QString &usage, CommandHandler handler);
// Appends to the named command; an unknown name or a full entry takes nothing.
void AddParameter(const QString &commandName, const QString &name, const QString &type, const QString &altType,
                  const QString &description);
// Index of the first entry whose name equals `name` without regard to case;
// -1 when none. No trimming, no abbreviation.
int16_t FindCommand(const QString &name);

} // namespace MShellcommands
