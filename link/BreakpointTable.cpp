/*
 * Routes every lookup through one shared pointer that is never null, so callers need no check.
 */
#include "link/BreakpointTable.h"

namespace {

class EmptyBreakpointTable final : public BreakpointTable {
public:
    int16_t Stopped(int16_t, int32_t) override { return 0; }
    void RefreshDisassembler() override {}
    void PatchOutgoing(int32_t, QByteArray &) override {}
    void UnpatchIncoming(int32_t, QByteArray &) const override {}
};

EmptyBreakpointTable emptyTable;
BreakpointTable *installed = &emptyTable;

} // namespace

BreakpointTable &breakpointTable() { return *installed; }

// Ownership stays with the caller, who must install another table or nullptr before destroying
// this one.
void installBreakpointTable(BreakpointTable *table) { installed = table ? table : &emptyTable; }
