#pragma once
// Wires the form's serial control to an in-process simulated target: the
// control gets an in-memory pipe whose written bytes go to the target and
// whose arrivals are the target's answers. The target learns the PC's
// protocol bytes and line rate, as a real board would see them.
#include "platform/SerialPipe.h"
#include "sim/SimTarget.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <memory>

namespace testing_support {

class SimLink {
public:
    // Takes the protocol bytes of the settings into the options, installs
    // the pipe in FComPort's control and opens it with the receive event on.
    explicit SimLink(sim::SimOptions options = {});
    ~SimLink();
    SimLink(const SimLink &) = delete;
    SimLink &operator=(const SimLink &) = delete;

    sim::SimTarget &target() { return *target_; }
    platform::SerialPipe &pipe() { return *pipe_; }
    // Every byte the PC sent, in order.
    const QByteArray &sent() const { return sent_; }

    // The settings' protocol bytes as the simulator names them.
    static sim::ProtocolBytes ProtocolFromSettings();

private:
    std::unique_ptr<sim::SimTarget> target_;
    platform::SerialPipe *pipe_ = nullptr;
    QByteArray sent_;
};

// A test against the simulator: fresh settings and program folder, then
// Start() with the options the case needs. Time limits are short so that
// the failure paths stay quick.
class SimLinkTest : public TamrikTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The monitor already runs unless the options say otherwise; the kernel
    // area follows the simulated monitor.
    SimLink &Start(sim::SimOptions options = Running());
    static sim::SimOptions Running();

    std::unique_ptr<SimLink> link_;
};

// Blocks in the event loop until `done` holds or `maxMs` pass; false then.
bool WaitUntil(const std::function<bool()> &done, int maxMs = 2000);
// Appends an SFR to the table (the lookups by name find it).
void AddSfr(const char *name, int32_t address);

} // namespace testing_support
