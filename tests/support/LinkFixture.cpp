/*
 * Registers the step that TamrikTest::SetUp runs to reset the link and give the serial control a
 * fresh in-memory pipe.
 */
#include "tests/support/LinkFixture.h"

#include "core/MPreferences.h"
#include "link/FComPort.h"
#include "platform/SerialPipe.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace testing_support {

void InstallLinkFixture() {
    InstallPortSetUp([] {
        FComPort::instance().ResetLinkState();
        // The port number a test chose stays with the control otherwise.
        FComPort::instance().XSerialInterface.setCommPort(MPreferences::Port);
        FComPort::FollowPreferences();
        auto pipe = std::make_unique<platform::SerialPipe>();
        // Taken before the move: setBackend receives the ownership, while TamrikTest still needs
        // the pointer for Pipe().
        platform::SerialPipe *installed = pipe.get();
        FComPort::instance().XSerialInterface.setBackend(std::move(pipe));
        return installed;
    });
}

} // namespace testing_support
