#pragma once
// The calls that other subsystems make into the main window. The window
// implements this interface and installs itself; until then (and in tests
// that do not install a recording one) every call does nothing, so the model
// may call them at any time.
#include <QString>
#include <cstdint>

class MainView {
public:
    virtual ~MainView() = default;
    virtual void RefreshStatus() {}
    virtual void RefreshMemory() {}
    virtual void RefreshFeatureButtons() {}
    virtual void RefreshSfrWindow() {}
    virtual void GotoPage(int32_t page) { (void)page; }
    virtual void ClearSfrPane() {}
    virtual void HideRecentScriptItems() {}
    // Recent-script menu entry index (0 to 15) becomes visible with the caption.
    virtual void ShowRecentScriptItem(int index, const QString &caption) { (void)index; (void)caption; }
    // The controller-type box of the main window shows the text.
    virtual void SetControllerType(const QString &text) { (void)text; }
    // True while the SFR list or the terminal pane has the focus: a copy
    // then leaves the clipboard to that control.
    virtual bool FocusInSfrOrTerminal() const { return false; }
    // The connect button is disabled while a connect runs.
    virtual void EnableConnectButton(bool on) { (void)on; }
};

MainView &mainView();
void installMainView(MainView *view); // nullptr restores the silent one
