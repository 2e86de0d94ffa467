#pragma once
// The link's part of every test's start, for test programs that link the
// link: the link's run-time state is reset, port 1 is an in-memory pipe, so no test reaches a real serial device
// unless it installs a port itself, and a preferences read sets the port up
// as it does after start-up.
namespace testing_support {

void InstallLinkFixture();

} // namespace testing_support
