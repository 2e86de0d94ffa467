#include "ui/BatchDialogs.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"

#include <cstdio>

namespace {
// The question in both places, and on standard error which answer was taken:
// a headless run goes on without anyone to ask.
void Tell(const QString &text, const char *answer) {
    std::fprintf(stderr, "%s\n  -> %s (batch run, nobody to ask)\n", text.toLocal8Bit().constData(), answer);
    std::fflush(stderr);
    Text2Buffer(text + MMisc::NewLine());
}
} // namespace

platform::MsgResult BatchDialogs::MsgBox(const QString &text, platform::MsgButtons buttons, platform::MsgIcon,
                                         const QString &) {
    const bool yes = buttons == platform::MsgButtons::YesNo || buttons == platform::MsgButtons::YesNoCancel;
    Tell(text, yes ? "Yes" : "OK");
    return yes ? platform::MsgResult::Yes : platform::MsgResult::Ok;
}

QString BatchDialogs::InputBox(const QString &prompt, const QString &, const QString &defaultAnswer, bool) {
    // Only the prompt: the answer may be a password.
    Tell(prompt, "the offered answer");
    return defaultAnswer;
}
