#pragma once
// Parameter analysis of one shell command line: the text after the command
// word is cut at commas and every piece is tested against every parameter
// type. The result is a value of the call that analysed the line, so a nested
// command line (a script started by a command) cannot overwrite it.
#include <QString>
#include <array>
#include <cstdint>

namespace MCommands {

constexpr int MaxParams = 16;

struct ParamAnalysisRecord {
    QString Text;
    bool IsString = true;
    int32_t DecimalValue = 0;
    bool IsDecimal = false;
    int32_t Hex8Value = 0;
    bool IsHex8 = false;
    int32_t Hex16Value = 0;
    bool IsHex16 = false;
    int32_t Hex24Value = 0;
    bool IsHex24 = false;
    int32_t SfrIndex = 0;
    bool IsSfr = false;
    int32_t MemUnitIndex = 0;
    bool IsMemDevice = false;
    int16_t OnOffValue = 0;
    bool IsOnOff = false;
    int32_t VariableIndex = 0;
    bool IsVariable = false;
    QString FileName;
    bool IsFileName = false;
};

struct CommandParameters {
    std::array<QString, MaxParams> ParamText;
    int32_t ParamCount = 0;   // 0 .. 16
    std::array<ParamAnalysisRecord, MaxParams> ParamAnalysis;
    // The line cut into more than 16 pieces: only the first 16 are kept and
    // the executor rejects the line.
    bool TooMany = false;
};

CommandParameters ParseParameters(const QString &line);
ParamAnalysisRecord AnalyseParameter(const QString &text);
// The declared type names are compared without regard to case; an empty or
// unknown name never matches.
bool MatchesType(const ParamAnalysisRecord &param, const QString &typeName);

// A text that reads as a whole as a decimal number (optional sign, digits,
// optional fraction, surrounding spaces; no exponent), rounded to a whole
// number with halves to the even neighbour. False when it does not read so.
bool ReadDecimal(const QString &text, double &rounded);

} // namespace MCommands
