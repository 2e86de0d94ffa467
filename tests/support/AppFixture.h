#pragma once
// The program's part of every test's start, for the test program of start-up
// and exit: the shell's part, and no exit asked for, no script status.
namespace testing_support {

void InstallAppFixture();

} // namespace testing_support
