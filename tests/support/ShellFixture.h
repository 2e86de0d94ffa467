#pragma once
// The shell's part of every test's start, for test programs that link the
// shell: the debugger's part, and every script variable 0.
namespace testing_support {

void InstallShellFixture();

} // namespace testing_support
