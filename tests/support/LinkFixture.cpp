#include "tests/support/LinkFixture.h"

#include "link/FComPort.h"
#include "platform/SerialPipe.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace testing_support {

void InstallLinkFixture() {
    InstallPortSetUp([] {
        FComPort::instance().ResetLinkState();
        FComPort::FollowPreferences();
        auto pipe = std::make_unique<platform::SerialPipe>();
        platform::SerialPipe *installed = pipe.get();
        FComPort::instance().XSerialInterface.setBackend(std::move(pipe));
        return installed;
    });
}

} // namespace testing_support
