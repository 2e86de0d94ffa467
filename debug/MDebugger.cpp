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

// The instruction pointer wraps within its segment.
int32_t Behind(int32_t address) {
    const int16_t length = MPreferences::InstructionTable[MMemory::GetByte(address)].Length;
    return (address & 0xFF0000) | ((address + length) & 0xFFFF);
}

// Starts the target at CurrentPC in `state`; the run's temporary breakpoint
// is set, the one at CurrentPC lifted unless `lifted` is -1.
int16_t Run(int16_t state, int16_t lifted) {
    const int32_t pc = MBreakpoints::CurrentPC();
    MRunState::SetTargetState(state);
    if (FComPort::instance().Cmd_Jmp(pc) == 0)
        return 0;
    Error(QStringLiteral("Target could not be started at ") + MMisc::HexPad(pc, 6));
    MBreakpoints::DropTemporaryBreakpoint();
    if (lifted >= 0)
        MBreakpoints::SetBreakpoint(lifted);
    MRunState::SetTargetState(MRunState::Connected);
    return -1;
}

// Lifts the breakpoint at CurrentPC and finds where the run is to stop; the
// temporary breakpoint goes there. `lifted` is the entry lifted, -1 none.
bool Prepare(int16_t &lifted) {
    const int32_t pc = MBreakpoints::CurrentPC();
    lifted = MBreakpoints::FindBreakpoint(pc);
    // The real code runs: a temporary patch never overlaps the lifted one.
    if (lifted >= 0 && MBreakpoints::RestoreBreakpoint(lifted) != 0) {
        MBreakpoints::SetBreakpoint(lifted);
        return false;
    }
    const int32_t next = getnextposition(pc);
    if (next < 0) {
        Error(QStringLiteral("Next stop after ") + MMisc::HexPad(pc, 6) + QStringLiteral(" cannot be found"));
    } else if (next == pc && lifted >= 0) {
        // The instruction comes back to itself: its own breakpoint stops it.
        MBreakpoints::SetBreakpoint(lifted);
        lifted = -1;
        return true;
    } else if (MBreakpoints::AddTemporaryBreakpoint(next) >= 0) {
        return true;
    }
    if (lifted >= 0)
        MBreakpoints::SetBreakpoint(lifted);
    return false;
}

} // namespace

int32_t getnextposition(int32_t address) {
    if (!MMemory::InImage(address))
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
    for (int i = 0; i < std::max(sequence, 1); ++i)
        next = Behind(next);
    return next;
}

int16_t Go() {
    if (MRunState::TargetState() != MRunState::Connected)
        return -1;
    if (MBreakpoints::FindBreakpoint(MBreakpoints::CurrentPC()) < 0)
        return Run(MRunState::RunningAfterGo, -1);
    int16_t lifted = -1;
    if (!Prepare(lifted))
        return -1;
    return Run(lifted >= 0 ? MRunState::PassingBreakpoint : MRunState::RunningAfterGo, lifted);
}

int16_t Step() {
    if (MRunState::TargetState() != MRunState::Connected)
        return -1;
    int16_t lifted = -1;
    if (!Prepare(lifted))
        return -1;
    return Run(lifted >= 0 ? MRunState::SteppingFromBreakpoint : MRunState::Stepping, lifted);
}

} // namespace MDebugger
