/*
 * Logs an error line when the named file does not exist and otherwise does nothing.
 */
#include "app/MMainPending.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"

namespace MPending {

void ReportIfMissing(const QString &name) {
    if (!MMisc::FileExists(name, false))
        Text2Buffer(QStringLiteral("*ERROR: File ") + name + QStringLiteral(" not found") + MMisc::NewLine());
}

} // namespace MPending
