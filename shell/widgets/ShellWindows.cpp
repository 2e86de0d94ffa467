/*
 * Builds two top-level windows in code, without form files, and connects them to the rest of the
 * shell. Each is a single instance made on first use, with the main window as its parent. In the
 * browser, a change of row goes to the model, and the labels and parameter list are then filled
 * from what the model answers. Accepting a row hides the browser and passes the model's line to
 * the main window; the message window only shows text.
 */
#include "shell/widgets/ShellWindows.h"

#include "ui/MScaleForms.h"
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/FormScale.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Runs during static initialisation, so both form names are registered before either window
// exists; the bool only gives the lambda something to initialise.
const bool registered = [] {
    RegisterScaledForm<FCommandSelection>("FCommandSelection");
    RegisterScaledForm<FMessage>("FMessage");
    return true;
}();

// The label belongs to the group box and the box to `parent`, so Qt frees both with the window.
// The caller keeps the returned pointer only to change the text.
QLabel *FramedLabel(QWidget *parent, QVBoxLayout *layout, const char *caption, const char *name) {
    auto *frame = new QGroupBox(QLatin1String(caption), parent);
    auto *inner = new QVBoxLayout(frame);
    auto *label = new QLabel(frame);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(label);
    layout->addWidget(frame);
    return label;
}

} // namespace

// ---- Command browser -------------------------------------------------------

FCommandSelection &FCommandSelection::instance() {
    static FCommandSelection *w = new FCommandSelection;
    return *w;
}

FCommandSelection::FCommandSelection() : QWidget(&FTamrik::instance(), Qt::Window) {
    setObjectName(QStringLiteral("FCommandSelection"));
    setWindowTitle(QStringLiteral("Shell Commands"));
    auto *layout = new QHBoxLayout(this);
    LCommands = new QListWidget(this);
    LCommands->setObjectName(QStringLiteral("LCommands"));
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    LCommands->setFont(fixed);
    // The asterisk lines under the headings fit without scrolling.
    LCommands->setMinimumWidth(LCommands->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('*'))) +
                               LCommands->verticalScrollBar()->sizeHint().width());
    layout->addWidget(LCommands, 0);

    auto *info = new QVBoxLayout;
    LDescription = FramedLabel(this, info, "Description", "LDescription");
    LUsage = FramedLabel(this, info, "Usage", "LUsage");
    info->addWidget(new QLabel(QStringLiteral("Parameters"), this));
    LParameters = new QListWidget(this);
    LParameters->setObjectName(QStringLiteral("LParameters"));
    info->addWidget(LParameters, 1);
    auto *buttons = new QDialogButtonBox(this);
    BOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BOk->setObjectName(QStringLiteral("BOk"));
    BCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    info->addWidget(buttons);
    layout->addLayout(info, 1);

    // Every move of the current row passes through here, by mouse, keyboard or code. The row is -1
    // when no row is current, so the model is handed that value too.
    connect(LCommands, &QListWidget::currentRowChanged, this, [this](int row) {
        Model.Select(row);
        RefreshInfo();
    });
    connect(LCommands, &QListWidget::itemDoubleClicked, this, [this] { Takeit(); });
    connect(BOk, &QPushButton::clicked, this, [this] { Takeit(); });
    connect(BCancel, &QPushButton::clicked, this, &QWidget::hide);
    resize(860, 480);
    TakeAppliedScale(this);
}

void FCommandSelection::Open() {
    // The model is refilled before the list is touched, because clearing the list can emit
    // currentRowChanged, and that handler already reads the model.
    Model.get_commands();
    LCommands->clear();
    LCommands->addItems(Model.Lines());
    // Adding items need not change the current row, so the details are refreshed here without
    // waiting for a signal.
    RefreshInfo();
    show();
    raise();
    activateWindow();
}

void FCommandSelection::RefreshInfo() {
    LDescription->setText(Model.Description());
    LUsage->setText(Model.Usage());
    LParameters->clear();
    LParameters->addItems(Model.Parameters());
}

void FCommandSelection::Takeit() {
    // Selects the row again so that the line is built from what the list shows now, whichever of
    // the button or the double click led here.
    Model.Select(LCommands->currentRow());
    hide();
    FTamrik::instance().TakeIntoCommandLine(Model.Takeit());
}

// ---- Message window --------------------------------------------------------

FMessage &FMessage::instance() {
    static FMessage *w = new FMessage;
    return *w;
}

FMessage::FMessage() : QWidget(&FTamrik::instance(), Qt::Window) {
    setObjectName(QStringLiteral("FMessage"));
    setWindowTitle(QStringLiteral("Message"));
    auto *layout = new QVBoxLayout(this);
    LText = new QLabel(this);
    LText->setObjectName(QStringLiteral("LText"));
    // Plain text keeps Qt from reading markup into a message that contains characters such as "<".
    LText->setTextFormat(Qt::PlainText);
    LText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(LText, 1);
    resize(320, 140);
    TakeAppliedScale(this);
}

void FMessage::Show(const QString &text) {
    // A piece of text starts on a line of its own (CR).
    QString shown = text;
    // The pair is replaced before the single CR, so "a\r\nb\rc" becomes three lines. In the other
    // order "\r\n" would turn into two breaks and leave an empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    LText->setText(shown);
    show();
    raise();
}
