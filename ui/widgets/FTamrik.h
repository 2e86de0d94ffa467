#pragma once
// The main window: menus, toolbar, memory view and SFR pane slots, terminal
// pane, command line and status bar. It is the MainView of the model and
// installs itself when created; every public procedure works before it is
// shown. Buttons and menu items only forward to the procedures of the model.
#include "core/MainView.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <array>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class MemoryViewPanel;
class QToolButton;
class SfrPane;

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

    // MainView: start-up.
    void ShowSplash() override;
    void SetProgress(int value) override;
    void HideSplash() override;
    void SetHelpFile(const QString &path) override { helpFile_ = path; }
    void SetMemoryPage(int value) override;
    void ShowMainWindow() override;

    // Status bar, feature buttons and script lists.
    void RefreshStatus() override;
    QString GetComState() const;
    void RefreshFeatureButtons() override;
    void SetLastScriptFile(const QString &filename);
    void HideRecentScriptItems() override;
    void ShowRecentScriptItem(int index, const QString &caption) override;
    void ShowUserScriptButton(int index, const QString &toolTip) override;
    void BFunc_Click(int index);
    void UScriptLastfile_Click(int index);

    // The command line's history, most recent first.
    void shellcommand_add(const QString &command);
    // The text becomes the command line's and the command line takes the
    // focus; nothing is run.
    void TakeIntoCommandLine(const QString &text);
    void ShowMessageWindow(const QString &text) override;

    void SetControllerType(const QString &text) override;
    bool FocusInSfrOrTerminal() const override;
    void EnableConnectButton(bool on) override;

    // The memory view and the SFR pane.
    void RefreshMemory() override;
    void RefreshSfrWindow() override;
    void GotoPage(int32_t page) override;
    void FocusMemoryView() override;
    // The address of the memory view's cursor cell (paste from the menu).
    int32_t getcursoraddress() const;
    void ClearSfrPane() override {}

    const QString &HelpFile() const { return helpFile_; }

    // Controls
    TerminalPane *TTerminal = nullptr;
    QComboBox *TCommand = nullptr;
    QToolButton *BSelectCommand = nullptr;
    QLineEdit *TController = nullptr;
    QFrame *MemoryViewArea = nullptr;   // holds MemoryView
    MemoryViewPanel *MemoryView = nullptr;
    QFrame *SfrPaneArea = nullptr;      // holds SfrView
    SfrPane *SfrView = nullptr;
    QLabel *StatusPanel[3] = {nullptr, nullptr, nullptr}; // light, state, serial settings
    std::array<QToolButton *, 7> FlashButton{};           // BProgram .. BUnlock
    std::array<QToolButton *, 8> BFunc{};
    QToolButton *BASC02ASC1 = nullptr;
    QToolButton *BConnect = nullptr;
    std::array<QAction *, 16> UScriptLastfile{};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    FTamrik();
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    void TakeBackCommand(int panePosition);
    void TCommand_Enter();
    void ShowHistory();
    void RunScript(const QString &file);
    // The control's action by its object name; target operations are
    // refused while another runs.
    void Run(const QString &name);
    void UHelpContents_Click();

    QString shownText_; // the buffer as the pane shows it since the last refresh
    QString helpFile_;
    QStringList history_;
    std::array<QPixmap, 3> lights_; // XStatusRed, XStatusGreen, XStatusYellow
};
