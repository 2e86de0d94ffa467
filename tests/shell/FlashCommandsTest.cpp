// The flash group's programming commands reach their operations, and a
// failed operation makes the command fail with its code.
#include "core/MMemory.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "tests/support/FlashFixture.h"

using namespace testing_support;

namespace {

class FlashCommands : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        MShellcommands::InitShellCommands();
    }
};

TEST_F(FlashCommands, ProgramAndIProgramWriteTheSelectionIntoFlash) {
    for (const char *command : {"_program", "_iprogram"}) {
        SCOPED_TRACE(command);
        Start();
        sim::SimFlash &flash = AddFlash();
        MSelections::ClearSelections();
        MSelections::AddSelection(0x010000, 0x01007F);
        for (int32_t a = 0x010000; a <= 0x01007F; ++a)
            MMemory::PutByte(a, uint8_t(a & 0x7F));
        EXPECT_EQ(MCommands::ExecuteShellCommand(command, false), 0) << Terminal().toStdString();
        EXPECT_EQ(link_->target().byte(0x01007F), 0x7F);
        EXPECT_EQ(flash.functions().contains(0x01), QString(command) == "_iprogram") << "only _iprogram erases";
        MPreferences::MemUnitCount = 0;
    }
}

TEST_F(FlashCommands, AFailedOperationReturnsTheCommandsCode) {
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(MCommands::ExecuteShellCommand("_program", false), -12286);
    EXPECT_EQ(MCommands::ExecuteShellCommand("_iprogram", false), -12287);
    EXPECT_EQ(LinesStartingWith("*ERROR: Not Connected to Target").size(), 2);
}

} // namespace
