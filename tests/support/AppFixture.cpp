/*
 * Installs the shell's fixture first, then hands over the exit-state reset as another layer.
 */
#include "tests/support/AppFixture.h"

#include "app/MMain.h"
#include "tests/support/ShellFixture.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

void InstallAppFixture() {
    InstallShellFixture();
    InstallLayerReset(MMain::ResetExitState);
}

} // namespace testing_support
