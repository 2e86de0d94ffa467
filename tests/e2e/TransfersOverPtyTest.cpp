// End to end: the program's connect, download, upload and compare over a
// real pseudo-terminal through QSerialPort, against a separate tamrik-sim
// process.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "link/MTransfers.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimProcess.h"

using namespace testing_support;

// Each test starts its own simulator through StartSim, then closes and initializes the port and
// connects before any transfer. StartSim must come first, because it supplies the device path that
// the port is to use.
class TransfersOverPty : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        MRunState::ControllerFamily = 2;
        EmptyKernelFiles(OneKernel({"WRITEBLOCK", "READBLOCK"}));
        MRunState::KernelAreaStart = 0xF600;   // where tamrik-sim's monitor runs
        MRunState::KernelAreaEnd = 0xF7FF;
    }
    // Starts tamrik-sim and points port 1 at the pseudo-terminal it names.
    void StartSim(const QStringList &arguments) {
        const QString path = sim_.Start(arguments);
        // A fatal assertion in a helper only leaves the helper, not the test. Callers therefore
        // wrap StartSim in ASSERT_NO_FATAL_FAILURE, or they would go on without a simulator.
        ASSERT_FALSE(path.isEmpty());
        UsePty(path);
    }
    SimProcess sim_;
};

TEST_F(TransfersOverPty, ConnectDownloadUploadCompare) {
    for (bool kline : {false, true}) {
        SCOPED_TRACE(kline ? "K-line" : "RS232");
        QStringList arguments{QStringLiteral("--running")};
        if (kline)
            arguments << QStringLiteral("--kline");
        ASSERT_NO_FATAL_FAILURE(StartSim(arguments));
        MPreferences::KLine = kline ? 1 : 0;
        // Closed before initialize, so that the port is set up afresh after the new
        // pseudo-terminal and the KLine setting are in place.
        FComPort::instance().XSerialInterface.setPortOpen(false);
        FComPort::instance().initialize();

        int16_t noPrompt = 0;
        ASSERT_EQ(MCommands::Connect(noPrompt), 0) << Terminal().toStdString();

        // 3000 bytes over two ranges: blocks of 1024, 1024, 952 and one of 16.
        for (int32_t a = 0x10000; a < 0x10000 + 3000; ++a) {
            // The second address byte is mixed in so that data shifted by 256 bytes does not
            // match: 0x10005 holds 05, but 0x10105 holds 04.
            MMemory::PutByte(a, uint8_t(a ^ (a >> 8)));
            MMemory::SetDefined(a, true);
        }
        MSelections::AddSelection(0x10000, 0x10000 + 2999);
        MSelections::AddSelection(0x20000, 0x2000F);
        EXPECT_EQ(MCommands::DownloadSelection(), 0);
        // The counts run on over both ranges instead of restarting: 2048 + 952 = 3000, then 3000 +
        // 16 = 3016.
        EXPECT_TRUE(Terminal().endsWith("*Download:  1024 bytes \r\n*Download:  2048 bytes \r\n"
                                        "*Download:  3000 bytes \r\n*Download:  3016 bytes \r\n"));

        // What comes back is what went out.
        MMemory::InitMemory();
        // The image was just reset while the selections stay, so matching bytes below must have
        // come from the target.
        int32_t all = -1;
        EXPECT_EQ(MCommands::UploadSelection(all), 0);
        // One flag gathers the whole range, so a broken transfer gives one failure and not up to
        // 3000.
        bool same = true;
        for (int32_t a = 0x10000; a < 0x10000 + 3000; ++a)
            same = same && MMemory::GetByte(a) == uint8_t(a ^ (a >> 8)) && MMemory::IsInSync(a);
        EXPECT_TRUE(same);

        // One byte changed on the PC side is the one difference.
        MMemory::PutByte(0x10400, 0xA5 ^ MMemory::GetByte(0x10400));
        TerminalLog::instance().ClearTerminal();
        EXPECT_EQ(MCommands::CompareSelection(QStringLiteral("compare.txt")), 0);
        EXPECT_TRUE(ReadFile("compare.txt").endsWith("*Comparison:  3015 Bytes OK -  1 Bytes different\r\n\r\n"));
        EXPECT_TRUE(ReadFile("compare.txt").startsWith("Comparison at address 010400 expected: "));

        // The second pass needs the same start as the first: no ranges and a fresh image. The port
        // is closed before the simulator at its other end stops.
        FComPort::instance().XSerialInterface.setPortOpen(false);
        MSelections::ClearSelections();
        MMemory::InitMemory();
        sim_.Stop();
    }
}

TEST_F(TransfersOverPty, SixtyFourKiBRoundTripAndOneByteChangedOnTheTarget) {
    ASSERT_NO_FATAL_FAILURE(StartSim({QStringLiteral("--running")}));
    FComPort::instance().XSerialInterface.setPortOpen(false);
    FComPort::instance().initialize();
    int16_t noPrompt = 0;
    ASSERT_EQ(MCommands::Connect(noPrompt), 0) << Terminal().toStdString();

    const int32_t start = 0x40000, length = 0x10000;
    // Bytes repeat every 256 addresses within 512, but a >> 9 differs for each of the 128
    // stretches of 512 bytes, so swapped stretches show up: 0x40000 gives 00 and 0x40200 gives 01.
    auto pattern = [](int32_t a) { return uint8_t((a * 7) ^ (a >> 9)); };
    for (int32_t a = start; a < start + length; ++a) {
        MMemory::PutByte(a, pattern(a));
        MMemory::SetDefined(a, true);
    }
    MSelections::AddSelection(start, start + length - 1);
    ASSERT_EQ(MCommands::DownloadSelection(), 0) << Terminal().toStdString();

    MMemory::InitMemory();
    int32_t all = -1;
    ASSERT_EQ(MCommands::UploadSelection(all), 0);
    int32_t wrong = 0;
    for (int32_t a = start; a < start + length; ++a)
        wrong += MMemory::GetByte(a) != pattern(a);
    EXPECT_EQ(wrong, 0);

    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::CompareSelection(QString()), 0);
    EXPECT_TRUE(Terminal().endsWith("*Comparison:  65536 Bytes OK -  0 Bytes different\r\n")) << Terminal().toStdString();

    // The target's byte at 048001 changes (its word's other byte stays).
    const int32_t word = start + 0x8000;
    // The low byte of the word belongs to the even address and the high byte to the odd one. Here
    // 40 stays and 47 ^ 5A = 1D, so 1D40 is written. The PC image is left alone, which makes
    // 048001 the only difference.
    ASSERT_EQ(FComPort::instance().Cmd_WriteWord(word, pattern(word) | ((pattern(word + 1) ^ 0x5A) << 8)), 0);
    // Cleared so that the checks below cannot match text of the earlier compare.
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::CompareSelection(QString()), 0);
    EXPECT_TRUE(Terminal().contains("*Comparison at address 048001 expected: ")) << Terminal().toStdString();
    EXPECT_TRUE(Terminal().endsWith("*Comparison:  65535 Bytes OK -  1 Bytes different\r\n"));
}
