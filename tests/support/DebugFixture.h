#pragma once
// The debugger's part of every test's start, for test programs that link the
// debugger: the link's part, and an empty breakpoint table.
namespace testing_support {

void InstallDebugFixture();

} // namespace testing_support
