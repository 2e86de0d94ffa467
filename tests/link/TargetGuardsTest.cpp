// Every target operation refuses through the same guards, in one order: not
// connected, then the kernel, then another exchange still waiting. A refused
// operation sends nothing.
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MIdRegisters.h"
#include "link/MInitTarget.h"
#include "link/MRelocate.h"
#include "link/MResetConfig.h"
#include "link/MTargetGuards.h"
#include "link/MTransfers.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

#include <functional>
#include <initializer_list>

using namespace MCommands;

namespace {

// Runs one table of target operations through three setups and checks which refusal each gives.
// The first setup has all three obstacles at once: no connection, an empty kernel and a busy link;
// each later one removes the foremost. The obstacles behind it stay in place, so the code returned
// proves the order of the guards and not just their presence. The link is kept busy by an Exchange
// object that lives until the test ends.
struct Operation {
    const char *name;
    std::function<int16_t()> run;
    bool needsKernelFeature;
};

// The lambdas bring different parameter lists to one signature. UploadSelection takes its index by
// reference and therefore needs a local variable. ReadResetConfig alone is marked as needing no
// kernel feature, so with an empty kernel it goes on to the busy check.
const Operation Operations[] = {
    {"DownloadSelection", [] { return DownloadSelection(); }, true},
    {"UploadSelection", [] { int32_t all = -1; return UploadSelection(all); }, true},
    {"CompareSelection", [] { return CompareSelection(QString()); }, true},
    {"ShowIdRegisters", [] { return ShowIdRegisters(); }, true},
    {"InitTarget", [] { return InitTarget(); }, true},
    {"RelocateMonitor", [] { return RelocateMonitor(0xE000); }, true},
    {"ReadResetConfig", [] { return ReadResetConfig(); }, false},
};

const QString NotConnectedLine = QStringLiteral("*ERROR: Not Connected to Target\r\n");
// The blank before the line end is part of the expected text.
const QString FeatureLine = QStringLiteral("*ERROR: Kernel feature not supported \r\n");
const QString BusyLine = QStringLiteral("*ERROR: The link is busy with another target operation\r\n");

// What every operation needs of the kernel, all at once.
const std::initializer_list<const char *> AllFeatures = {"READBLOCK", "WRITEBLOCK", "READWORD", "WRITEWORD",
                                                         "EINIT",     "JMP",        "RELOCATABLE"};

class TargetGuards : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        Start();
    }
    void ClearTerminal() { TerminalLog::instance().ClearTerminal(); }
};

TEST_F(TargetGuards, NotConnectedComesBeforeTheKernelAndTheBusyLink) {
    testing_support::OneKernel({});
    MRunState::SetTargetState(MRunState::NotConnected);
    FComPort::Exchange other(FComPort::instance());
    for (const Operation &op : Operations) {
        SCOPED_TRACE(op.name);
        ClearTerminal();
        // Cleared for each operation, so that each has to refresh the status itself.
        view.calls.clear();
        EXPECT_EQ(op.run(), NotConnectedToTarget);
        EXPECT_EQ(Terminal(), NotConnectedLine);
        EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    }
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(TargetGuards, AMissingKernelFeatureComesBeforeTheBusyLink) {
    testing_support::OneKernel({});
    MRunState::SetTargetState(MRunState::Connected);
    // Must stay a named local: a temporary would be destroyed at once and the link would be free
    // again.
    FComPort::Exchange other(FComPort::instance());
    for (const Operation &op : Operations) {
        SCOPED_TRACE(op.name);
        ClearTerminal();
        EXPECT_EQ(op.run(), op.needsKernelFeature ? KernelFeatureNotSupported : LinkBusy);
        EXPECT_EQ(Terminal(), op.needsKernelFeature ? FeatureLine : BusyLine);
    }
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(TargetGuards, ABusyLinkRefusesAnOperationThatMayOtherwiseStart) {
    // The union of the features is loaded, so no operation can stop at the kernel guard and
    // LinkBusy is the only refusal left.
    testing_support::OneKernel(AllFeatures);
    MRunState::SetTargetState(MRunState::Connected);
    FComPort::Exchange other(FComPort::instance());
    for (const Operation &op : Operations) {
        SCOPED_TRACE(op.name);
        ClearTerminal();
        EXPECT_EQ(op.run(), LinkBusy);
        EXPECT_EQ(Terminal(), BusyLine);
    }
    EXPECT_TRUE(link_->sent().isEmpty());
}

} // namespace
