#include "debug/MDebugger.h"

#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "debug/MBranchAnalysis.h"
#include "debug/MBreakpoints.h"
#include "debug/MDisassembler.h"
#include "link/FComPort.h"

#include <algorithm>

namespace MDebugger {

namespace {

void Error(const QString &text) { Text2Buffer(QStringLiteral("*ERROR: ") + text + MMisc::NewLine()); }

int32_t LengthAt(int32_t address) { return MPreferences::InstructionTable[MMemory::GetByte(address)].Length; }

// The instruction pointer wraps within its segment.
int32_t Behind(int32_t address) { return (address & 0xFF0000) | ((address + LengthAt(address)) & 0xFFFF); }

bool Held(int32_t address, int length) {
    for (int k = 0; k < length; ++k)
        if (!MMemory::IsDefined(address + k))
            return false;
    return true;
}

// The image holds the instruction at the address; what it holds nothing of
// is read from the target (the frames give the code under a patch), so a
// stop outside the loaded code can be stepped on.
bool HoldCode(int32_t address) {
    constexpr int Longest = 4;   // of the CPU's instructions
    FComPort &port = FComPort::instance();
    if (!Held(address, 1) && port.Cmd_Read(address, Longest) != 0)
        return false;
    return Held(address, LengthAt(address)) || port.Cmd_Read(address, LengthAt(address)) == 0;
}

// Starts the target at CurrentPC in `state`; when it cannot start, the
// breakpoints are set as before.
int16_t Run(int16_t state) {
    const int32_t pc = MBreakpoints::CurrentPC();
    MRunState::SetTargetState(state);
    if (FComPort::instance().Cmd_Jmp(pc) == 0)
        return 0;
    Error(QStringLiteral("Target could not be started at ") + MMisc::HexPad(pc, 6));
    MBreakpoints::DropTemporaryBreakpoint();
    MBreakpoints::SetLiftedAgain(0, 0);
    MRunState::SetTargetState(MRunState::Connected);
    return -1;
}

// Lifts the patches over the instruction at CurrentPC so that its real code
// runs, and puts the temporary breakpoint where the run is to stop.
bool Prepare() {
    const int32_t pc = MBreakpoints::CurrentPC();
    // The image holds the code, patched or not.
    const int32_t next = getnextposition(pc);
    if (next < 0) {
        Error(QStringLiteral("Next stop after ") + MMisc::HexPad(pc, 6) + QStringLiteral(" cannot be found"));
        return false;
    }
    if (next == pc) {
        // An instruction that comes back to itself: a patch there stops it.
        MBreakpoints::SetLiftedAgain(0, 0);
        return MBreakpoints::IsBreakpoint(pc) || MBreakpoints::AddTemporaryBreakpoint(pc) >= 0;
    }
    // A branch to just before itself (a tight loop): the patch there would
    // cover the instruction that is to run.
    if (next < pc + LengthAt(pc) && next + MBreakpoints::PatchLength > pc) {
        Error(QStringLiteral("Next stop at ") + MMisc::HexPad(next, 6) + QStringLiteral(" lies under the instruction at ") +
              MMisc::HexPad(pc, 6) + QStringLiteral(": no breakpoint can stop it there"));
        MBreakpoints::SetLiftedAgain(0, 0);
        return false;
    }
    if (MBreakpoints::LiftPatchesOver(pc, LengthAt(pc)) == 0 && MBreakpoints::AddTemporaryBreakpoint(next) >= 0)
        return true;
    MBreakpoints::SetLiftedAgain(0, 0);
    return false;
}

} // namespace

int32_t getnextposition(int32_t address) {
    if (!MMemory::InImage(address) || !HoldCode(address))
        return -1;
    MDisassembler::ResetExtCounters();
    const QString line = MMisc::HexPad(address, 6) + QStringLiteral(": ") + MDisassembler::DisassembleAt(address);
    if (line.contains(QLatin1String("Illegal")))
        return -1;
    const int32_t target = MDisassembler::BranchTarget(line);
    if (target != MDisassembler::NoBranch)
        return target;   // or unreadable
    const int32_t sequence = MDisassembler::SequenceLength(line);
    int32_t next = address;
    for (int i = 0; i < std::max(sequence, 1); ++i) {
        if (!HoldCode(next))
            return -1;
        next = Behind(next);
    }
    return next;
}

int16_t Go() {
    using namespace MRunState;
    if (TargetState() != Connected)
        return -1;
    const int32_t pc = MBreakpoints::CurrentPC();
    if (MBreakpoints::LiftPatchesOver(pc, LengthAt(pc)) != 0) {
        MBreakpoints::SetLiftedAgain(0, 0);
        return -1;
    }
    if (!MBreakpoints::AnyLifted())
        return Run(RunningAfterGo);
    // Past the lifted breakpoints first, unseen, then on.
    if (!Prepare())
        return -1;
    return Run(PassingBreakpoint);
}

int16_t Step() {
    using namespace MRunState;
    if (TargetState() != Connected)
        return -1;
    const bool fromBreakpoint = MBreakpoints::IsBreakpoint(MBreakpoints::CurrentPC());
    if (!Prepare())
        return -1;
    return Run(fromBreakpoint ? SteppingFromBreakpoint : Stepping);
}

int16_t Stopped(int16_t state, int32_t pc) {
    using namespace MRunState;
    const bool atTemporary = MBreakpoints::TemporaryBreakpoint() == pc;
    MBreakpoints::DropTemporaryBreakpoint();
    const bool allSet = MBreakpoints::SetLiftedAgain(pc, LengthAt(pc));
    if (state == PassingBreakpoint && atTemporary) {
        if (allSet)
            return RunningAfterGo;
        // The code to run next still lies under a lifted patch: one more
        // instruction, then the patch goes back.
        MBreakpoints::SetCurrentPC(pc);
        if (Prepare())
            return PassingBreakpoint;
    }
    MBreakpoints::SetCurrentPC(pc);
    return 0;
}

} // namespace MDebugger
