/*
 * Installs the debugger's fixture, then queues InitVariables behind the layer resets installed
 * before it.
 */
#include "tests/support/ShellFixture.h"

#include "shell/MExpressions.h"
#include "tests/support/DebugFixture.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

void InstallShellFixture() {
    InstallDebugFixture();
    InstallLayerReset(MVariables::InitVariables);
}

} // namespace testing_support
