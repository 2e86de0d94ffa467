#pragma once
// The message and input boxes of a run without a person (TAMRIK_BATCH=1):
// each answers its default button or text and writes what it was asked to
// standard error and to the terminal pane.
#include "platform/Platform.h"

class BatchDialogs final : public platform::Dialogs {
public:
    platform::MsgResult MsgBox(const QString &text, platform::MsgButtons buttons, platform::MsgIcon icon,
                               const QString &title) override;
    QString InputBox(const QString &prompt, const QString &caption, const QString &defaultAnswer,
                     bool hidden) override;
};
