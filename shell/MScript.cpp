#include "shell/MScript.h"

#include "core/MExit.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "ui/MScriptLists.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace MScript {

// The number of scripts now running, which is also the index of the store the next one will use.
int16_t ScriptLevel = 0;

namespace {

CommandExecutor executor;

void Log(const QString &text) { Text2Buffer(text + MMisc::NewLine()); }

// Falls back to the shell's own executor while none has been set through SetCommandExecutor.
int16_t Execute(const QString &line, bool checkOnly) {
    return executor ? executor(line, checkOnly) : MCommands::ExecuteShellCommand(line, checkOnly);
}

// Gives the level back on every way out.
struct LevelGuard {
    // To be created after the increment, so that each early return of ExecuteScript is matched by
    // one decrement.
    ~LevelGuard() { --ScriptLevel; }
};

QString UpperNoBlanks(const QString &text) { return MMisc::RemoveBlanks(text, false).toUpper(); }

// A counted loop's count: a decimal whole number from 0 to 32767.
bool ReadLoopCount(const QString &text, int16_t &count) {
    // Five digits at most keep the sum below 100000, so it cannot overflow before the test against
    // 32767.
    if (text.isEmpty() || text.size() > 5)
        return false;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > 32767)
        return false;
    count = int16_t(value);
    return true;
}

const char *OpenBlockName(int16_t kind) {
    switch (kind) {
    case KindIf: return "IF without ENDIF";
    case KindElse: return "ELSE without ENDIF";
    case KindWhile: return "WHILE without ENDW";
    default: return "DO without LOOP";
    }
}

enum class Check { Ok, Stop };

// The checking pass: recognises every line's kind, parses the conditions,
// pairs the blocks and resolves the jumps. Stop: the script must not run.
Check CheckAndLink(ScriptLevelStore &s, int level, bool continueOnError) {
    // An IF with an ELSE takes two entries, as the ELSE is pushed on top of its IF; both count
    // towards MaxOpenBlocks.
    std::vector<int32_t> stack;   // line indices of the open blocks
    stack.reserve(MaxOpenBlocks);
    auto aborted = [] { Log(QStringLiteral("*ERROR: Script aborted")); return Check::Stop; };
    auto top = [&]() -> ScriptStatement * {
        return stack.empty() ? nullptr : &s.ScriptStatements[size_t(stack.back())];
    };
    auto push = [&](int32_t index) {
        if (stack.size() >= size_t(MaxOpenBlocks)) {
            Log(QStringLiteral("*ERROR: Too many nested blocks (") + QString::number(MaxOpenBlocks) + QLatin1Char(')'));
            return false;
        }
        stack.push_back(index);
        return true;
    };
    // A condition that does not parse: its message, and the script stops
    // unless it continues on errors (the statement then takes its way out).
    auto parse = [&](ScriptStatement &st, QString text, const char *what) {
        // `text` is a copy, so the rewriting done by ParseCondition does not reach the stored
        // script line.
        st.ConditionValid = MScript::ParseCondition(text, st.Condition) > 0;
        if (!st.ConditionValid)
            Log(QStringLiteral("*ERROR: Error in expression in %1 statement").arg(QLatin1String(what)));
        return st.ConditionValid || continueOnError;
    };

    for (int32_t i = 0; i < s.ScriptLineCount; ++i) {
        const QString &line = s.ScriptLine[size_t(i)];
        const QString up = line.toUpper();
        ScriptStatement &st = s.ScriptStatements[size_t(i)];
        st.ConditionValid = true;

        // Keywords are matched as prefixes and before the label test, so their order matters: a
        // line such as "LOOP1:" is taken as a LOOP, not as a label.
        if (up.startsWith(QLatin1String("IF"))) {
            st.Kind = KindIf;
            if (!parse(st, line.mid(2), "IF"))
                return aborted();
            st.FirstLink = int16_t(i);
            if (!push(i))
                return aborted();
        } else if (up.startsWith(QLatin1String("ELSE"))) {
            st.Kind = KindElse;
            ScriptStatement *open = top();
            if (!open || open->Kind != KindIf) {
                Log(QStringLiteral("*ERROR: Unexpected ELSE"));
                return aborted();
            }
            // A false IF continues behind its ELSE. The IF stays on the stack below it, and a
            // second ELSE is refused because the top is then no longer an IF.
            open->SecondLink = int16_t(i);
            if (!push(i))
                return aborted();
        } else if (up.startsWith(QLatin1String("ENDIF"))) {
            st.Kind = KindEndif;
            ScriptStatement *open = top();
            if (open && open->Kind == KindIf) {
                open->SecondLink = int16_t(i);
                stack.pop_back();
            } else if (open && open->Kind == KindElse) {
                open->SecondLink = int16_t(i);
                stack.pop_back();
                stack.pop_back();
            } else {
                Log(QStringLiteral("*ERROR: Unexpected ENDIF"));
                return aborted();
            }
        } else if (up.startsWith(QLatin1String("WHILE"))) {
            st.Kind = KindWhile;
            if (!parse(st, line.mid(5), "WHILE"))
                return aborted();
            st.FirstLink = int16_t(i);
            if (!push(i))
                return aborted();
        } else if (up.startsWith(QLatin1String("ENDW"))) {
            st.Kind = KindEndw;
            ScriptStatement *open = top();
            if (!open || open->Kind != KindWhile) {
                Log(QStringLiteral("*ERROR: Unexpected ENDW"));
                return aborted();
            }
            // The two lines point at each other: with WHILE at 0 and ENDW at 3, ENDW returns to 0
            // to test again and a false condition leaves to 4.
            st.FirstLink = int16_t(stack.back());
            open->SecondLink = int16_t(i);
            stack.pop_back();
        } else if (up.startsWith(QLatin1String("DO"))) {
            st.Kind = KindDo;
            if (!push(i))
                return aborted();
        } else if (up.startsWith(QLatin1String("LOOP"))) {
            const qsizetype until = line.indexOf(QLatin1String("UNTIL"), 0, Qt::CaseInsensitive);
            if (until >= 0) {
                QString text = line.mid(until + 5);
                const int32_t parsed = MScript::ParseCondition(text, st.Condition);
                // One operand makes a counted loop, an operator makes a tested one. A text that
                // does not parse also becomes KindLoopUntil, but with ConditionValid false, so a
                // run that continues on errors passes it without looping.
                st.Kind = parsed == 1 ? KindLoopCount : KindLoopUntil;
                st.PassCounter = 0;
                // The count is read as decimal although ParseCondition took the same text as
                // hexadecimal: "UNTIL 10" means ten passes, while "UNTIL 1F" and a lone variable
                // are refused.
                st.ConditionValid = parsed == 2 || (parsed == 1 && ReadLoopCount(text, st.LoopCount));
                if (!st.ConditionValid) {
                    Log(QStringLiteral("*ERROR: Error in expression in LOOP statement"));
                    if (!continueOnError)
                        return aborted();
                }
            } else {
                st.Kind = KindLoop;
            }
            ScriptStatement *open = top();
            if (!open || open->Kind != KindDo) {
                Log(QStringLiteral("*ERROR: Unexpected LOOP "));
                return aborted();
            }
            st.FirstLink = int16_t(i);
            // Holds the line of the DO; the run resumes one line behind it.
            st.SecondLink = int16_t(stack.back());
            stack.pop_back();
        } else if (up.startsWith(QLatin1String("GOTO"))) {
            st.Kind = KindGoto;
            // The lines have all been read by now, so a jump forward resolves just as one
            // backward.
            const int32_t target = FindLabel(line.mid(4), level);
            if (target < 0) {
                Log(QStringLiteral("*ERROR: Label in Goto Statement not found"));
                return aborted();
            }
            st.FirstLink = int16_t(target);
        } else if (line.endsWith(QLatin1Char(':'))) {
            st.Kind = KindLabel;
            // A command whose text ends in ":" would silently never run.
            if (line.startsWith(QLatin1Char('_')))
                Log(QStringLiteral("*WARNING: Line ending in \":\" is taken as a label and not run (") +
                    MCommands::MaskPasswords(line) + QLatin1Char(')'));
        } else {
            st.Kind = KindCommand;
            // In check-only mode the handler does not run, so a wrong line is found before the
            // script has changed anything. When continuing on errors, the line stays a command and
            // is tried again in the run.
            if (Execute(line, true) < 0 && !continueOnError) {
                Log(QStringLiteral("*ERROR: No valid command (") + MCommands::MaskPasswords(line) + QLatin1Char(')'));
                return aborted();
            }
        }
    }

    // An open IF, ELSE or WHILE would send the run to a line it never meant.
    // An open DO does nothing when run (a label such as DONE: is read as
    // one): it only earns a warning.
    bool refused = false;
    for (qsizetype k = qsizetype(stack.size()) - 1; k >= 0; --k) {
        const int32_t at = stack[size_t(k)];
        const int16_t kind = s.ScriptStatements[size_t(at)].Kind;
        // One open IF, ELSE or WHILE is enough to refuse the script, but the loop goes on so that
        // each open block gets its message.
        refused = refused || kind != KindDo;
        Log(QLatin1String(kind == KindDo ? "*WARNING: " : "*ERROR: ") + QLatin1String(OpenBlockName(kind)) +
            QStringLiteral(" (") + MCommands::MaskPasswords(s.ScriptLine[size_t(at)]) + QLatin1Char(')'));
        if (kind == KindElse)
            --k;   // its IF, reported with it
    }
    return refused ? aborted() : Check::Ok;
}

// The negative results for unreadable operands differ from 1 and so count as false.
bool IsTrue(const ScriptStatement &st) { return MVariables::EvaluateCondition(st.Condition) == 1; }

} // namespace

// Allocated once, on the first call, and kept, so a reference held by an outer script stays valid
// while inner ones run. The level is not checked here; callers must pass 0 to MaxScriptLevels - 1.
ScriptLevelStore &Level(int level) {
    static const std::unique_ptr<std::array<ScriptLevelStore, MaxScriptLevels>> store =
        std::make_unique<std::array<ScriptLevelStore, MaxScriptLevels>>();
    return (*store)[size_t(level)];
}

void SetCommandExecutor(CommandExecutor e) { executor = std::move(e); }

// Resets texts, kinds and links. ConditionValid and the loop counters are left alone, since
// CheckAndLink sets them before the run uses them.
void ClearScriptLevel(int level) {
    if (level < 0 || level >= MaxScriptLevels)
        return;
    ScriptLevelStore &s = Level(level);
    for (int i = 0; i < ScriptLineSlots; ++i) {
        s.ScriptLine[size_t(i)].clear();
        ScriptStatement &st = s.ScriptStatements[size_t(i)];
        st.Kind = KindCommand;
        st.FirstLink = 0;
        st.SecondLink = 0;
    }
    s.ScriptLineCount = 0;
}

// Compares whole lines without regard to case or blanks, so the target has to include the label's
// colon: "GOTO end:" finds "End:". Of two equal labels the first one wins.
int32_t FindLabel(const QString &target, int level) {
    if (level < 0 || level >= MaxScriptLevels)
        return -1;
    const QString wanted = UpperNoBlanks(target);
    const ScriptLevelStore &s = Level(level);
    for (int32_t i = 0; i < s.ScriptLineCount; ++i)
        if (UpperNoBlanks(s.ScriptLine[size_t(i)]) == wanted)
            return i;
    return -1;
}

// Reads, echoes, checks and runs one script, and may be entered again from a command of that
// script. A value of `continueOnError` other than 1 means stopping at the first error.
int16_t ExecuteScript(const QString &file, int16_t continueOnError) {
    const bool goOn = continueOnError == 1;
    if (ScriptLevel == 0) {
        MScriptLists::SetLastScriptFile(file);
        // An Esc pressed while an outer script's command waits belongs to
        // that run: only the outermost script starts with a clean flag.
        MRunState::UserAbort = 0;
    }
    mainView().FocusMemoryView();

    // Tested before the level is raised and the guard exists, so this return must not lower it.
    if (ScriptLevel >= MaxScriptLevels) {
        Log(QStringLiteral("*ERROR: Too many subscripts executed"));
        return ScriptAborted;
    }
    // Kept in a local because it names this script's store for the whole call, while ScriptLevel
    // rises and falls with nested scripts.
    const int level = ScriptLevel;
    ++ScriptLevel;
    LevelGuard guard;
    // An earlier script on the same level may have left its lines and links here.
    ClearScriptLevel(level);
    ScriptLevelStore &s = Level(level);

    // Reading.
    if (!MMisc::FileExists(file, false)) {
        Log(MMisc::FileNotFound(file, MMisc::AppPath(file)));
        return ScriptAborted;
    }
    // Reading stops once the store is full: what follows is never needed.
    const bool read = MMisc::ForEachTextLine(
        MMisc::AppPath(file), MMisc::LineEnds::Lf, 0, [&s](int32_t, const char *p, qsizetype length) {
            QString line = QString::fromLatin1(p, length);
            // Cuts at the first semicolon wherever it stands, so a command's parameter cannot
            // contain one.
            const qsizetype comment = line.indexOf(QLatin1Char(';'));
            if (comment >= 0)
                line.truncate(comment);
            MMisc::NormalizeLine(line);
            // Blank and comment-only lines take no slot, so the indices used for links count
            // stored lines, not lines of the file.
            if (!line.isEmpty())
                s.ScriptLine[size_t(s.ScriptLineCount++)] = line;
            return s.ScriptLineCount < ScriptLineSlots;
        });
    if (!read)
        return ScriptAborted;   // reported

    // Echo.
    for (int32_t i = 0; i < s.ScriptLineCount; ++i)
        Log(MCommands::MaskPasswords(s.ScriptLine[size_t(i)]));
    // Filling the last slot already counts as too long, since reading stopped there and the rest
    // of the file is unknown.
    if (s.ScriptLineCount >= ScriptLineSlots) {
        Log(QStringLiteral("*ERROR: Script exceeds maximum number of lines (") + QString::number(MaxScriptLines) +
            QLatin1Char(')'));
        return ScriptAborted;
    }

    // The whole script is checked before its first command runs, so an error in the last line
    // keeps the first from running too, unless errors are to be passed over.
    if (CheckAndLink(s, level, goOn) == Check::Stop)
        return ScriptAborted;

    // Run.
    int32_t index = 0;
    while (index < s.ScriptLineCount && MRunState::UserAbort == 0) {
        if (MExit::ExitRequested())
            return ScriptCompleted;   // "_quit": no later line runs
        ScriptStatement &st = s.ScriptStatements[size_t(index)];
        int32_t next = index + 1;
        switch (st.Kind) {
        case KindIf:
        case KindWhile:
            // An invalid condition, possible when continuing on errors, skips the block like a
            // false one.
            if (!st.ConditionValid || !IsTrue(st))
                next = st.SecondLink + 1;
            break;
        case KindElse:
            // Reached when the IF part has run to its end; a false IF jumps past this line.
            next = st.SecondLink + 1;
            break;
        case KindEndw:
            next = st.FirstLink;
            break;
        case KindLoopUntil:
            // Not yet true goes back to the line behind the DO; an invalid condition leaves the
            // loop.
            if (st.ConditionValid && !IsTrue(st))
                next = st.SecondLink + 1;
            break;
        case KindLoopCount:
            // Counted after the body has run: with a count of 3 the passes 1 and 2 jump back and
            // the third goes on, so the body runs three times. A count of 0 still gives one pass.
            // The reset lets an enclosing loop start the count afresh.
            ++st.PassCounter;
            if (st.PassCounter >= st.LoopCount || !st.ConditionValid)
                st.PassCounter = 0;
            else
                next = st.SecondLink + 1;
            break;
        case KindGoto:
            next = st.FirstLink;
            break;
        case KindCommand: {
            // May re-enter ExecuteScript for a nested script, which works in the next level's
            // store and leaves `s` and `index` untouched.
            const int16_t result = Execute(s.ScriptLine[size_t(index)], false);
            if (MExit::ExitRequested())
                return ScriptCompleted;
            // Both kinds of failure stop the script here: the negative status of a rejected line
            // and the code of a failed operation.
            if (result != 0 && !goOn) {
                Log(QStringLiteral("*ERROR: Script aborted"));
                return ScriptAborted;
            }
            break;
        }
        default:   // ENDIF, DO, LOOP, label
            break;
        }
        // A jump back may repeat forever: let Esc and the other window
        // events in before it is taken.
        if (next <= index)
            platform::DoEvents();
        index = next;
    }

    // Also reached when the abort came during the last line, so such a script is reported as
    // aborted, not as successful.
    if (MRunState::UserAbort != 0) {
        Log(QStringLiteral("*Script aborted"));
        platform::waitCursor().Show(false);
        // An abort stops every level: the calling scripts see the flag too.
        if (level == 0)
            MRunState::UserAbort = 0;
        return ScriptAborted;
    }
    Log(QStringLiteral("*Script successfully executed"));
    return ScriptCompleted;
}

} // namespace MScript
