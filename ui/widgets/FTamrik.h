#pragma once
// The main window: terminal/log pane, command line, room for the memory view
// and the SFR pane, status bar. It is the MainView of the model and installs
// itself when created; every public procedure works before it is shown.
#include "core/MainView.h"

#include <QMainWindow>
#include <QPlainTextEdit>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class MemoryViewPanel;

// The terminal pane: a read-only text box that reports double-clicks and
// Ctrl+C to the window.
class TerminalPane final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TerminalPane(QWidget *parent = nullptr);
signals:
    void doubleClickedAt(int panePosition);
    void copyRequested();
protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class FTamrik final : public QMainWindow, public MainView {
    Q_OBJECT
public:
    static FTamrik &instance();

    // The output routine and the pane.
    void Text2Buffer(const QString &text);
    void ClearTerminal();
    void RefreshTerminalWindow();
    void TTerminal_Copy2Clipboard();

    // MainView. The status bar, feature buttons, SFR pane,
    // recent-script menu and connect button do not draw here yet.
    void ShowSplash() override;
    void SetProgress(int value) override;
    void HideSplash() override;
    void SetHelpFile(const QString &path) override { helpFile_ = path; }
    void SetMemoryPage(int value) override;
    void ShowMainWindow() override;
    void RefreshStatus() override {}
    void RefreshMemory() override;
    void RefreshFeatureButtons() override {}
    void RefreshSfrWindow() override {}
    void GotoPage(int32_t page) override;
    void FocusMemoryView() override;
    // The address of the memory view's cursor cell (paste from the menu).
    int32_t getcursoraddress() const;
    void ClearSfrPane() override {}
    void HideRecentScriptItems() override {}
    void ShowRecentScriptItem(int, const QString &) override {}
    void SetControllerType(const QString &text) override;
    bool FocusInSfrOrTerminal() const override;
    void EnableConnectButton(bool) override {}

    const QString &HelpFile() const { return helpFile_; }

    // Controls
    TerminalPane *TTerminal = nullptr;
    QComboBox *TCommand = nullptr;
    QLineEdit *TController = nullptr;
    QFrame *MemoryViewArea = nullptr;   // holds MemoryView
    MemoryViewPanel *MemoryView = nullptr;
    QFrame *SfrPaneArea = nullptr;      // the SFR pane and its tabs go here
    QLabel *StatusPanel[3] = {nullptr, nullptr, nullptr}; // light, state, serial settings

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    FTamrik();
    void TakeBackCommand(int panePosition);

    QString shownText_; // the buffer as the pane shows it since the last refresh
    QString helpFile_;
};
