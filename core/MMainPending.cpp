/*
 * Supplies five initialisation steps with empty bodies, a check that reports an absent file in the
 * terminal and lets the caller go on, and a script call that logs an abort and returns
 * ScriptAborted.
 */
#include "core/MMainPending.h"

#include "core/MMisc.h"
#include "ui/TerminalLog.h"

namespace MPending {

void InitVariables() {}
void FSaveAsInitialize() {}
void FConfigureInitialize() {}
void FMemoryInitialize() {}
void FMemoryFeatureInitialize() {}

void ReportIfMissing(const QString &name) {
    if (!MMisc::FileExists(name, false))
        Text2Buffer(QStringLiteral("*ERROR: File ") + name + QStringLiteral(" not found") + MMisc::NewLine());
}

int16_t ExecuteScript(const QString &file, int16_t continueOnError) {
    (void)file;
    (void)continueOnError;
    Text2Buffer(QStringLiteral("*ERROR: Script aborted") + MMisc::NewLine());
    return ScriptAborted;
}

} // namespace MPending
