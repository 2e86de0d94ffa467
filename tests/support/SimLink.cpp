/*
 * Builds a loopback between the serial control of the shared FComPort and a simulated target, plus
 * the test fixture that owns it. Bytes written to the pipe are logged and fed to the target, and
 * the target's toHost signal delivers its answers back into the pipe. Start drops the previous
 * link, builds a new one and copies the simulated monitor's address range into MRunState. The
 * control, the preferences and the run state are global, so two links cannot be used side by side.
 */
#include "tests/support/SimLink.h"

#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "link/FComPort.h"
#include "platform/Platform.h"

#include <QElapsedTimer>

namespace testing_support {

sim::ProtocolBytes SimLink::ProtocolFromSettings() {
    const auto &m = MPreferences::MessageBytes;
    sim::ProtocolBytes p;
    p.writeBlock = m.C_WRITE_BLOCK;
    p.readBlock = m.C_READ_BLOCK;
    p.einit = m.C_EINIT;
    p.testComm = m.C_TEST_COMM;
    p.swReset = m.C_SWRESET;
    p.go = m.C_GO;
    p.call = m.C_CALL;
    p.getChecksum = m.C_GETCHECKSUM;
    p.writeWord = m.C_WRITE_WORD;
    p.asc1Con = m.C_ASC1_CON;
    p.ack1 = m.A_ACK1;
    p.ack2 = m.A_ACK2;
    p.loaderStarted = m.A_LOADER_STARTED;
    p.applicationStarted = m.A_APPLICATION_STARTED;
    p.writeWordSequence = MPreferences::C_WRITE_WORD_SEQUENCE;
    p.readWord = MPreferences::C_READ_WORD;
    p.setProtection = MPreferences::C_SET_PROTECTION;
    p.monitorRunning = MPreferences::A_MONITOR_RUNNING;
    return p;
}

SimLink::SimLink(sim::SimOptions options) {
    // Overwrites any protocol bytes the caller put in the options. A test that wants other bytes
    // changes the preferences before it builds the link.
    options.bytes = ProtocolFromSettings();
    target_ = std::make_unique<sim::SimTarget>(options);
    auto pipe = std::make_unique<platform::SerialPipe>();
    pipe_ = pipe.get();
    QObject::connect(pipe_, &platform::SerialPipe::written, target_.get(), [this](const QByteArray &bytes) {
        sent_ += bytes;
        target_->fromHost(bytes);
    });
    QObject::connect(target_.get(), &sim::SimTarget::toHost, pipe_, &platform::SerialPipe::deliver);
    // The connections are made before the settings are applied and the port is opened below, so a
    // settings change raised by those calls reaches the target.
    QObject::connect(pipe_, &platform::SerialPipe::settingsChanged, target_.get(),
                     [this](const platform::LineSettings &s) { target_->setHostBaudRate(s.baud); });
    auto &serial = FComPort::instance().XSerialInterface;
    serial.setBackend(std::move(pipe));
    serial.setSettings(FComPort::instance().CSettings());
    serial.setPortOpen(true);
    serial.setInputLen(1);
    serial.setRThreshold(1);
}

SimLink::~SimLink() {
    // Back to a real-port control; the pipe goes with the old back end.
    FComPort::instance().XSerialInterface.setBackend(nullptr);
    FComPort::instance().XSerialInterface.setRThreshold(0);
}

void SimLinkTest::SetUp() {
    TamrikTest::SetUp();
    FComPort::instance().LockFlags = 0;
    FComPort::instance().TestAborted = 0;
    FComPort::instance().Visible = false;
    MPreferences::Timeout = 80;
    MPreferences::ConnectTimeout = 40;
}

void SimLinkTest::TearDown() {
    // Drops the handlers of receiveEvent whatever their receiver, so one that captured a test's
    // locals is not called after the test has ended.
    QObject::disconnect(&FComPort::instance(), &FComPort::receiveEvent, nullptr, nullptr);
    link_.reset();
    TamrikTest::TearDown();
}

sim::SimOptions SimLinkTest::Running() {
    sim::SimOptions o;
    o.monitorRunning = true;
    o.fill = 0xCC;   // untouched target bytes differ from 0x00 and 0xFF
    return o;
}

SimLink &SimLinkTest::Start(sim::SimOptions options) {
    // The old link must go before the new one is built. Its destructor clears the back end of the
    // shared control, which would otherwise remove the new link's pipe.
    link_.reset();
    MPreferences::KLine = options.kline ? 1 : 0;
    link_ = std::make_unique<SimLink>(options);
    MRunState::KernelAreaStart = int32_t(link_->target().monitorStart());
    MRunState::KernelAreaEnd = int32_t(link_->target().monitorEnd());
    return *link_;
}

bool WaitUntil(const std::function<bool()> &done, int maxMs) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with maxMs
    // 0.
    while (!done()) {
        if (t.elapsed() >= maxMs)
            return false;
        // Gets just the time left: with 1500 of 2000 ms gone, the next wait is limited to 500 ms.
        platform::WaitForEvents(int(maxMs - t.elapsed()));
    }
    return true;
}

void AddSfr(const char *name, int32_t address) {
    // SfrCount is the next free index. The slot is reset first, so fields not set below keep
    // nothing from an earlier entry.
    MPreferences::SfrTable[MPreferences::SfrCount] = MPreferences::SfrDefinition{};
    MPreferences::SfrTable[MPreferences::SfrCount].Name = QString::fromLatin1(name);
    MPreferences::SfrTable[MPreferences::SfrCount].Address = address;
    ++MPreferences::SfrCount;
}

} // namespace testing_support
