#include "ui/widgets/FTamrik.h"

#include "core/MExit.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "ui/MScaleForms.h"
#include "ui/widgets/FInfo.h"
#include "ui/widgets/FormScale.h"
#include "ui/widgets/TMemView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
const bool registered = [] {
    MScaleForms::RegisterForm(QStringLiteral("FTamrik"), [] { FTamrik::instance(); },
                              [](double x, double y) { ScaleWidget(&FTamrik::instance(), x, y); });
    return true;
}();

// Start-up runs before the event loop: let the splash paint, take no input.
void PaintStartup() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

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

TerminalPane::TerminalPane(QWidget *parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(8.25);
    setFont(f);
}

void TerminalPane::mouseDoubleClickEvent(QMouseEvent *event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit doubleClickedAt(cursorForPosition(event->position().toPoint()).position());
}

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
    MemoryView = new MemoryViewPanel(MemoryViewArea);
    MemoryViewArea->layout()->addWidget(MemoryView);
    MemoryViewArea->setMinimumSize(0, 0); // as wide as the view, which follows its font
    top->addWidget(MemoryViewArea);
    top->addWidget(right);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 2);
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
    TCommand->setInsertPolicy(QComboBox::NoInsert);
    commandRow->addWidget(TCommand, 1);
    layout->addLayout(commandRow);
    setCentralWidget(central);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("XStatusbar"));
    const int widths[3] = {16, 200, 170};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(bar);
        StatusPanel[i]->setMinimumWidth(widths[i]);
        bar->addWidget(StatusPanel[i]);
    }
    setStatusBar(bar);
    resize(900, 640);

    connect(&TerminalLog::instance(), &TerminalLog::refreshTerminalWindow, this, &FTamrik::RefreshTerminalWindow);
    connect(&TerminalLog::instance(), &TerminalLog::terminalCleared, this, [this] {
        shownText_.clear();
        TTerminal->clear();
    });
    connect(TTerminal, &TerminalPane::doubleClickedAt, this, &FTamrik::TakeBackCommand);
    connect(TTerminal, &TerminalPane::copyRequested, this, &FTamrik::TTerminal_Copy2Clipboard);
    installMainView(this);
}

void FTamrik::ShowSplash() {
    FInfo::instance().show();
    PaintStartup();
}

void FTamrik::SetProgress(int value) {
    FInfo::instance().XProgress->setValue(value);
    PaintStartup();
}

void FTamrik::HideSplash() { FInfo::instance().hide(); }

void FTamrik::ShowMainWindow() {
    show();
    unsetCursor();
}

void FTamrik::SetControllerType(const QString &text) { TController->setText(text); }

bool FTamrik::FocusInSfrOrTerminal() const { return TTerminal->hasFocus(); }

void FTamrik::Text2Buffer(const QString &text) { TerminalLog::instance().Text2Buffer(text); }

void FTamrik::ClearTerminal() { TerminalLog::instance().ClearTerminal(); }

void FTamrik::RefreshTerminalWindow() {
    shownText_ = TerminalLog::instance().TerminalBuffer();
    TTerminal->setPlainText(TerminalLog::PaneText(shownText_));
    QTextCursor c = TTerminal->textCursor();
    c.movePosition(QTextCursor::End);
    TTerminal->setTextCursor(c);
    TTerminal->ensureCursorVisible();
}

void FTamrik::TTerminal_Copy2Clipboard() {
    const QTextCursor c = TTerminal->textCursor();
    if (!c.hasSelection())
        return;
    const qsizetype from = TerminalLog::PaneToBuffer(shownText_, c.selectionStart());
    const qsizetype to = TerminalLog::PaneToBuffer(shownText_, c.selectionEnd());
    platform::clipboard().Clear();
    platform::clipboard().SetText(shownText_.mid(from, to - from));
}

void FTamrik::TakeBackCommand(int panePosition) {
    const auto r = TerminalLog::TakeBackCommand(shownText_, TerminalLog::PaneToBuffer(shownText_, panePosition));
    QTextCursor c = TTerminal->textCursor();
    c.setPosition(int(TerminalLog::BufferToPane(shownText_, r.selectStart)));
    c.setPosition(int(TerminalLog::BufferToPane(shownText_, r.selectStart + r.selectLength)), QTextCursor::KeepAnchor);
    TTerminal->setTextCursor(c);
    if (r.isCommand) {
        TCommand->setEditText(r.command);
        TCommand->setFocus();
    }
}

void FTamrik::closeEvent(QCloseEvent *event) {
    // The close is never cancelled; the exit runs once the event loop is free.
    event->ignore();
    MCommands::ExitProgram();
}

void FTamrik::SetMemoryPage(int value) { MemoryView->View().SetScrollPosition(value); }

void FTamrik::RefreshMemory() { MemoryView->View().RefreshMemory(); }

void FTamrik::GotoPage(int32_t page) { MemoryView->View().GotoPage(page); }

void FTamrik::FocusMemoryView() { MemoryView->FocusFirstCell(); }

int32_t FTamrik::getcursoraddress() const { return MemoryView->View().getcursoraddress(); }
