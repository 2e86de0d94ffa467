// End to end: the real program, headless, changes the link's baud rate while
// connected to a tamrik-sim process, then downloads at the new rate. The
// simulated board switches its line to the rate its divider gives, so a
// wrong divider would lose the link.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "tests/support/SimProcess.h"

using namespace testing_support;

namespace {

// 16 bytes at 010000h.
const QByteArray ProgramHex = ":020000040001F9\r\n"
                              ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                              ":00000001FF\r\n";

class BaudrateOverPty : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        // The shipped SFR definitions name the VELA divider registers.
        ASSERT_NO_FATAL_FAILURE(CopyDefaults(ProgramDir()));
        ASSERT_NO_FATAL_FAILURE(CopyFixtureKernel(ProgramDir()));
        WriteFile(QStringLiteral("prog.hex"), ProgramHex);
    }
    QStringList Log() const {
        QStringList lines = QString::fromLatin1(ReadFile(QStringLiteral("run.log"))).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The board's memory, read by this test's own link at `baud`.
    QByteArray TargetBytes(const QString &pty, int32_t address, int32_t length, int32_t baud) {
        MPreferences::Baudrate = baud;
        return PtyPortTest::TargetBytes(pty, address, length);
    }
    SimProcess sim_;
};

TEST_F(BaudrateOverPty, TheTargetStaysConnectedAndADownloadRunsAtTheNewRate) {
    const QString pty = sim_.Start(SimProcess::Bootstrap());
    ASSERT_FALSE(pty.isEmpty());
    WriteFile(QStringLiteral("rate.scm"), "_setlogfile run.log\r\n"
                                          "_connect NOPROMPT\r\n"
                                          "_setbaudrate 57600\r\n"
                                          "_load prog.hex\r\n"
                                          "_download\r\n"
                                          "_quit\r\n");
    const ProgramRun run = RunTamrik(ProgramDir(), pty, {ProgramDir() + QStringLiteral("/rate.scm")});
    const QStringList log = Log();
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString() << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("*Download:  16 bytes "))) << log.join('\n').toStdString();
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("*ERROR"))) << log.join('\n').toStdString();
    EXPECT_TRUE(ReadFile(QStringLiteral("default.ini")).contains("BAUDRATE= 57600"));

    QByteArray expected;
    for (int i = 0; i < 16; ++i)
        expected += char(i);
    EXPECT_EQ(TargetBytes(pty, 0x10000, 16, 57600), expected);
    // At the old rate the board no longer understands the PC.
    EXPECT_TRUE(TargetBytes(pty, 0x10000, 16, 9600).isEmpty());
}

} // namespace
