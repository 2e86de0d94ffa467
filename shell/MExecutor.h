#pragma once
// The command executor: the single entry of the shell language. It echoes the
// line, analyses and checks its parameters against the command table, runs
// the command's handler (not in check-only mode), reports a rejection and
// redraws while a target is connected.
#include <QString>
#include <cstdint>

namespace MCommands {

// Statuses of a rejected line (the executor's result).
constexpr int16_t IllegalCommand = -1;
constexpr int16_t IllegalParameters = -2;
constexpr int16_t IllegalParameterCount = -3;
constexpr int16_t KernelFeatureMissing = -5;
constexpr int16_t ControllerNotSupported = -6;

// 0 the command ran (or, checkOnly, passed every check); a status above; or
// the command's code as a 16-bit signed number when its operation failed.
int16_t ExecuteShellCommand(const QString &line, bool checkOnly);

// The line with the passwords of the protection, lock and unlock commands
// replaced by "****": what may be echoed or logged.
QString MaskPasswords(const QString &line);

// The present date and time as "YYYYMMDD_hhmmss".
QString GetTimeStamp();

} // namespace MCommands
