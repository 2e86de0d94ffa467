/*
 * Refuses a second target operation while a Scope lives or the port runs an exchange.
 */
#include "ui/MOperationGuard.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"

namespace MOperationGuard {

namespace {
// A count instead of a flag, so the end of a nested Scope does not end the outer one.
int depth = 0;
} // namespace

bool Running() { return depth > 0 || FComPort::instance().ExchangeRunning(); }

bool RefuseWhileRunning() {
    if (!Running())
        return false;
    Text2Buffer(QStringLiteral("*ERROR: The link is busy with another target operation") + MMisc::NewLine());
    return true;
}

Scope::Scope() { ++depth; }
Scope::~Scope() { --depth; }

} // namespace MOperationGuard
