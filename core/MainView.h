#pragma once
// The calls that other subsystems make into the main window. Every call is
// pure: a window, a recording test view or the silent view of tools and batch
// runs must answer each one, so a call added here cannot be forgotten by any
// of them. Until a window installs itself the silent one answers, so the
// model may call them at any time.
#include <QString>
#include <cstdint>

class MainView {
public:
    virtual ~MainView() = default;

    // Start-up: the splash window, the help file and the first showing.
    virtual void ShowSplash() = 0;
    virtual void SetProgress(int value) = 0;
    virtual void HideSplash() = 0;
    virtual void SetHelpFile(const QString &path) = 0;
    // The memory view's scroll bar, without moving the first line shown.
    virtual void SetMemoryPage(int value) = 0;
    // Shows the main window with the normal mouse pointer.
    virtual void ShowMainWindow() = 0;

    virtual void RefreshStatus() = 0;
    virtual void RefreshMemory() = 0;
    virtual void RefreshFeatureButtons() = 0;
    virtual void RefreshSfrWindow() = 0;
    virtual void GotoPage(int32_t page) = 0;
    // The first cell of the memory view takes the keyboard focus (Esc there
    // stops a running script or compare).
    virtual void FocusMemoryView() = 0;
    virtual void ClearSfrPane() = 0;
    virtual void HideRecentScriptItems() = 0;
    // Recent-script menu entry index (0 to 15) becomes visible with the caption.
    virtual void ShowRecentScriptItem(int index, const QString &caption) = 0;
    // User-script button index (0 to 7) becomes visible with the tool tip.
    virtual void ShowUserScriptButton(int index, const QString &toolTip) = 0;
    // The controller-type box of the main window shows the text.
    virtual void SetControllerType(const QString &text) = 0;
    // True while the SFR list or the terminal pane has the focus: a copy
    // then leaves the clipboard to that control.
    virtual bool FocusInSfrOrTerminal() const = 0;
    // The connect button is disabled while a connect runs.
    virtual void EnableConnectButton(bool on) = 0;
    // The message window shows the text and stays open beside the main
    // window; nothing waits for it.
    virtual void ShowMessageWindow(const QString &text) = 0;
};

// The view of tools and batch runs without a window: every call does nothing.
class SilentMainView final : public MainView {
public:
    void ShowSplash() override {}
    void SetProgress(int) override {}
    void HideSplash() override {}
    void SetHelpFile(const QString &) override {}
    void SetMemoryPage(int) override {}
    void ShowMainWindow() override {}
    void RefreshStatus() override {}
    void RefreshMemory() override {}
    void RefreshFeatureButtons() override {}
    void RefreshSfrWindow() override {}
    void GotoPage(int32_t) override {}
    void FocusMemoryView() override {}
    void ClearSfrPane() override {}
    void HideRecentScriptItems() override {}
    void ShowRecentScriptItem(int, const QString &) override {}
    void ShowUserScriptButton(int, const QString &) override {}
    void SetControllerType(const QString &) override {}
    bool FocusInSfrOrTerminal() const override { return false; }
    void EnableConnectButton(bool) override {}
    void ShowMessageWindow(const QString &) override {}
};

MainView &mainView();
void installMainView(MainView *view); // nullptr restores the silent one
