#pragma once
// The script interpreter: a script file of shell command lines and control
// statements (IF/ELSE/ENDIF, WHILE/ENDW, DO/LOOP [UNTIL], GOTO, labels) is
// read whole, echoed, checked and linked in one pass, then run line by line
// through the command executor. Scripts start scripts up to three levels deep.
#include "shell/MExpressions.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace MScript {

constexpr int MaxScriptLevels = 3;
constexpr int MaxScriptLines = 5000;
constexpr int ScriptLineSlots = MaxScriptLines + 1;   // one more, to see a script that is too long
constexpr int MaxOpenBlocks = 100;

enum StatementKind : int16_t {
    KindCommand = 0,
    KindIf = 10, KindElse = 11, KindEndif = 12,
    KindWhile = 20, KindEndw = 21,
    KindDo = 30, KindLoopUntil = 31, KindLoop = 32, KindLoopCount = 33,
    KindGoto = 40, KindLabel = 41
};

struct ScriptStatement {
    int16_t Kind = KindCommand;
    ScriptCondition Condition;
    bool ConditionValid = true;   // false: parse failed, kept under continue-on-error
    int16_t FirstLink = 0;
    int16_t SecondLink = 0;
    int16_t LoopCount = 0;
    int16_t PassCounter = 0;
};

struct ScriptLevelStore {
    std::array<QString, ScriptLineSlots> ScriptLine;
    int32_t ScriptLineCount = 0;
    std::array<ScriptStatement, ScriptLineSlots> ScriptStatements;
};

// Scripts running right now (0 .. 3).
extern int16_t ScriptLevel;
ScriptLevelStore &Level(int level);

// How a script ended: ran to its end (or stopped for "_quit"), or stopped
// on an error, a refusal or Esc. Start-up's exit status uses it.
constexpr int16_t ScriptCompleted = 0;
constexpr int16_t ScriptAborted = 1;

// `file` as passed: a name without ":" and without a doubled backslash is
// taken in the program folder. Only continueOnError 1 goes on after errors.
int16_t ExecuteScript(const QString &file, int16_t continueOnError);
void ClearScriptLevel(int level);
// The first stored line of that level equal to the target, both with all
// blanks removed and in upper case; -1 when there is none.
int32_t FindLabel(const QString &target, int level);

// The command executor that script lines go to (the shell's by default);
// tests of the interpreter alone may put a recording one in its place.
using CommandExecutor = std::function<int16_t(const QString &line, bool checkOnly)>;
void SetCommandExecutor(CommandExecutor executor);   // empty: the shell's

} // namespace MScript
