/*
 * Launches, reconnects and disconnects a simulated chip through MCommands, then checks the bytes
 * sent, the terminal lines and the state left behind. ConnectTest mostly meets a monitor that
 * already runs, so one init byte settles the launch. FreshLaunch starts in the bootstrap loader,
 * where the chip compares what arrives with the loader and monitor files. Preferences, kernels,
 * selections and run state are global, so a test sets them, and queues its dialog answers, before
 * it connects. Start() supplies the link and has to come before anything that talks to the chip.
 */
#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "link/FComPort.h"
#include "link/MConnect.h"
#include "link/MConnection.h"
#include "sim/KernelImage.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

#include <QFile>
#include "core/TerminalLog.h"

using namespace MConnection;
using testing_support::SimLinkTest;

namespace {
// One kernel with its two program files in the program folder.
class ConnectTest : public SimLinkTest {
protected:
    // The launch looks for the loader and monitor files before it sends anything, so even a
    // take-over that never uses them needs them to exist. The kernel covers F600 to F7FF.
    void SetUp() override {
        SimLinkTest::SetUp();
        auto &k = testing_support::OneKernel();
        k.Name = "VELA_DEFAULT";
        k.StartAddress = 0xF600;
        k.EndAddress = 0xF7FF;
        testing_support::EmptyKernelFiles(k);
    }
    // Lets a test pass a plain number. 1 shows the reset prompt before the launch, 0 goes on
    // without it.
    int16_t Connect(int16_t prompt) { return MCommands::Connect(prompt); }
    // Lets the event loop run up to 100 times until count bytes are in, then fails. The ASSERT
    // leaves this function only; the calling test runs on.
    static void WaitUntilArrived(int count) {
        auto &serial = FComPort::instance().XSerialInterface;
        for (int i = 0; i < 100 && serial.InBufferCount() < count; ++i)
            platform::WaitForEvents(20);
        ASSERT_GE(serial.InBufferCount(), count);
    }
};
} // namespace

// A chip whose monitor answers the init byte needs neither loader nor monitor, although the
// terminal line names both. The launch still resets what belonged to the old connection:
// selections and the mark of loaded drivers.
TEST_F(ConnectTest, TakesOverARunningMonitor) {
    auto &link = Start();
    MPreferences::MemUnitCount = 2;
    // Set beforehand so that the check at the end can show the launch clearing it.
    MPreferences::MemUnits[1].DriverLoaded = true;
    MSelections::AddSelection(0x100, 0x1FF);
    // Has to be queued before Connect, which shows the prompt and takes the answer while it runs.
    dialogs.msgAnswers.push_back(platform::MsgResult::Ok);
    EXPECT_EQ(Connect(1), 0);
    EXPECT_EQ(dialogs.shown, QStringList{"Please reset your Hardware NOW !"});
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    EXPECT_TRUE(Terminal().contains("*send Byte  0+ Loader + TamrikCore\r\n"));
    EXPECT_TRUE(Terminal().contains("*Autobauding Tamrik detected\r\n*Tamrik successfully launched\r\n"));
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
    EXPECT_EQ(link.sent(), QByteArray(1, '\0')) << "only the init byte goes out";
    EXPECT_TRUE(view.calls.contains("RefreshFeatureButtons"));
    EXPECT_FALSE(MPreferences::MemUnits[1].DriverLoaded);
}

TEST_F(ConnectTest, TakeOverWaitsForALateStartAcknowledge) {
    // The receive event must not take the acknowledge that comes apart.
    sim::SimOptions o = Running();
    // Puts 30 ms between the bytes the chip sends, so the acknowledge comes well after the byte
    // before it.
    o.byteGapMs = 30;
    Start(o);
    int16_t prompt = 0;
    EXPECT_EQ(Connect(prompt), 0) << Terminal().toStdString();
}

// Cancel comes before the first byte, but not before the selections are cleared: these are gone
// although nothing was launched.
TEST_F(ConnectTest, CancelAtTheResetPromptSendsNothing) {
    auto &link = Start();
    MSelections::AddSelection(0x100, 0x1FF);
    dialogs.msgAnswers.push_back(platform::MsgResult::Cancel);
    EXPECT_EQ(Connect(1), -1);
    EXPECT_TRUE(link.sent().isEmpty());
    EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

// ConnectRetry is the total number of init bytes, not the number of repeats after the first: 3
// sends three zero bytes. With prompt 0 there is no box, so the failure shows in the result and
// the terminal.
TEST_F(ConnectTest, NoAnswerRetriesTheInitByteAndFails) {
    MPreferences::ConnectRetry = 3;
    auto &link = Start();
    link.target().setSilent(true);
    EXPECT_EQ(Connect(0), -1);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(link.sent(), QByteArray(3, '\0'));
    EXPECT_FALSE(Terminal().contains("successfully"));
}

// A bootstrap loader that never answers is named, with what to check; the
// user's cancel at the reset prompt is no such case.
TEST_F(ConnectTest, ASilentBootstrapLoaderSaysWhatToCheck) {
    // The part that the three error lines share. Port name and rate are those in force during the
    // test, and extra advice for K-line or a retry count of 0 follows after it.
    const QString check = " ms each): check that the board was reset into its bootstrap mode, the cable, the port "
                          "(/dev/ttyS0) and the baud rate (9600)";
    const struct {
        const char *what;
        int retries, kline;
        bool cancel;
        QString line;   // empty: none
    } cases[] = {
        {"silent board", 2, 0, false, "*ERROR: The bootstrap loader did not answer (initialisation bytes sent: 2, 50" + check},
        {"K-line", 1, 1, false,
         "*ERROR: The bootstrap loader did not answer (initialisation bytes sent: 1, 50" + check +
             "; with K-line on, the interface must echo every byte"},
        {"no retries", 0, 0, false,
         "*ERROR: The bootstrap loader did not answer (initialisation bytes sent: 0, 50" + check +
             "; the connect retry count of the communication settings is 0"},
        {"cancelled", 2, 0, true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a link of its own, which has to be silenced again.
        auto &link = Start();
        link.target().setSilent(true);
        MPreferences::ConnectRetry = c.retries;
        // Both limits are 50, the number that the expected lines give as the wait for each init
        // byte.
        MPreferences::ConnectTimeout = 50;
        MPreferences::Timeout = 50;
        MPreferences::KLine = c.kline;
        TerminalLog::instance().ClearTerminal();
        if (c.cancel)
            dialogs.msgAnswers.push_back(platform::MsgResult::Cancel);
        // The prompt is shown just for the case that cancels it; the others would find no answer
        // queued.
        EXPECT_EQ(Connect(c.cancel ? 1 : 0), -1);
        // The explanation has to be the last thing in the terminal, hence endsWith. After a cancel
        // the word bootstrap must not appear at all.
        if (c.line.isEmpty())
            EXPECT_FALSE(Terminal().contains("bootstrap")) << Terminal().toStdString();
        else
            EXPECT_TRUE(Terminal().endsWith(c.line + "\r\n")) << Terminal().toStdString();
    }
}

TEST_F(ConnectTest, MissingProgramFileIsReportedBeforeAnythingIsSent) {
    auto &link = Start();
    // The catalogue writes paths with backslashes. The message repeats the name as written and
    // then gives the place searched, with forward slashes below the program folder.
    MKernel::Kernels[0].MonitorPath = "KERNEL\\NOPE.HEX";
    EXPECT_EQ(Connect(0), -1);
    // The path looked for, and where kernel files go.
    EXPECT_TRUE(Terminal().contains("*ERROR: File KERNEL\\NOPE.HEX not found (looked for " + ProgramDir() +
                                    "/KERNEL/NOPE.HEX)\r\n*The loader and monitor kernel are not shipped: put their "
                                    "Intel HEX files where the kernel catalogue names them, relative to the program "
                                    "folder " + ProgramDir() + ", or name other files for the kernel in the kernel "
                                    "dialog\r\n"))
        << Terminal().toStdString();
    EXPECT_TRUE(link.sent().isEmpty());
    // With no kernel there is no file to name either; Connect must still fail with an error line.
    MKernel::KernelCount = 0;
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(Connect(0), -1);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: "));
}

TEST_F(ConnectTest, APortThatCannotOpenGivesTheMessageAndMinusOne) {
    auto &link = Start();
    // Start() leaves the port open. It is closed here so that Connect has to open it and runs into
    // the failure set next.
    FComPort::instance().XSerialInterface.setPortOpen(false);
    link.pipe().failNextOpen({platform::SerialError::Busy, "pipe", "busy"});
    EXPECT_EQ(Connect(0), -1);
    EXPECT_EQ(dialogs.shown, QStringList{FComPort::PortMessage()});
}

// The launch judges the chip by the first bytes it reads. If 11 22 were still waiting, 11 would be
// taken for the chip's answer and the running monitor would not be recognised.
TEST_F(ConnectTest, InitiateDrainsWhatIsWaitingFirst) {
    auto &link = Start();
    // Held back from the terminal: bytes still waiting when the launch starts.
    FComPort::instance().XSerialInterface.setRThreshold(0);
    link.pipe().deliver(QByteArray("\x11\x22", 2));
    // Without this wait the two bytes might arrive after the drain and prove nothing.
    WaitUntilArrived(2);
    int16_t prompt = 0;
    EXPECT_EQ(Initiate(prompt), MPreferences::A_MONITOR_RUNNING);
    EXPECT_EQ(link.sent(), QByteArray(1, '\0'));
}

// Bit 1 stands for the background test. Initiate raises TestAborted for it and leaves no lock
// behind, while the mark stays set so that the test can find it when it resumes.
TEST_F(ConnectTest, ALaunchMakesASuspendedConnectionTestGiveUp) {
    Start();
    FComPort::instance().LockFlags = 1;   // a test waits for its answer
    int16_t prompt = 0;
    Initiate(prompt);
    EXPECT_EQ(FComPort::instance().LockFlags, 0);
    EXPECT_EQ(FComPort::instance().TestAborted, 1);
}

// Closing the port inside a frame would cut off the exchange. Disconnect returns 0 at once but
// does nothing visible; the port closes, with its terminal line and the change of state, when the
// exchange ends.
TEST_F(ConnectTest, DisconnectDuringAFrameWaitsForItsEnd) {
    Start();
    MRunState::SetTargetState(MRunState::Connected);
    {
        // Lives for the inner block and stands for a frame in progress; its destructor ends the
        // frame and sets off the postponed disconnect.
        FComPort::Exchange running(FComPort::instance());
        EXPECT_EQ(MCommands::Disconnect(), 0);
        EXPECT_TRUE(FComPort::instance().XSerialInterface.PortOpen());
        EXPECT_TRUE(Terminal().isEmpty());
    }
    EXPECT_FALSE(FComPort::instance().XSerialInterface.PortOpen());
    EXPECT_EQ(Terminal(), "*disconnect: tamrik disconnected - comm port available\r\n");
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

// Receive_ID_TamACK turns the three received values into terminal lines. Only the monitor
// acknowledge decides the result: 03 gives 0, another value -1, and none (-1) gives -2. A missing
// loader acknowledge is reported yet still gives 0, as the second case shows, and an id of 0
// counts as not received.
TEST_F(ConnectTest, VerdictLines) {
    Start();
    struct Case { int16_t id, loaderAck, monitorAck; bool loaderAckOn; int16_t result; const char *text; };
    const Case cases[] = {
        {0x55, 0x01, 0x03, true, 0,
         "*RECEIVE - MC-Identifier: 55\r\n*RECEIVE - LoaderACK 01 received\r\n*RECEIVE - Tamrik ACK 03 received\r\n"},
        {0x00, -1, 0x03, true, 0,
         "*ERROR: No ID Byte received\r\n*ERROR: No Loader_ACK Byte received (TamrikCore not loaded)\r\n"
         "*RECEIVE - Tamrik ACK 03 received\r\n"},
        {0x55, 0x07, 0x09, true, -1,
         "*RECEIVE - MC-Identifier: 55\r\n*RECEIVE - LoaderACK ERROR: Incorrect LoaderAck received 07\r\n"
         "*RECEIVE - Tamrik ERROR: Incorrect Tamrik ACK received 09\r\n"},
        {0x55, -1, -1, false, -2,
         "*RECEIVE - MC-Identifier: 55\r\n*ERROR: No Tamrik Byte received (Tamrik not successful)\r\n"},
    };
    for (const Case &c : cases) {
        TerminalLog::instance().ClearTerminal();
        ReceivedId = c.id;
        ReceivedLoaderAck = c.loaderAck;
        ReceivedMonitorAck = c.monitorAck;
        // With LoaderAck off for the kernel no acknowledge is expected, so the last case has no
        // loader line although the value is -1.
        MKernel::Kernels[0].LoaderAck = c.loaderAckOn;
        EXPECT_EQ(Receive_ID_TamACK(), c.result) << c.text;
        EXPECT_EQ(Terminal(), c.text);
    }
}

// A failed Reconnect sets the state back but keeps the port open, so another try is possible.
// Disconnect then closes the port.
TEST_F(ConnectTest, ReconnectAndDisconnect) {
    auto &link = Start();
    EXPECT_EQ(MCommands::Reconnect(), 0);
    EXPECT_EQ(Terminal(), "*Monitor ready\r\n");
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
    link.target().setSilent(true);
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::Reconnect(), -1);
    EXPECT_EQ(Terminal(), "*ERROR: Monitor not ready\r\n");
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    EXPECT_TRUE(FComPort::instance().XSerialInterface.PortOpen());

    MRunState::SetTargetState(MRunState::Connected);
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::Disconnect(), 0);
    EXPECT_EQ(Terminal(), "*disconnect: tamrik disconnected - comm port available\r\n");
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    // Forced to Connected while the port is closed, so that the second Disconnect would show if it
    // touched the state.
    MRunState::SetTargetState(MRunState::Connected);
    TerminalLog::instance().ClearTerminal();
    EXPECT_EQ(MCommands::Disconnect(), 0);   // already closed: nothing at all
    EXPECT_TRUE(Terminal().isEmpty());
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);
}

TEST_F(ConnectTest, PatchRule) {
    // Words equal to the start become the patch address, then words equal to
    // the end become the new end; with K-line also start - 1 becomes P - 1.
    auto &k = MKernel::Kernels[0];
    k.StartAddress = 0xF600;
    k.EndAddress = 0xF7FF;
    k.PatchStartAddress = 0xE000;
    struct Case { int kline; std::vector<uint8_t> before, after; };
    // Words are stored low byte first. With P = E000, 00 F6 is F600 and becomes E000, stored 00
    // E0. FF F7 is F7FF and becomes E000 + F7FF - F600 = E1FF, stored FF E1. On K-line FF F5 is
    // F5FF, start - 1, and becomes DFFF, stored FF DF.
    const Case cases[] = {
        {0, {0x00, 0xF6, 0xFF, 0xF7}, {0x00, 0xE0, 0xFF, 0xE1}},
        {0, {0x11, 0x00, 0xF6, 0x22}, {0x11, 0x00, 0xE0, 0x22}},   // odd address
        {0, {0xFF, 0xF5, 0x33, 0x44}, {0xFF, 0xF5, 0x33, 0x44}},   // start - 1 without K-line
        {1, {0xFF, 0xF5, 0x33, 0x44}, {0xFF, 0xDF, 0x33, 0x44}},
    };
    for (const Case &c : cases) {
        MMemory::InitMemory();
        // PatchLoader works on the selected memory, so the range of the case before must go first.
        MSelections::ClearSelections();
        for (size_t i = 0; i < c.before.size(); ++i)
            MMemory::PutByte(0x100 + int(i), c.before[i]);
        // The end of a selection belongs to it: four bytes from 0x100 end at 0x103.
        MSelections::AddSelection(0x100, 0x100 + int(c.before.size()) - 1);
        MPreferences::KLine = int16_t(c.kline);
        PatchLoader();
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(MMemory::GetByte(0x100 + int(i)), c.after[i]) << i;
    }
    // A start whose low word is 0 has no start - 1: FF FF stays on K-line.
    k.StartAddress = 0x10000;
    k.EndAddress = 0x101FF;
    MMemory::InitMemory();
    MSelections::ClearSelections();
    MMemory::PutByte(0x300, 0xFF);
    MMemory::PutByte(0x301, 0xFF);
    MSelections::AddSelection(0x300, 0x301);
    MPreferences::KLine = 1;
    PatchLoader();
    EXPECT_EQ(MMemory::GetByte(0x300), 0xFF);
    EXPECT_EQ(MMemory::GetByte(0x301), 0xFF);
    k.StartAddress = 0xF600;
    k.EndAddress = 0xF7FF;

    // A start word whose patched value equals the end is patched twice.
    k.PatchStartAddress = 0xF7FF;
    MMemory::InitMemory();
    MSelections::ClearSelections();
    MMemory::PutByte(0x200, 0x00);
    MMemory::PutByte(0x201, 0xF6);
    MSelections::AddSelection(0x200, 0x201);
    MPreferences::KLine = 0;
    PatchLoader();
    // F600 first becomes F7FF. That equals the end and becomes F7FF + F7FF - F600 = F9FE.
    EXPECT_EQ(MMemory::GetByte(0x200) | MMemory::GetByte(0x201) << 8, (0xF7FF + 0xF7FF - 0xF600) & 0xFFFF);
}

namespace {
// The fixture kernel (tests/fixtures/kernel) in the program folder, and a
// simulated chip in its bootstrap loader that expects exactly its bytes.
class FreshLaunch : public SimLinkTest {
protected:
    // The files go into the program folder under the relative names that the catalogue uses. They
    // have to be there before a launch, and the catalogue has to be read before a kernel can be
    // activated by name.
    void SetUp() override {
        SimLinkTest::SetUp();
        const QString fixture = QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel/");
        for (const char *f : {"kernel.dat", "KERNEL/VELA/LOADER.HEX", "KERNEL/VELA/MONITOR.HEX"}) {
            QFile in(fixture + f);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << f;
            WriteFile(f, in.readAll());
        }
        MKernel::ReadKernelFile("kernel.dat");
        MKernel::ActivateKernel("VELA_DEFAULT");
    }
    // Describes a chip that accepts exactly the given streams. With patch 0 these are the files as
    // they are and the monitor sits at its own lowest address; otherwise the loader is patched and
    // the monitor expected at patch. The caller must set the same address in the kernel, since
    // this changes just the chip's side.
    sim::SimOptions Bootstrap(uint32_t patch, bool kline) {
        auto loader = sim::readIntelHexFile(fixturePath("LOADER.HEX"));
        auto monitor = sim::readIntelHexFile(fixturePath("MONITOR.HEX"));
        // EXPECT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(loader && monitor);
        // The simulator's own patching sets the expectation, not the PatchLoader under test, so a
        // mistake in one of them shows as a difference. F600 to F62F is the range of the fixture
        // monitor.
        if (patch)
            sim::patchLoader(*loader, 0xF600, 0xF62F, patch, kline);
        sim::SimOptions o;
        o.kline = kline;
        o.expectedLoader = loader->sendOrder();
        o.expectedMonitor = monitor->sendOrder();
        o.monitorAddress = patch ? patch : monitor->lowest();
        return o;
    }
    // Reads from the source tree rather than the copies in the program folder, so the expectation
    // does not depend on what a test does there.
    static QString fixturePath(const char *name) {
        return QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel/KERNEL/VELA/") + name;
    }
    // Collects what the simulated chip complains of; empty after a launch means that it got the
    // bytes it expected.
    QStringList errors;
};
} // namespace

TEST_F(FreshLaunch, SendsExactlyTheKernelFilesPlainAndKLine) {
    for (bool kline : {false, true}) {
        SCOPED_TRACE(kline ? "K-line" : "RS232");
        TerminalLog::instance().ClearTerminal();
        auto &link = Start(Bootstrap(0, kline));
        // Connected anew in each round, to the target of the link just started, and before Connect
        // so that no complaint is missed.
        QObject::connect(&link.target(), &sim::SimTarget::protocolError, [&](const QString &e) { errors << e; });
        int16_t prompt = 0;
        EXPECT_EQ(MCommands::Connect(prompt), 0) << Terminal().toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_TRUE(Terminal().contains("*Loader file Prepare\r\n"));
        EXPECT_TRUE(Terminal().contains("*RECEIVE - MC-Identifier: 55\r\n*RECEIVE - LoaderACK 01 received\r\n"
                                        "*RECEIVE - Tamrik ACK 03 received\r\n*Tamrik successfully launched\r\n"));
        EXPECT_EQ(MRunState::KernelAreaStart, 0xF600);
        EXPECT_EQ(MRunState::KernelAreaEnd, 0xF62F);
        // The launch also enters the monitor in the memory picture, marked as equal to the target.
        EXPECT_TRUE(MMemory::IsInSync(0xF600));
        EXPECT_EQ(MSelections::SelectionList.SelectionCount, 0);
    }
}

// The kernel field makes the launch relocate, the argument of Bootstrap makes the chip expect it;
// both must be E000. The monitor keeps its length of 0x30 bytes, so F600 to F62F becomes E000 to
// E02F.
TEST_F(FreshLaunch, RelocatedKernelPatchesTheLoaderAndMovesThePicture) {
    MKernel::Kernels[MKernel::CurrentKernel].PatchStartAddress = 0xE000;
    auto &link = Start(Bootstrap(0xE000, false));
    QObject::connect(&link.target(), &sim::SimTarget::protocolError, [&](const QString &e) { errors << e; });
    int16_t prompt = 0;
    EXPECT_EQ(MCommands::Connect(prompt), 0) << Terminal().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(MRunState::KernelAreaStart, 0xE000);
    EXPECT_EQ(MRunState::KernelAreaEnd, 0xE02F);
    const QByteArray monitor = sim::readIntelHexFile(fixturePath("MONITOR.HEX"))->sendOrder();
    // The picture must have moved too: byte 5 of the monitor stream now stands at E000 + 5.
    EXPECT_EQ(MMemory::GetByte(0xE005), uint8_t(monitor[5]));
}

TEST_F(FreshLaunch, ADifferentMonitorFailsTheLaunch) {
    sim::SimOptions o = Bootstrap(0, false);
    // Inverts one byte of the expectation, so the real monitor file no longer matches and the
    // launch has to fail at its last step.
    o.expectedMonitor[3] = char(o.expectedMonitor[3] ^ 0xFF);
    Start(o);
    int16_t prompt = 0;
    EXPECT_EQ(MCommands::Connect(prompt), -1);
    // Either verdict is accepted, a wrong acknowledge or none; what counts is the result -1 and a
    // state that is not connected.
    EXPECT_TRUE(Terminal().contains("*RECEIVE - Tamrik ERROR: Incorrect Tamrik ACK received ") ||
                Terminal().contains("*ERROR: No Tamrik Byte received (Tamrik not successful)"))
        << Terminal().toStdString();
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

// On K-line the loader also needs P - 1, which a patch address with a low word of 0000 does not
// have. The launch therefore stops before the first byte; the chip is never reached and can be set
// up without a patch.
TEST_F(FreshLaunch, KLinePatchAtALowWordOfZeroIsRefused) {
    MKernel::Kernels[MKernel::CurrentKernel].PatchStartAddress = 0x10000;
    auto &link = Start(Bootstrap(0, true));
    int16_t prompt = 0;
    EXPECT_EQ(MCommands::Connect(prompt), -1);
    EXPECT_TRUE(Terminal().contains("*ERROR: Patch address 010000 cannot be used with K-line\r\n"));
    EXPECT_TRUE(link.sent().isEmpty());
}
