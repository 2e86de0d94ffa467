/*
 * Installs the link's fixture first, then hands over the breakpoint reset as another layer.
 */
#include "tests/support/DebugFixture.h"

#include "debug/MBreakpoints.h"
#include "tests/support/LinkFixture.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

void InstallDebugFixture() {
    InstallLinkFixture();
    InstallLayerReset(MBreakpoints::Reset);
}

} // namespace testing_support
