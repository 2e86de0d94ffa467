/*
 * Builds the main window and turns clicks, menu items and typed lines into calls on the command
 * and dialog code. Menu items and tool buttons carry names that Run looks up in one table, whose
 * entry also says whether the action must be guarded against a second target operation. Terminal
 * text goes to TerminalLog instead, whose signal makes the window copy the buffer into shownText_
 * and redraw the pane; copying and taking back a command translate pane positions against that
 * copy. The controls must all exist before the view is installed, since the refresh methods use
 * them without a null test.
 */
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/AssignScriptDialog.h"
#include "shell/widgets/ShellWindows.h"
#include "ui/widgets/DebugWindow.h"
#include "ui/widgets/ConfigureDialogs.h"
#include "ui/widgets/FlashDialog.h"
#include "ui/widgets/SfrDialogs.h"
#include "ui/widgets/SfrPane.h"

#include "core/MEditOps.h"
#include "core/MExit.h"
#include "core/MMisc.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "flash/MProgram.h"
#include "link/MConnect.h"
#include "link/MResetConfig.h"
#include "link/MSfrAccess.h"
#include "link/MTargetCalls.h"
#include "link/MTransfers.h"
#include "platform/Platform.h"
#include "shell/MExecutor.h"
#include "shell/MScript.h"
#include "ui/FFileLoad.h"
#include "ui/FFileSave.h"
#include "ui/MCommandLine.h"
#include "ui/MFeatureButtons.h"
#include "ui/MMenuOps.h"
#include "ui/MOperationGuard.h"
#include "ui/MScaleForms.h"
#include "ui/MScriptLists.h"
#include "ui/MStatusBar.h"
#include "ui/widgets/FInfo.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/FormScale.h"
#include "ui/widgets/TMemView.h"
#include "ui/widgets/ToolbarIcons.h"
#include "ui/widgets/LinkDialogs.h"
#include "ui/widgets/ReportDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

namespace {
// The window is named only inside the callbacks, so registering it at static initialization does
// not build it.
const bool registered = [] {
    MScaleForms::RegisterForm(QStringLiteral("FTamrik"), [] { FTamrik::instance(); },
                              [](double x, double y) { ScaleWidget(&FTamrik::instance(), x, y); });
    return true;
}();

// Start-up runs before the event loop: let the splash paint, take no input.
void PaintStartup() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// An empty frame with a margin-free layout; the caller adds one widget, which then fills it to the
// border.
QFrame *Room(const QString &name, QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setMinimumSize(120, 80);
    f->setLayout(new QVBoxLayout);
    f->layout()->setContentsMargins(0, 0, 0, 0);
    return f;
}
} // namespace

// A read-only text pane that reports double-clicks and Ctrl+C as signals, because the window has
// to translate positions before it can act on them.
TerminalPane::TerminalPane(QWidget *parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // The pane is refilled as a whole on each refresh, so an undo history would only hold old
    // copies of the text.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only alone would not state how text can be marked; both flags keep selecting possible
    // with the mouse and with the keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(8.25);
    setFont(f);
}

// The base class goes first and selects the word under the mouse; the signal's receiver then
// replaces that selection with its own. The event position is in viewport coordinates, which is
// what cursorForPosition expects.
void TerminalPane::mouseDoubleClickEvent(QMouseEvent *event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit doubleClickedAt(cursorForPosition(event->position().toPoint()).position());
}

// Ctrl+C must not reach the base class, which would copy the text as the pane shows it; the
// receiver copies the matching piece of the buffer. The test looks only for Ctrl among the
// modifiers, so Ctrl+Shift+C counts too.
void TerminalPane::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        emit copyRequested();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

FTamrik &FTamrik::instance() {
    // Lives to the end of the program; never destroyed after the application.
    static FTamrik *form = new FTamrik;
    return *form;
}

// Builds from the inside out: panes, command row, menus, toolbar, status bar, then the
// connections. Widgets get a parent, so Qt owns them and the members are plain pointers.
FTamrik::FTamrik() {
    setObjectName(QStringLiteral("FTamrik"));
    setWindowTitle(QStringLiteral("Tamrik"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);

    auto *panes = new QSplitter(Qt::Vertical, central);
    auto *top = new QSplitter(Qt::Horizontal, panes);
    MemoryViewArea = Room(QStringLiteral("MemoryViewArea"), top);
    auto *right = new QWidget(top);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    TController = new QLineEdit(right);
    TController->setObjectName(QStringLiteral("TController"));
    TController->setReadOnly(true);
    TController->setToolTip(QStringLiteral("Controller type"));
    rightLayout->addWidget(TController);
    SfrPaneArea = Room(QStringLiteral("SfrPaneArea"), right);
    rightLayout->addWidget(SfrPaneArea, 1);
    // The pane reports its controls by name through this callback, so they go through the same
    // table and the same guard as the menus.
    SfrView = new SfrPane(SfrPaneArea, [this](const QString &name) { Run(name); });
    SfrPaneArea->layout()->addWidget(SfrView);
    MemoryView = new MemoryViewPanel(MemoryViewArea);
    MemoryViewArea->layout()->addWidget(MemoryView);
    MemoryViewArea->setMinimumSize(0, 0); // as wide as the view, which follows its font
    top->addWidget(MemoryViewArea);
    top->addWidget(right);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 2);
    // 540 to 360 is the same 3 to 2 as the stretch factors, so the split keeps its proportion when
    // the window is resized. The vertical splitter does the same with 360 to 240.
    top->setSizes({540, 360});

    TTerminal = new TerminalPane(panes);
    TTerminal->setObjectName(QStringLiteral("TTerminal"));
    panes->addWidget(top);
    panes->addWidget(TTerminal);
    panes->setStretchFactor(0, 3);
    panes->setStretchFactor(1, 2);
    panes->setSizes({360, 240});
    layout->addWidget(panes, 1);

    auto *commandRow = new QHBoxLayout;
    TCommand = new QComboBox(central);
    TCommand->setObjectName(QStringLiteral("TCommand"));
    TCommand->setEditable(true);
    // Enter must not add the typed line by itself: the drop-down list is filled from history_
    // alone, by ShowHistory.
    TCommand->setInsertPolicy(QComboBox::NoInsert);
    TCommand->setMaxVisibleItems(20);
    // Typed text is taken as it is, never completed from the history.
    TCommand->setCompleter(nullptr);
    // Works only after setEditable(true); a combo box that is not editable has no line edit and
    // returns null here.
    connect(TCommand->lineEdit(), &QLineEdit::returnPressed, this, &FTamrik::TCommand_Enter);
    commandRow->addWidget(TCommand, 1);
    BSelectCommand = new QToolButton(central);
    BSelectCommand->setObjectName(QStringLiteral("BSelectCommand"));
    BSelectCommand->setText(QStringLiteral("..."));
    connect(BSelectCommand, &QToolButton::clicked, this, [this] { Run(QStringLiteral("BSelectCommand")); });
    commandRow->addWidget(BSelectCommand);
    layout->addLayout(commandRow);
    setCentralWidget(central);

    BuildMenus();
    BuildToolbar();
    BuildStatusBar();
    resize(900, 640);

    connect(&TerminalLog::instance(), &TerminalLog::refreshTerminalWindow, this, &FTamrik::RefreshTerminalWindow);
    // The copy and the pane are emptied together, so positions in the pane never refer to text
    // that is no longer shown.
    connect(&TerminalLog::instance(), &TerminalLog::terminalCleared, this, [this] {
        shownText_.clear();
        TTerminal->clear();
    });
    connect(TTerminal, &TerminalPane::doubleClickedAt, this, &FTamrik::TakeBackCommand);
    connect(TTerminal, &TerminalPane::copyRequested, this, &FTamrik::TTerminal_Copy2Clipboard);
    // Has to stay the last step: code that is handed the view may at once ask it to refresh
    // buttons, status or memory, and those methods need the finished controls.
    installMainView(this);
}

void FTamrik::ShowSplash() {
    FInfo::instance().show();
    PaintStartup();
}

// Progress is set before the event loop runs, so the bar would not be drawn without the explicit
// event pass after the value.
void FTamrik::SetProgress(int value) {
    FInfo::instance().XProgress->setValue(value);
    PaintStartup();
}

void FTamrik::HideSplash() { FInfo::instance().hide(); }

void FTamrik::ShowMainWindow() {
    show();
    unsetCursor();
}

// Turns a table into menus. An item's name serves as its object name and as the key Run looks up,
// so a new item needs an entry in Run's table as well; without one, choosing it does nothing.
void FTamrik::BuildMenus() {
    struct Item {
        const char *name;      // "" for a separator
        const char *caption;
        const char *shortcut;  // Ctrl with the letter
    };
    struct Menu {
        const char *name;
        const char *title;
        std::vector<Item> items;
    };
    // The order of the rows is the order on screen. Names must be unique, as they pick the action.
    const std::vector<Menu> menus{
        {"PFile", "File",
         {{"UFileLoad", "Load  ...", "O"},
          {"UFileSave", "Save As ...", "S"},
          {"UFileLoadBinary", "Load Binary File ...", nullptr},
          {"UFileSaveBinary", "Save Binary File ...", nullptr},
          {"", nullptr, nullptr},
          {"UFilePrint", "Print Selection", nullptr},
          {"", nullptr, nullptr},
          {"UFileLoadPreferences", "Load Preferences ...", nullptr},
          {"UFileSavePreferences", "Save Preferences ...", nullptr},
          {"", nullptr, nullptr},
          {"UFileLoadSFRRegisterSet", "Load SFR Register set ...", nullptr},
          {"UFileSaveSFRRegisterSet", "Save SFR Register set ...", nullptr}}},
        {"PEdit", "Edit",
         {{"UEditCopy", "Copy", "C"},
          {"UEditCut", "Cut", "X"},
          {"UEditPaste", "Paste", "V"},
          {"", nullptr, nullptr},
          {"UEditAddSelection", "Add Selection ...", "R"},
          {"UEditClearSelections", "Clear all Selections", "Z"},
          {"", nullptr, nullptr},
          {"UEditFill", "Fill", "F"},
          {"UEditRandomFill", "Random Fill", nullptr},
          {"UEditUnread", "Unread", nullptr}}},
        {"PView", "View",
         {{"UViewWord", "Word", nullptr},
          {"UViewLong", "Long", nullptr},
          {"UViewDisassemble", "Disassemble", nullptr},
          {"UViewClearTerminal", "Clear Terminal Window", nullptr}}},
        {"PTarget", "Target",
         {{"UTargetConfiguration", "Configuration ...", "Q"},
          {"", nullptr, nullptr},
          {"UTargetConnect", "Connect", "T"},
          {"UTargetReconnect", "Reconnect", nullptr},
          {"UTargetDisconnect", "Disconnect", nullptr},
          {"UTargetResetConfig", "Display Reset Configuration", nullptr},
          {"", nullptr, nullptr},
          {"UTargetDownload", "Download Selection", "D"},
          {"UTargetUpload", "Upload Selection", "U"},
          {"UTargetCompare", "Compare Selection", nullptr},
          {"", nullptr, nullptr},
          {"UTargetRelocate", "Relocate Monitor", nullptr}}},
        {"PSettings", "Settings",
         {{"USettingsInterface", "Interface ...", nullptr},
          {"USettingsTerminal", "Terminal ...", nullptr},
          {"USettingsKernel", "Kernel ...", nullptr},
          {"USettingsFrontend", "Frontend ...", nullptr}}},
        {"PScript", "Script",
         {{"UScriptExecute", "Execute ...", nullptr},
          {"UScriptSelectUserScript", "User Scripts ...", nullptr}}},
        {"PHelp", "Help", {{"UHelpContents", "Contents", nullptr}, {"UHelpAbout", "About", nullptr}}},
    };
    for (const Menu &m : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(m.title));
        menu->setObjectName(QString::fromLatin1(m.name));
        for (const Item &item : m.items) {
            // Must be tested before the other fields are used: a separator row has null for its
            // caption.
            if (!*item.name) {
                menu->addSeparator();
                continue;
            }
            const QString name = QString::fromLatin1(item.name);
            QAction *action = menu->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(name);
            // A null letter means no shortcut; "O" becomes Ctrl+O.
            if (item.shortcut)
                action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QLatin1String(item.shortcut)));
            // The name is captured by value, because the table and the loop variable are gone when
            // the item is chosen.
            connect(action, &QAction::triggered, this, [this, name] { Run(name); });
        }
        // The recent scripts follow the fixed items of this one menu. They are handled by index
        // and not through Run, since the file behind each changes while the program runs.
        if (QLatin1String(m.name) == QLatin1String("PScript")) {
            // The recent scripts, hidden and without caption until filled.
            for (int i = 0; i < int(UScriptLastfile.size()); ++i) {
                QAction *action = menu->addAction(QString());
                action->setObjectName(QStringLiteral("UScriptLastfile%1").arg(i));
                action->setVisible(false);
                connect(action, &QAction::triggered, this, [this, i] { UScriptLastfile_Click(i); });
                UScriptLastfile[size_t(i)] = action;
            }
        }
    }
}

// Collects the buttons in one flat list, then creates them from left to right. The list is built
// at run time because the flash buttons come from MFeatureButtons and the number of script buttons
// from the size of BFunc.
void FTamrik::BuildToolbar() {
    struct Button {
        const char *name;   // nullptr: the gap between two groups
        const char *tooltip;
    };
    std::vector<Button> buttons{
        {"BLoad", "Load file"},
        {"BSaveAs", "Save selection to file"},
        {nullptr, nullptr},
        {"BCopy", "Copy selection to clipboard"},
        {"BCut", "Cut selection"},
        {"BPaste", "Paste into selection"},
        {nullptr, nullptr},
        {"BConfigure", "Configure Hardware"},
        {nullptr, nullptr},
        {"BConnect", "Connect target"},
        {"BUnconnect", "Disconnect"},
        {"BReconnect", "Reconnect"},
        {nullptr, nullptr},
        {"BDownload", "Download selection to target"},
        {"BUpload", "Upload target memory into selection"},
        {"BCompare", "Compare selection with target memory"},
        {nullptr, nullptr},
        {"BDebug", "Disassemble / Debug"},
        {nullptr, nullptr},
    };
    // Taken in the model's order, which the creation loop below depends on when it fills
    // FlashButton.
    for (const auto &flash : MFeatureButtons::FlashButtons())
        buttons.push_back({flash.name, flash.tooltip});
    buttons.push_back({nullptr, nullptr});
    // Remembers where the script buttons begin. The fixed part has 19 entries, gaps included; with
    // 8 flash buttons and one more gap firstFunc is 28, so entry 30 becomes BFunc2.
    const int firstFunc = int(buttons.size());
    // The entries are placeholders with the same name; the number is added when the button is
    // created, and the tooltip when a script is assigned.
    for (int i = 0; i < int(BFunc.size()); ++i)
        buttons.push_back({"BFunc", ""});
    buttons.push_back({nullptr, nullptr});
    buttons.push_back({"BASC02ASC1", "ASC02ASC1"});

    auto *bar = new QToolBar(QStringLiteral("Toolbar"), this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    auto *row = new QWidget(bar);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    rowLayout->setSpacing(1);
    int flashIndex = 0;
    for (int b = 0; b < int(buttons.size()); ++b) {
        // A gap has no button and must be skipped before its null name is turned into a string.
        if (!buttons[size_t(b)].name) {
            rowLayout->addSpacing(10);
            continue;
        }
        // Position in the list, not the name, tells a script button from the others.
        const bool isFunc = b >= firstFunc && b < firstFunc + int(BFunc.size());
        const QString name = isFunc ? QStringLiteral("BFunc%1").arg(b - firstFunc)
                                    : QString::fromLatin1(buttons[size_t(b)].name);
        auto *button = new QToolButton(row);
        // The same name finds the icon and, on a click, the action in Run.
        button->setObjectName(name);
        button->setToolTip(QString::fromLatin1(buttons[size_t(b)].tooltip));
        button->setIcon(ToolbarIcon(name));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(26, 26);
        button->setAutoRaise(true);
        // A hidden button leaves its gap: the others keep their places.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        rowLayout->addWidget(button);
        // Script buttons run whatever file is assigned to their index, so they bypass Run's table
        // and the name checks below.
        if (isFunc) {
            const int index = b - firstFunc;
            BFunc[size_t(index)] = button;
            connect(button, &QToolButton::clicked, this, [this, index] { BFunc_Click(index); });
            continue;
        }
        connect(button, &QToolButton::clicked, this, [this, name] { Run(name); });
        // Compares with the next flash button only and moves on after a match, so FlashButton[i]
        // matches entry i of the model and RefreshFeatureButtons can use one index for both. The
        // bound comes first: after the last match there is no next name to read.
        if (flashIndex < MFeatureButtons::FlashButtonCount &&
            name == QLatin1String(MFeatureButtons::FlashButtons()[size_t(flashIndex)].name))
            FlashButton[size_t(flashIndex++)] = button;
        // Starts hidden and keeps its place in the row until RefreshFeatureButtons shows it.
        if (name == QLatin1String("BASC02ASC1")) {
            BASC02ASC1 = button;
            button->setVisible(false);
        }
        if (name == QLatin1String("BConnect"))
            BConnect = button;
    }
    rowLayout->addStretch(1);
    bar->addWidget(row);
    addToolBar(Qt::TopToolBarArea, bar);
}

// Makes the three lights once and keeps them; RefreshStatus then only swaps pixmaps.
void FTamrik::BuildStatusBar() {
    // Indexed by the number of MStatusBar::Light, so red, green and yellow must stand in the order
    // of that enum.
    lights_ = {StatusLight(QColor(0xd0, 0x20, 0x20)), StatusLight(QColor(0x20, 0xb0, 0x30)),
               StatusLight(QColor(0xe8, 0xc0, 0x10))};
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("XStatusbar"));
    // Minimum widths in pixels for the light, the target state and the link state, in that order;
    // RefreshStatus addresses the panels by the same indexes 0, 1 and 2.
    const int widths[3] = {16, 200, 170};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(bar);
        StatusPanel[i]->setObjectName(QStringLiteral("XStatusbarPanel%1").arg(i + 1));
        StatusPanel[i]->setMinimumWidth(widths[i]);
        bar->addWidget(StatusPanel[i]);
    }
    setStatusBar(bar);
}

// Writes to the log and leaves the pane alone; the pane follows when the log emits its refresh
// signal.
void FTamrik::Text2Buffer(const QString &text) { TerminalLog::instance().Text2Buffer(text); }

void FTamrik::ClearTerminal() { TerminalLog::instance().ClearTerminal(); }

// Replaces the pane's whole text, which also drops the selection and moves the cursor to the
// start. The cursor is therefore put at the end, so the newest lines are in sight.
void FTamrik::RefreshTerminalWindow() {
    // Keeps the exact text the pane was made from. Positions are converted against this copy, not
    // the live buffer, which may have changed since the last refresh.
    shownText_ = TerminalLog::instance().TerminalBuffer();
    TTerminal->setPlainText(TerminalLog::PaneText(shownText_));
    QTextCursor c = TTerminal->textCursor();
    c.movePosition(QTextCursor::End);
    TTerminal->setTextCursor(c);
    TTerminal->ensureCursorVisible();
}

// Copies the stretch of the buffer that lies behind the marked pane text. Without a selection it
// returns before Clear, so the clipboard keeps what it had.
void FTamrik::TTerminal_Copy2Clipboard() {
    const QTextCursor c = TTerminal->textCursor();
    if (!c.hasSelection())
        return;
    // Pane and buffer positions can differ, so both ends are converted and the length is taken
    // afterwards: buffer positions 10 and 25 give 15 characters from 10. selectionStart is the
    // smaller end even when the user dragged backwards.
    const qsizetype from = TerminalLog::PaneToBuffer(shownText_, c.selectionStart());
    const qsizetype to = TerminalLog::PaneToBuffer(shownText_, c.selectionEnd());
    platform::clipboard().Clear();
    platform::clipboard().SetText(shownText_.mid(from, to - from));
}

// Handles a double-click in the pane: the position goes into the buffer, the log finds the piece
// of text around it, and the result comes back as a pane selection. Text that is not a command is
// only marked.
void FTamrik::TakeBackCommand(int panePosition) {
    const auto r = TerminalLog::TakeBackCommand(shownText_, TerminalLog::PaneToBuffer(shownText_, panePosition));
    QTextCursor c = TTerminal->textCursor();
    // The first call sets the anchor, the second moves the cursor and keeps it. With start 40 and
    // length 6 the buffer range 40 to 46 is marked, each end converted on its own.
    c.setPosition(int(TerminalLog::BufferToPane(shownText_, r.selectStart)));
    c.setPosition(int(TerminalLog::BufferToPane(shownText_, r.selectStart + r.selectLength)), QTextCursor::KeepAnchor);
    TTerminal->setTextCursor(c);
    if (r.isCommand)
        TakeIntoCommandLine(r.command);
}

// Puts the text up for editing and does not run it; that takes Enter, for which the box gets the
// focus.
void FTamrik::TakeIntoCommandLine(const QString &text) {
    TCommand->setEditText(text);
    TCommand->setFocus();
}

void FTamrik::ShowMessageWindow(const QString &text) { FMessage::instance().Show(text); }

// Reads the state afresh instead of taking it as an argument, so callers need not know which panel
// is affected.
void FTamrik::RefreshStatus() {
    StatusPanel[2]->setText(GetComState());
    // A state without a text of its own leaves the previous text standing, while the light is
    // still updated.
    if (const auto text = MStatusBar::StateText(MRunState::TargetState()))
        StatusPanel[1]->setText(*text);
    const MStatusBar::Light light = MStatusBar::StateLight(MRunState::TargetState());
    StatusPanel[0]->setPixmap(lights_[size_t(light)]);
    // Stores the light as a number beside the picture, since a pixmap cannot be asked which state
    // it stands for.
    StatusPanel[0]->setProperty("light", int(light));
}

QString FTamrik::GetComState() const { return MStatusBar::GetComState(); }

// Applies one computed set of flags to the flash, script and ASC buttons. A script button that is
// hidden keeps its old tooltip, which nobody can see; it gets a new one when it is shown again.
void FTamrik::RefreshFeatureButtons() {
    const MFeatureButtons::Visibility v = MFeatureButtons::Compute();
    for (size_t i = 0; i < FlashButton.size(); ++i)
        FlashButton[i]->setVisible(v.flash[i]);
    for (size_t i = 0; i < BFunc.size(); ++i) {
        BFunc[i]->setVisible(v.userScript[i]);
        if (v.userScript[i])
            BFunc[i]->setToolTip(v.userScriptTooltip[i]);
    }
    BASC02ASC1->setVisible(v.asc02asc1);
}

void FTamrik::SetLastScriptFile(const QString &filename) { MScriptLists::SetLastScriptFile(filename); }

// Hides the items without clearing their captions; ShowRecentScriptItem sets a fresh caption
// before it shows one again.
void FTamrik::HideRecentScriptItems() {
    for (QAction *item : UScriptLastfile)
        item->setVisible(false);
}

// Indexes run from 0 to the number of buttons minus 1; others are ignored, so a longer script list
// does no harm here.
void FTamrik::ShowUserScriptButton(int index, const QString &toolTip) {
    if (index < 0 || index >= int(BFunc.size()))
        return;
    BFunc[size_t(index)]->setToolTip(toolTip);
    BFunc[size_t(index)]->setVisible(true);
}

void FTamrik::ShowRecentScriptItem(int index, const QString &caption) {
    if (index < 0 || index >= int(UScriptLastfile.size()))
        return;
    UScriptLastfile[size_t(index)]->setText(caption);
    UScriptLastfile[size_t(index)]->setVisible(true);
}

// The named guard object marks an operation as running until the script returns. This method does
// not ask whether one is running already: callers call RefuseWhileRunning first, before they get
// here.
void FTamrik::RunScript(const QString &file) {
    MOperationGuard::Scope operation;
    MScript::ExecuteScript(file, 0);
}

// The refusal comes before the lookup, so a click during an operation does not touch the script
// list. An index without a script to run yields no file and the click has no effect.
void FTamrik::BFunc_Click(int index) {
    if (MOperationGuard::RefuseWhileRunning())
        return;
    if (const auto file = MScriptLists::UserScriptToRun(index))
        RunScript(*file);
}

void FTamrik::UScriptLastfile_Click(int index) {
    if (MOperationGuard::RefuseWhileRunning())
        return;
    if (const auto file = MScriptLists::RecentScriptToRun(index))
        RunScript(*file);
}

void FTamrik::shellcommand_add(const QString &command) {
    MCommandLine::shellcommand_add(history_, command);
    ShowHistory();
}

// Rebuilds the drop-down list without disturbing what the user is typing. Signals are blocked, so
// nobody sees the states in between.
void FTamrik::ShowHistory() {
    const QString typed = TCommand->currentText();
    const QSignalBlocker quiet(TCommand);
    TCommand->clear();
    TCommand->addItems(history_);
    // Filling an empty combo box selects its first item and puts that into the edit field. Index
    // -1 undoes the choice but empties the field, so the typed text has to be put back last.
    TCommand->setCurrentIndex(-1);
    TCommand->setEditText(typed);
}

// MCommandLine::Enter decides what happens with the line and calls back for the rest. The first
// callback refreshes the list before the command starts, so the list is up to date while the
// command runs. The second tells whether the command holds a password: it does when masking
// changes the text.
void FTamrik::TCommand_Enter() {
    const QString line = TCommand->currentText();
    MCommandLine::Enter(
        line, history_,
        [this](const QString &command) {
            ShowHistory();
            MCommands::ExecuteShellCommand(command, false);
        },
        [](const QString &command) { return MCommands::MaskPasswords(command) != command; });
    // Has to come after Enter, because ShowHistory puts the typed line back into the field.
    TCommand->setEditText(QString());
}

void FTamrik::SetControllerType(const QString &text) { TController->setText(text); }

// focusWidget is null when no widget of the program has the focus, which counts as no. For the
// register pane a control inside the frame is enough; the terminal must have the focus itself.
bool FTamrik::FocusInSfrOrTerminal() const {
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == TTerminal || SfrPaneArea->isAncestorOf(focus));
}

void FTamrik::EnableConnectButton(bool on) { BConnect->setEnabled(on); }

// The path is tested before the viewer is started, so a missing file and a missing viewer give
// different messages. A directory does not pass as a help file.
void FTamrik::UHelpContents_Click() {
    const QString file = MMisc::NativePath(helpFile_);
    if (helpFile_.isEmpty() || !QFileInfo(file).isFile()) {
        platform::dialogs().MsgBox(QStringLiteral("No help file found: ") + file, platform::MsgButtons::Ok,
                                   platform::MsgIcon::Information);
        return;
    }
    // Returns false when the system has nothing to open the file with.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        platform::dialogs().MsgBox(QStringLiteral("No viewer found for the help file ") + file,
                                   platform::MsgButtons::Ok, platform::MsgIcon::Information);
}

// Looks the control's name up in the table and runs its action; a name without an entry is
// ignored. Actions that talk to the target are refused while another operation runs and hold the
// guard until they return.
void FTamrik::Run(const QString &name) {
    // How each control's action starts; `target` marks those that talk to
    // the target (or run a script) and are refused while another runs.
    struct Action {
        bool target;
        // The window comes as an argument and is not captured, so the table does not depend on the
        // call that built it.
        std::function<void(FTamrik &)> run;
    };
    // The Flash/OTP dialog for a feature; its status reads and its OK talk to
    // the target, so it counts as a target operation while it is open.
    const auto flash = [](const char *feature, bool guarded) {
        // With guarded false the FlashGuard check is skipped and the dialog opens in any case. The
        // feature pointer may be kept because callers pass string literals.
        return Action{true, [feature, guarded](FTamrik &) {
                          if (!guarded || MMenuOps::FlashGuard())
                              FFlashDialog::instance().Open(QString::fromLatin1(feature));
                      }};
    };
    // Built on the first call and kept for the rest of the program. The helper lambdas exist only
    // while it is built, so the stored actions capture their values by copy.
    static const QHash<QString, Action> actions = [&] {
        QHash<QString, Action> a;
        const auto load = [](int16_t kind) { return Action{false, [kind](FTamrik &) { FFileLoad::Open(kind); }}; };
        const auto saveSettings = [](int16_t kind) {
            return Action{false, [kind](FTamrik &) { FFileSave::Open(kind); }};
        };
        // Actions reached from both the toolbar and a menu are defined once and inserted under
        // both names, so the two cannot drift apart.
        const Action openImage = load(FFileLoad::ProgramImage);
        const Action saveImage{false, [](FTamrik &) { FSaveAsDialog::instance().Open(); }};
        // The preferences are read into the model first, because the dialog shows the model's
        // state when it opens.
        const Action configure{false, [](FTamrik &) {
                                   FConfigure::instance().get_preferences();
                                   FConfigureDialog::instance().Open();
                               }};
        const Action debug{false, [](FTamrik &) { FDisassembleWindow::instance().Open(); }};
        const Action copy{false, [](FTamrik &) { MCommands::EditCopy(); }};
        const Action cut{false, [](FTamrik &) { MCommands::EditCut(); }};
        // The cursor address is read when the user pastes, not when the table is built.
        const Action paste{false, [](FTamrik &w) { MCommands::EditPaste(w.getcursoraddress()); }};
        const Action connectTarget{true, [](FTamrik &) {
                                       int16_t prompt = 1;
                                       MCommands::Connect(prompt);
                                   }};
        // A disconnect asked for during a frame waits for the frame's end.
        const Action disconnectTarget{false, [](FTamrik &) { MCommands::Disconnect(); }};
        const Action reconnect{true, [](FTamrik &) { MCommands::Reconnect(); }};
        const Action download{true, [](FTamrik &) { MCommands::DownloadSelection(); }};
        const Action upload{true, [](FTamrik &) {
                                int32_t all = -1;
                                MCommands::UploadSelection(all);
                            }};
        const Action compare{true, [](FTamrik &) { MCommands::CompareSelection(QString()); }};

        a.insert("BLoad", openImage);
        a.insert("UFileLoad", openImage);
        a.insert("BSaveAs", saveImage);
        a.insert("UFileSave", saveImage);
        a.insert("UFileLoadBinary", {false, [](FTamrik &) { FBinFileLoadDialog::instance().Open(); }});
        a.insert("UFileSaveBinary", {false, [](FTamrik &) { FBinFileSaveDialog::instance().Open(); }});
        a.insert("UFilePrint", {false, [](FTamrik &) { FPrintDialog::instance().Open(); }});
        a.insert("UFileLoadPreferences", load(FFileLoad::PreferencesFile));
        a.insert("UFileSavePreferences", saveSettings(FFileSave::PreferencesFile));
        a.insert("UFileLoadSFRRegisterSet", load(FFileLoad::SfrRegisterSet));
        a.insert("UFileSaveSFRRegisterSet", saveSettings(FFileSave::SfrRegisterSet));

        a.insert("BCopy", copy);
        a.insert("UEditCopy", copy);
        a.insert("BCut", cut);
        a.insert("UEditCut", cut);
        a.insert("BPaste", paste);
        a.insert("UEditPaste", paste);
        a.insert("UEditAddSelection", {false, [](FTamrik &) { FSelectRangeDialog::instance().Open(); }});
        a.insert("UEditClearSelections", {false, [](FTamrik &) { MCommands::ClearSelection(); }});
        a.insert("UEditFill", {false, [](FTamrik &) { MMenuOps::FillInputLoop(); }});
        a.insert("UEditRandomFill", {false, [](FTamrik &) { MCommands::RandomFillSelection(); }});
        a.insert("UEditUnread", {false, [](FTamrik &) { MCommands::UnreadSelection(); }});

        // One window serves both views; the argument is 0 for words and 1 for longs.
        a.insert("UViewWord", {false, [](FTamrik &) { FViewWindow::instance().Open(0); }});
        a.insert("UViewLong", {false, [](FTamrik &) { FViewWindow::instance().Open(1); }});
        a.insert("BDebug", debug);
        a.insert("UViewDisassemble", debug);
        a.insert("BAdd", {false, [](FTamrik &) {
                              FSfr::instance().get_preferences();
                              FSfr::instance().Open();
                          }});
        // The index is set before Open, so the dialog starts on the register that is current in
        // the pane at that moment.
        a.insert("BChange", {false, [](FTamrik &w) {
                                 FSFRChange::instance().SetSfrIndex(w.SfrView->CurrentSfrIndex());
                                 FSFRChange::instance().Open();
                             }});
        a.insert("BRefresh", {true, [](FTamrik &) { MCommands::RefreshSfrWindow(); }});
        a.insert("UViewClearTerminal", {false, [](FTamrik &w) { w.ClearTerminal(); }});

        a.insert("BConfigure", configure);
        a.insert("UTargetConfiguration", configure);
        a.insert("BConnect", connectTarget);
        a.insert("UTargetConnect", connectTarget);
        a.insert("BUnconnect", disconnectTarget);
        a.insert("UTargetDisconnect", disconnectTarget);
        a.insert("BReconnect", reconnect);
        a.insert("UTargetReconnect", reconnect);
        a.insert("UTargetResetConfig", {true, [](FTamrik &) { MCommands::ShowResetConfig(); }});
        a.insert("BDownload", download);
        a.insert("UTargetDownload", download);
        a.insert("BUpload", upload);
        a.insert("UTargetUpload", upload);
        a.insert("BCompare", compare);
        a.insert("UTargetCompare", compare);
        a.insert("UTargetRelocate", {true, [](FTamrik &) { MMenuOps::RelocateInputLoop(); }});

        // Programming starts at once after the check, without the dialog the other flash features
        // open.
        a.insert("BProgram", {true, [](FTamrik &) {
                                  if (MMenuOps::FlashGuard())
                                      MFlash::IProgram();
                              }});
        a.insert("BErase", flash("ERASE", true));
        a.insert("BStatus", flash("STATUS", true));
        a.insert("BProtect", flash("PROTECT", true));
        a.insert("BUnprotect", flash("UNPROTECT", true));
        // The lock operation started from the dialog checks the link itself.
        a.insert("BLock", flash("LOCK", false));
        a.insert("BUnlock", flash("UNLOCK", true));
        a.insert("BASC02ASC1", {true, [](FTamrik &) { MCommands::SwitchToAsc1(); }});

        a.insert("USettingsInterface", {false, [](FTamrik &) { FComPortDialog::instance().Open(); }});
        a.insert("USettingsTerminal", {false, [](FTamrik &) { FTerminalSettingsDialog::instance().Open(); }});
        a.insert("USettingsKernel", {false, [](FTamrik &) { FKernelDialog::instance().Open(); }});
        a.insert("USettingsFrontend", {false, [](FTamrik &) { FFrontendSettingsDialog::instance().Open(); }});
        // Marked as not talking to the target, because choosing a file does not. It therefore asks
        // for itself whether an operation runs, and RunScript takes the guard only once a file is
        // chosen. The window may be captured by reference since it lives to the end of the
        // program.
        a.insert("UScriptExecute", {false, [](FTamrik &w) {
                                        if (!MOperationGuard::RefuseWhileRunning())
                                            FFileLoad::Open(FFileLoad::ScriptToRun,
                                                            [&w](const QString &file) { w.RunScript(file); });
                                    }});
        a.insert("UScriptSelectUserScript", {false, [](FTamrik &) { FAssignScript::instance().Open(); }});
        a.insert("BSelectCommand", {false, [](FTamrik &) { FCommandSelection::instance().Open(); }});
        a.insert("UHelpContents", {false, [](FTamrik &w) { w.UHelpContents_Click(); }});
        a.insert("UHelpAbout", {false, [](FTamrik &) { FAboutBox::instance().Open(); }});
        return a;
    }();
    const auto it = actions.constFind(name);
    if (it == actions.constEnd())
        return;
    // These run even during a target operation, so the user can still edit, change settings or ask
    // for a disconnect.
    if (!it->target) {
        it->run(*this);
        return;
    }
    // The question must be asked before the guard is taken, or the action would find itself
    // already running and be refused.
    if (MOperationGuard::RefuseWhileRunning())
        return;
    MOperationGuard::Scope operation;
    it->run(*this);
}

void FTamrik::closeEvent(QCloseEvent *event) {
    // The close is never cancelled; the exit runs once the event loop is free.
    event->ignore();
    MCommands::ExitProgram();
}

// This and the methods below pass calls on to the memory panel, so callers need not know how the
// view is built.
void FTamrik::SetMemoryPage(int value) { MemoryView->View().SetScrollPosition(value); }

void FTamrik::RefreshMemory() { MemoryView->View().RefreshMemory(); }

void FTamrik::GotoPage(int32_t page) { MemoryView->View().GotoPage(page); }

void FTamrik::FocusMemoryView() { MemoryView->FocusFirstCell(); }

// Takes no guard, unlike the BRefresh entry in Run; a caller that starts a new target operation
// this way has to see to that itself.
void FTamrik::RefreshSfrWindow() { MCommands::RefreshSfrWindow(); }

int32_t FTamrik::getcursoraddress() const { return MemoryView->View().getcursoraddress(); }
