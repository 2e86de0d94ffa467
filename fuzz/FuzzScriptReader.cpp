// libFuzzer target: arbitrary bytes as a script. Read, checked, linked and
// run with every command line taken as valid and done by a stand-in, so the
// reader and the interpreter's control flow are what is tried; a script
// that loops is stopped as Esc stops it.
#include "FuzzInput.h"
#include "core/MRunState.h"
#include "shell/MScript.h"

#include <QTimer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool executor =
        (MScript::SetCommandExecutor([](const QString &, bool) { return int16_t(0); }), true);
    (void)executor;
    fuzz::WriteInput(QStringLiteral("t.scm"), data, size);
    MRunState::UserAbort = 0;
    // Every backward jump lets events in: there the stop arrives.
    QTimer esc;
    esc.setSingleShot(true);
    QObject::connect(&esc, &QTimer::timeout, [] { MRunState::UserAbort = 1; });
    esc.start(50);
    const int16_t result = MScript::ExecuteScript(QStringLiteral("t.scm"), int16_t(size & 1));
    fuzz::Require(result == MScript::ScriptCompleted || result == MScript::ScriptAborted, "a result of the interpreter");
    MRunState::UserAbort = 0;
    return 0;
}
