#include "ui/BatchDialogs.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"

#include <cstdio>

namespace {
void Tell(const QString &text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    Text2Buffer(text + MMisc::NewLine());
}
} // namespace

platform::MsgResult BatchDialogs::MsgBox(const QString &text, platform::MsgButtons buttons, platform::MsgIcon,
                                         const QString &) {
    Tell(text);
    switch (buttons) {
    case platform::MsgButtons::Ok:
    case platform::MsgButtons::OkCancel: return platform::MsgResult::Ok;
    case platform::MsgButtons::YesNo:
    case platform::MsgButtons::YesNoCancel: return platform::MsgResult::Yes;
    }
    return platform::MsgResult::Ok;
}

QString BatchDialogs::InputBox(const QString &prompt, const QString &, const QString &defaultAnswer, bool) {
    // Only the prompt: the answer may be a password.
    Tell(prompt);
    return defaultAnswer;
}
