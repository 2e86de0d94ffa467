#pragma once
// Shared fixtures: a temporary program folder, scripted message and input
// boxes and file dialogs that record what they were asked, and a main view
// that records the redraws the model asked for.
#include "core/MainView.h"
#include "platform/Platform.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <functional>
#include <gtest/gtest.h>

namespace platform {
class SerialPipe;
}

namespace testing_support {

class ScriptedDialogs final : public platform::Dialogs {
public:
    platform::MsgResult MsgBox(const QString &text, platform::MsgButtons buttons, platform::MsgIcon,
                               const QString &) override;
    QString InputBox(const QString &prompt, const QString &, const QString &defaultAnswer, bool hidden) override;

    // Answers are taken in order; when none is queued the default button
    // (Ok / Yes) or the default text answers.
    std::deque<platform::MsgResult> msgAnswers;
    std::deque<QString> inputAnswers;
    QStringList shown;   // every message and prompt text, in order
    QList<bool> hiddenInputs;
};

// File dialogs that answer from a queue: a path is the file chosen, nullopt
// (or an empty queue) is Cancel. Every request is kept as it was asked.
class ScriptedFileChooser final : public platform::FileChooser {
public:
    bool OpenFile(platform::FileChoice &choice) override { return Answer(choice); }
    bool SaveFile(platform::FileChoice &choice) override { return Answer(choice); }

    std::deque<std::optional<QString>> answers;
    QList<platform::FileChoice> asked;

private:
    bool Answer(platform::FileChoice &choice);
};

class RecordingMainView final : public MainView {
public:
    void ShowSplash() override { calls << QStringLiteral("ShowSplash"); }
    void SetProgress(int value) override { calls << QStringLiteral("SetProgress %1").arg(value); }
    void HideSplash() override { calls << QStringLiteral("HideSplash"); }
    void SetHelpFile(const QString &path) override { calls << QStringLiteral("SetHelpFile ") + path; }
    void SetMemoryPage(int value) override { calls << QStringLiteral("SetMemoryPage %1").arg(value); }
    void ShowMainWindow() override { calls << QStringLiteral("ShowMainWindow"); }
    void RefreshStatus() override { calls << QStringLiteral("RefreshStatus"); }
    void RefreshMemory() override { calls << QStringLiteral("RefreshMemory"); }
    void RefreshFeatureButtons() override { calls << QStringLiteral("RefreshFeatureButtons"); }
    void RefreshSfrWindow() override { calls << QStringLiteral("RefreshSfrWindow"); }
    void GotoPage(int32_t page) override { calls << QStringLiteral("GotoPage %1").arg(page); }
    void FocusMemoryView() override { calls << QStringLiteral("FocusMemoryView"); }
    void ClearSfrPane() override { calls << QStringLiteral("ClearSfrPane"); }
    void HideRecentScriptItems() override { calls << QStringLiteral("HideRecentScriptItems"); }
    void ShowRecentScriptItem(int index, const QString &caption) override {
        calls << QStringLiteral("ShowRecentScriptItem %1 %2").arg(index).arg(caption);
    }
    void ShowUserScriptButton(int index, const QString &toolTip) override {
        calls << QStringLiteral("ShowUserScriptButton %1 %2").arg(index).arg(toolTip);
    }
    void SetControllerType(const QString &text) override { calls << QStringLiteral("SetControllerType ") + text; }
    bool FocusInSfrOrTerminal() const override { return focusInSfrOrTerminal; }
    void EnableConnectButton(bool on) override { calls << QStringLiteral("EnableConnectButton %1").arg(on); }
    void ShowMessageWindow(const QString &text) override { calls << QStringLiteral("ShowMessageWindow ") + text; }
    bool focusInSfrOrTerminal = false;
    QStringList calls;
};

// What a test program of a layer above core adds to every test's start: the
// link's in-memory port 1 (tests/support/LinkFixture.h). It returns the pipe.
void InstallPortSetUp(std::function<platform::SerialPipe *()> setUp);
// What a layer above the link adds: its program-wide state back to a fresh
// start's. Run after the port set-up, in the order installed (lowest first).
void InstallLayerReset(std::function<void()> reset);

// Every test that touches files or settings derives from this: a fresh
// program folder, default settings, an empty terminal, silent log, empty
// memory image and selection list, scripted boxes and a recording view; and
// in programs that link the link, port 1 on an in-memory pipe.
class TamrikTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString ProgramDir() const { return dir_.path(); }
    // Writes a Latin-1 file (LF or CR LF as given) under the program folder.
    QString WriteFile(const QString &relative, const QByteArray &content) const;
    QByteArray ReadFile(const QString &relative) const;
    const QString &Terminal() const;
    // The terminal without the lines that name a port opened (every
    // preferences read ends by opening port 1): what else was reported.
    QString TerminalBesidesPortOpens() const;
    // The in-memory port the test started on (start-up and a preferences
    // read open port 1), until the test installs another back end. Only in
    // programs that link the link.
    platform::SerialPipe &Pipe() const { return *pipe_; }

    ScriptedDialogs dialogs;
    ScriptedFileChooser files;
    RecordingMainView view;

private:
    QTemporaryDir dir_;
    platform::SerialPipe *pipe_ = nullptr;
};

} // namespace testing_support
