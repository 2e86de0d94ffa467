// The initialisation-register list: entries by SFR name through the SFR
// table, generic entries with their own address, and the list's bounds.
#include "core/MInitRegs.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "link/MInitTarget.h"
#include "tests/support/SimLink.h"

using namespace MInitRegs;

namespace {

// The SFR table is loaded from a small file with two registers, and the list, which is global, is
// emptied before each test.
class InitRegs : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SYSCON\nSFR 0xFFAC BUSCON0\n");
        MPreferences::ReadSfrDefinitions("SFRDEF\\T.SFR");
        ClearInitRegs();
    }
    // Renders an entry as name@address=value. The address is kept as text and appears as stored,
    // in decimal, while the value is printed in hexadecimal.
    QStringList Entries() const {
        QStringList out;
        for (int i = 0; i < InitRegisterCount; ++i)
            out << QStringLiteral("%1@%2=%3").arg(InitRegisters[i].Name, InitRegisters[i].Address).arg(InitRegisters[i].Value, 0, 16);
        return out;
    }
};

TEST_F(InitRegs, AddTakesTheAddressFromTheSfrTableOrFromTheCall) {
    struct Case {
        const char *name;
        int32_t address;
        const char *entry;   // nullptr: not added
    };
    // An address of zero or below asks for the table lookup, so -5 acts like 0. Names starting
    // with GENERIC, in either case, skip the table. 0xFFFFFE is the highest address that still
    // holds a whole word.
    const Case cases[] = {
        {"BUSCON0", 0, "BUSCON0@65452=1"},     // the table's address, as decimal text
        {"buscon0", -5, "buscon0@65452=1"},    // any case; the name as given
        {"BUSCON0", 0x1234, "BUSCON0@4660=1"}, // an address given wins
        {"NOSUCH", 0, nullptr},                // not in the table: dropped silently
        {"GENERIC1", 0xFE20, "GENERIC1@65056=1"},
        {"generic2", 0x10, "generic2@16=1"},
        {"GENERICX", 0xFFFFFE, "GENERICX@16777214=1"},
    };
    for (const Case &c : cases) {
        ClearInitRegs();
        AddInitReg(c.name, c.address, 1);
        EXPECT_EQ(Entries(), c.entry ? QStringList{c.entry} : QStringList{}) << c.name;
    }
    EXPECT_EQ(Terminal(), "");
}

// A generic entry has no table to fall back on, so 0 is refused here. 0xFFFFFF fails because the
// word's second byte would lie at 0x1000000.
TEST_F(InitRegs, AGenericEntryOutsideTheTargetSpaceIsRefused) {
    for (int32_t address : {0, -1, 0xFFFFFF, 0x1000000}) {
        TerminalLog::instance().ClearTerminal();
        AddInitReg("GENERIC1", address, 1);
        EXPECT_EQ(InitRegisterCount, 0) << address;
        EXPECT_EQ(Terminal(), "*WARNING: Initialisation register GENERIC1 has no target address - not added\r\n");
    }
}

// The word is stored low byte first, BF at 0xFFAC and 04 at 0xFFAD, in the target and in the image
// alike.
TEST_F(InitRegs, AnEntryByNameIsWrittenAtTheSfrAddress) {
    Start();
    AddInitReg("BUSCON0", 0, 0x04BF);
    EXPECT_EQ(WriteInitRegs(), 0);
    EXPECT_EQ(link_->target().word(0xFFAC), 0x04BF);
    EXPECT_EQ(MMemory::GetByte(0xFFAC), 0xBF);
    EXPECT_EQ(MMemory::GetByte(0xFFAD), 0x04);
    EXPECT_TRUE(MMemory::IsDefined(0xFFAD));
    EXPECT_EQ(Terminal(), "*Initialisation: Write to BUSCON0\r\n");
}

TEST_F(InitRegs, AnEntryWithABrokenAddressWritesNothing) {
    Start();
    AddInitReg("GENERIC1", 0x100, 1);
    // Set directly in the list, since AddInitReg stores only addresses it has turned into text
    // from a number.
    InitRegisters[0].Address = QStringLiteral("x");
    bool failed = false;
    // A failure is reported through the flag, not the return value, which stays 0.
    EXPECT_EQ(WriteInitRegs(&failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(link_->sent().isEmpty());
    EXPECT_EQ(Terminal(), "*ERROR: Initialisation: Write to GENERIC1 failed\r\n");
}

} // namespace
