#pragma once
// Debugger tests against the simulated board: the shipped instruction table
// and SFRs (CP, SP, PSW where the board has them), the debugger's table
// installed and empty, and code placed in target and image alike.
#include "core/MInstructionTable.h"
#include "core/MMemory.h"
#include "core/MSfrDefs.h"
#include "debug/MBreakpoints.h"
#include "link/BreakpointTable.h"
#include "tests/support/SimLink.h"
#include "tests/support/SimProcess.h"

namespace testing_support {

class DebugTest : public SimLinkTest {
protected:
    static constexpr quint16 StackTop = 0xFC00;
    static constexpr quint16 RegisterBank = 0xFC40;

    void SetUp() override {
        SimLinkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(CopyDefaults(ProgramDir()));
        MPreferences::ReadInstructionTable();
        MPreferences::ReadSfrDefinitions(QStringLiteral("SFRDEF\\KARDUEX.SFR"));
        ASSERT_GE(MPreferences::GetSfrAddress(QStringLiteral("SP")), 0);
        MBreakpoints::Reset();
        MBreakpoints::Install();
    }
    void TearDown() override {
        MBreakpoints::Reset();
        installBreakpointTable(nullptr);
        SimLinkTest::TearDown();
    }
    // The monitor runs; SP and CP point into internal RAM.
    static sim::SimOptions Board() {
        sim::SimOptions o = Running();
        o.words = {{0xFE12, StackTop}, {0xFE10, RegisterBank}};
        return o;
    }
    // Code on the target and the same bytes in the image, in sync.
    void PlaceCode(int32_t address, const QByteArray &hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        link_->target().write(quint32(address), bytes);
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            const int32_t a = address + int32_t(k);
            MMemory::PutByte(a, uint8_t(bytes[k]));
            MMemory::SetDefined(a, true);
            MMemory::SetInSync(a, true);
        }
    }
    QByteArray ImageBytes(int32_t address, int length) const {
        QByteArray bytes;
        for (int k = 0; k < length; ++k)
            bytes += char(MMemory::GetByte(address + k));
        return bytes;
    }
    QByteArray TargetBytes(int32_t address, int length) { return link_->target().read(quint32(address), length); }
    static QByteArray Patch() {
        const auto p = MBreakpoints::PatchBytes();
        return QByteArray(reinterpret_cast<const char *>(p.data()), qsizetype(p.size()));
    }
};

} // namespace testing_support
