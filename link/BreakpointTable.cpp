#include "link/BreakpointTable.h"

namespace {

class EmptyBreakpointTable final : public BreakpointTable {
public:
    int32_t CurrentPC() const override { return currentPC_; }
    void SetCurrentPC(int32_t address) override { currentPC_ = address; }
    int32_t TemporaryBreakpoint() const override { return -1; }
    void DropTemporaryBreakpoint() override {}
    int16_t FindBreakpoint(int32_t) const override { return -1; }
    void SetBreakpoint(int32_t) override {}
    void RefreshDisassembler() override {}
    void PatchOutgoing(int32_t, QByteArray &) override {}
    void UnpatchIncoming(int32_t, QByteArray &) const override {}

private:
    int32_t currentPC_ = 0;
};

EmptyBreakpointTable emptyTable;
BreakpointTable *installed = &emptyTable;

} // namespace

BreakpointTable &breakpointTable() { return *installed; }

void installBreakpointTable(BreakpointTable *table) { installed = table ? table : &emptyTable; }
