/*
 * Runs the flash commands on the target and the two dump operations on the selection. The handlers
 * in the second half read and check parameters, then call MFlash or one of the dump functions in
 * the first half. Both dumps visit the selection through WalkSelectedWords and write the image
 * through StoreWord, so they agree on which words count and on the byte order. DumpMemEcc fetches
 * its words from the target, while DumpModify reworks what the image already holds.
 */
#include "shell/FlashCommands.h"

#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "flash/MAssemblyBuffer.h"
#include "flash/MProgram.h"
#include "flash/MSectors.h"
#include "link/FComPort.h"
#include "link/MTargetGuards.h"
#include "platform/Platform.h"
#include "shell/MExpressions.h"
#include "shell/MVariables.h"

#include <QList>

namespace MCommands {

namespace {

// Every word a dump walks: from each selection's start by `step` while the
// word starts inside the selection.
template <typename Visit> bool WalkSelectedWords(int32_t step, Visit visit) {
    // A selection of 0x100 to 0x104 with step 2 gives 0x100, 0x102 and 0x104, the last word
    // reaching one byte past the end. The address counts in 64 bits so that adding the step cannot
    // overflow near the top of the 32-bit range. A step of 0 would never end, so both callers rule
    // it out first. When the visitor returns false the whole walk stops, not just the current
    // selection.
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i)
        for (int64_t a = list.SelectionStart[i]; a <= list.SelectionEnd[i]; a += step)
            if (!visit(int32_t(a)))
                return false;
    return true;
}

// Low byte first: 0x1234 puts 0x34 at `a` and 0x12 at `a + 1`. DumpModify puts words together in
// the same order.
void StoreWord(int32_t a, int32_t w) {
    MMemory::PutByte(a, uint8_t(w & 0xFF));
    MMemory::PutByte(a + 1, uint8_t((w >> 8) & 0xFF));
}

} // namespace

int16_t DumpMemEcc(int32_t maddr, int32_t dummyRead, int32_t clearStatus, int32_t step) {
    if (const int16_t refused = GuardTargetOperation(MKernel::HasFeature(QStringLiteral("READBLOCK"))))
        return refused;
    if (step < 1) {
        Shell::Line(QStringLiteral("*ERROR: The dump step must be at least 1"));
        return -2;
    }
    platform::BusyCursor busy;
    FComPort &port = FComPort::instance();
    // Everything is read first: a dump that fails half way stores nothing.
    QList<std::pair<int32_t, int32_t>> words;
    int32_t failedAt = -1;
    WalkSelectedWords(step, [&](int32_t a) {
        // The value of the dummy read is dropped; only a negative result, a failed exchange,
        // matters.
        if (dummyRead == 1 && port.Cmd_ReadWord_Value(a) < 0) {
            failedAt = a;
            return false;
        }
        const int32_t w = port.Cmd_ReadWord_Value(maddr);
        // The clearing write runs only after a good read. If either fails the message names
        // `maddr`, whereas a failed dummy read names the selected address.
        if (w < 0 || (clearStatus == 1 && port.Cmd_WriteWord(0xC000AA, 0x00F5) != 0)) {
            failedAt = maddr;
            return false;
        }
        words.append({a, w});
        return true;
    });
    if (failedAt >= 0) {
        Shell::Line(QStringLiteral("*ERROR: Dump not successful at address ") + MMisc::HexPad(failedAt, 6) +
                    QStringLiteral(", nothing stored"));
        return -1;
    }
    for (const auto &[a, w] : words) {
        StoreWord(a, w);
        MMemory::ChangeFlags(a, 2, MMemory::Defined, MMemory::InSync);
    }
    mainView().RefreshMemory();
    return 0;
}

void DumpModify(int32_t xorMask, int32_t andMask, int32_t orMask, int32_t rotate, int32_t step) {
    platform::BusyCursor busy;
    WalkSelectedWords(std::max(step, 1), [&](int32_t a) {
        // With masks 0x00FF, 0xFFF0 and 0x0001 and a rotation of 4, the word 0x1234 goes through
        // 0x12CB, 0x12C0 and 0x12C1 and ends as 0x112C. Each word is read when the walk reaches
        // it, so with step 1 its low byte is one that the word before has already rewritten.
        const int32_t w = MMemory::GetByte(a + 1) * 256 + MMemory::GetByte(a);
        const int32_t v = ((w ^ xorMask) & andMask) | orMask;
        StoreWord(a, MScript::RotateRight(v, rotate, 16));
        return true;
    });
    mainView().RefreshMemory();
}

} // namespace MCommands

namespace MCommands::Shell {

namespace {

// A parameter's value: the variable it names, or `value` read by its type.
int32_t VarOr(const CommandCall &c, int i, int32_t value) {
    // A variable wins over `value`, even when its name could also be read as a number.
    const ParamAnalysisRecord &a = c.arg(i);
    return a.IsVariable ? MVariables::ScriptVariables[size_t(a.VariableIndex)] : value;
}

// The memory unit the first parameter names; -1 rejects the line.
int16_t UnitParam(CommandCall &c) {
    const int32_t unit = MPreferences::GetMemUnitIndex(c.text(0));
    if (unit < 0)
        Reject(c);
    return int16_t(unit);
}

// A sector number, read as decimal; -1 rejects the line.
int16_t SectorParam(CommandCall &c, int i) {
    // The limit keeps the cast to 16 bits from wrapping: 40000 would come out as -25536.
    const int32_t sector = c.arg(i).DecimalValue;
    if (!c.arg(i).IsDecimal || sector > 0x7FFF) {
        Reject(c);
        return -1;
    }
    return int16_t(sector);
}

// Capped before the cast, because a larger size could turn negative in 16 bits.
int16_t PasswordLength(const QString &password) { return int16_t(std::min<qsizetype>(password.size(), 0x7FFF)); }

// _lock and _unlock: the sector named, or every sector of the unit.
template <typename Operation> void EverySector(CommandCall &c, Operation operation) {
    // One template serves both operations because they are called with the same arguments. A third
    // parameter picks a single sector, and if it is rejected nothing runs; without it the sectors
    // go in order from 0 to SectionCount - 1.
    const int16_t unit = UnitParam(c);
    if (unit < 0)
        return;
    const QString &password = c.text(1);
    if (c.count() > 2) {
        const int16_t sector = SectorParam(c, 2);
        if (sector >= 0)
            c.handlerResult = operation(unit, sector, password, PasswordLength(password));
        return;
    }
    for (int16_t s = 0; s < MPreferences::MemUnits[unit].SectionCount; ++s)
        c.handlerResult = operation(unit, s, password, PasswordLength(password));
}

// _loadasb_byte and _loadasb_word: a variable, the random word or a
// hexadecimal byte (word), then the count (0x80 when absent).
void LoadAsb(CommandCall &c, bool word) {
    const ParamAnalysisRecord &a = c.arg(0);
    int16_t mode = word ? MFlash::AsbWord : MFlash::AsbByte;
    int32_t data = 0;
    if (a.IsVariable)
        data = MVariables::ScriptVariables[size_t(a.VariableIndex)];
    else if (c.text(0).toUpper() == (word ? QLatin1String("RND16") : QLatin1String("RND8")))
        mode = word ? MFlash::AsbRandomWords : MFlash::AsbRandomPairs;
    else if (word ? a.IsHex16 : a.IsHex8)
        data = word ? a.Hex16Value : a.Hex8Value;
    else
        data = -1;
    // Unusable text arrives as -1 and fails the same range check as a variable's value: a variable
    // holding 0x100 is rejected for bytes and accepted for words. In the random modes `data` stays
    // 0, which passes.
    if (data < 0 || data > (word ? 0xFFFF : 0xFF)) {
        Reject(c);
        return;
    }
    const int32_t count = c.count() > 1 ? c.arg(1).Hex8Value : 0x80;
    c.handlerResult = MFlash::WriteAsbPage(mode, data, count);
}

// A mask from a variable must fit the 16-bit word it works on.
bool IsWord(int32_t value) { return value >= 0 && value <= 0xFFFF; }

} // namespace

void IProgram(CommandCall &c) { c.handlerResult = MFlash::IProgram(); }

void Program(CommandCall &c) { c.handlerResult = MFlash::Program(); }

void EraseSector(CommandCall &c) {
    const int16_t unit = UnitParam(c);
    // The sector is looked at only when the unit was accepted, so a line is rejected just once.
    const int16_t sector = unit < 0 ? -1 : SectorParam(c, 1);
    if (sector >= 0)
        c.handlerResult = MFlash::EraseSector(unit, sector);
}

void ReadStatus(CommandCall &c) {
    const int16_t unit = UnitParam(c);
    if (unit < 0)
        return;
    for (int16_t i = 0; i < MPreferences::MemUnits[unit].StatusCount; ++i) {
        int32_t value = 0;
        c.handlerResult = MFlash::ReadStatus(unit, i, value);
    }
}

void Protect(CommandCall &c) {
    const int16_t unit = UnitParam(c);
    if (unit >= 0)
        c.handlerResult = MFlash::Protect(unit, c.text(1), PasswordLength(c.text(1)));
}

void Unprotect(CommandCall &c) {
    const int16_t unit = UnitParam(c);
    if (unit >= 0)
        c.handlerResult = MFlash::Unprotect(unit, c.text(1), PasswordLength(c.text(1)));
}

void Lock(CommandCall &c) { EverySector(c, MFlash::LockSector); }

void Unlock(CommandCall &c) { EverySector(c, MFlash::UnlockSector); }

void DumpMemEcc(CommandCall &c) {
    // Parameters left out mean no dummy read, no clearing and a step of 2, which takes one word
    // after the other.
    const int32_t maddr = VarOr(c, 0, c.arg(0).Hex24Value);
    const int32_t dummyRead = c.count() > 1 ? VarOr(c, 1, c.arg(1).DecimalValue) : 0;
    const int32_t clearStatus = c.count() > 2 ? VarOr(c, 2, c.arg(2).DecimalValue) : 0;
    const int32_t step = c.count() > 3 ? VarOr(c, 3, c.arg(3).Hex24Value) : 2;
    // Checked here because a variable can hold a value outside 24 bits or a step below 1.
    if (maddr < 0 || maddr > 0xFFFFFF || step < 1) {
        Reject(c);
        return;
    }
    // The qualifier is needed: inside this namespace the plain name finds the handler, which hides
    // the operation.
    c.handlerResult = MCommands::DumpMemEcc(maddr, dummyRead, clearStatus, step);
}

void DumpModify(CommandCall &c) {
    const int32_t xorMask = VarOr(c, 0, c.arg(0).Hex16Value);
    const int32_t andMask = VarOr(c, 1, c.arg(1).Hex16Value);
    const int32_t orMask = VarOr(c, 2, c.arg(2).Hex16Value);
    const int32_t rotate = c.count() > 3 ? VarOr(c, 3, c.arg(3).DecimalValue) : 0;
    const int32_t step = c.count() > 4 ? VarOr(c, 4, c.arg(4).Hex24Value) : 2;
    if (!IsWord(xorMask) || !IsWord(andMask) || !IsWord(orMask) || step < 1) {
        Reject(c);
        return;
    }
    MCommands::DumpModify(xorMask, andMask, orMask, rotate, step);
}

void DownloadToAsb(CommandCall &c) { c.handlerResult = MFlash::WriteAsbPage(MFlash::AsbFromSelection, 0, 0); }

void LoadAsbByte(CommandCall &c) { LoadAsb(c, false); }

void LoadAsbWord(CommandCall &c) { LoadAsb(c, true); }

} // namespace MCommands::Shell
