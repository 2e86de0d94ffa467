#pragma once
// Stand-ins for services of later subsystems that start-up calls, each the
// smallest that keeps start-up honest: it does nothing it cannot do, and says
// so where the caller would otherwise believe it happened. Their owners
// replace the call in MMain.cpp and delete the stand-in here.
#include <QString>
#include <cstdint>

namespace MPending {

// A reader not built yet: logs the missing-file line of the
// configuration readers ("*ERROR: File <name> not found") and reads nothing.
void ReportIfMissing(const QString &name);

} // namespace MPending
