/*
 * Puts Qt windows on top of the FSelectRange, FView, FPrint, FFrontendSettings and FAbout models.
 * A window is created by the first instance() call, and its constructor builds the controls and
 * connects their signals to the model. In the three dialogs that take input, Open prepares the
 * controls, sets the model's Visible, blocks in exec() and clears Visible on return. Their OK
 * handlers copy controls into the model, call BOk_Click and close only if the model has cleared
 * Visible, so Visible has to be true before OK is pressed. The view window is not modal.
 */
#include "ui/widgets/ReportDialogs.h"

#include "core/MPreferences.h"
#include "ui/FAbout.h"
#include "ui/FFrontendSettings.h"
#include "ui/FPrint.h"
#include "ui/FSelectRange.h"
#include "ui/FView.h"
#include "ui/MScaleForms.h"
#include "ui/widgets/DialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Runs during static initialisation, so the forms are registered without a call from elsewhere.
// The strings equal the object names set in the constructors below; change both together.
const bool registered = [] {
    RegisterScaledForm<FSelectRangeDialog>("FSelectRange");
    RegisterScaledForm<FViewWindow>("FView");
    RegisterScaledForm<FPrintDialog>("FPrint");
    RegisterScaledForm<FFrontendSettingsDialog>("FFrontendSettings");
    RegisterScaledForm<FAboutBox>("FAbout");
    return true;
}();

// The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255. The
// sign is lost in the masking (-1 would come out white), so Show tests for negative values before
// calling this.
QColor FromSetting(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

} // namespace

// ---- Select range ----------------------------------------------------------

FSelectRangeDialog &FSelectRangeDialog::instance() {
    // Built on first use, because a widget needs a running QApplication. Nothing here deletes it,
    // so controls keep their contents from one Open to the next.
    static FSelectRangeDialog *w = new FSelectRangeDialog;
    return *w;
}

FSelectRangeDialog::FSelectRangeDialog() {
    setObjectName(QStringLiteral("FSelectRange"));
    setWindowTitle(QStringLiteral("Select Range"));
    auto *form = new QFormLayout;
    TStartAddress = new QLineEdit(this);
    TStartAddress->setObjectName(QStringLiteral("TStartAddress"));
    TEndAddress = new QLineEdit(this);
    TEndAddress->setObjectName(QStringLiteral("TEndAddress"));
    form->addRow(QStringLiteral("Startaddress"), TStartAddress);
    form->addRow(QStringLiteral("Endaddress"), TEndAddress);
    IBlocks = new QListWidget(this);
    IBlocks->setObjectName(QStringLiteral("IBlocks"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = DialogButton(buttons, QDialogButtonBox::Ok, "BOK", "OK");
    QPushButton *cancel = DialogButton(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    auto *columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addWidget(IBlocks);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // The handlers below capture m by reference. It refers to the model's shared instance and not
    // to a local object, so the capture outlives the constructor.
    FSelectRange &m = FSelectRange::instance();
    for (QLineEdit *box : {TStartAddress, TEndAddress}) {
        box->installEventFilter(this);
        // textEdited reports typing only, not setText, so text that Show writes back does not come
        // round as another edit.
        connect(box, &QLineEdit::textEdited, this, [this, box] { Changed(box); });
    }
    // The row number is enough for the model because Show fills the list from m.IBlocks in the
    // same order.
    connect(IBlocks, &QListWidget::itemClicked, this, [this, &m](QListWidgetItem *item) {
        m.IBlocks_Click(IBlocks->row(item));
        Show();
    });
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        m.TStartAddress = TStartAddress->text();
        m.TEndAddress = TEndAddress->text();
        m.BOk_Click();
        // Open set Visible to true, so if it is still true after BOk_Click the model has not
        // finished, and the dialog stays open with the entries in place.
        if (!m.Visible)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this, &m] {
        m.BCancel_Click();
        reject();
    });
    TakeAppliedScale(this);
}

// Copies the edited box alone into the model, lets the model react, then shows both boxes again,
// since the reaction to one address may alter the other. The else branch relies on TEndAddress
// being the only other box connected.
void FSelectRangeDialog::Changed(QLineEdit *box) {
    FSelectRange &m = FSelectRange::instance();
    if (box == TStartAddress) {
        m.TStartAddress = box->text();
        m.TStartaddress_Change();
    } else {
        m.TEndAddress = box->text();
        m.TEndAddress_Change();
    }
    Show();
}

// Turns focus changes of the two address boxes into the model's GotFocus and LostFocus calls. The
// box's text goes into the model first, so those calls work on what is on screen. Other events
// pass straight to the base class.
bool FSelectRangeDialog::eventFilter(QObject *watched, QEvent *event) {
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        FSelectRange &m = FSelectRange::instance();
        const bool start = box == TStartAddress;
        (start ? m.TStartAddress : m.TEndAddress) = box->text();
        if (event->type() == QEvent::FocusIn)
            start ? m.TStartaddress_GotFocus() : m.TEndAddress_GotFocus();
        else
            start ? m.TStartaddress_LostFocus() : m.TEndAddress_LostFocus();
        // The base class decides whether the event is consumed, and its answer is returned after
        // Show. Returning true here instead would keep the box from handling its own focus change.
        const bool result = QDialog::eventFilter(watched, event);
        Show();
        return result;
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the controls in line with the model and uses up any pending selection request. It runs
// after each handled event, so it must not disturb a box that is already right.
void FSelectRangeDialog::Show() {
    const FSelectRange &m = FSelectRange::instance();
    const auto put = [](QLineEdit *box, const QString &text, FSelectRange::TextSelection sel) {
        const QSignalBlocker quiet(box);
        // setText moves the cursor to the end, even for equal text. Without this test, typing in
        // the middle of an address would throw the cursor to the end at each key.
        if (box->text() != text)
            box->setText(text);
        // A length of 0 means no request. Start 2 with length 3 selects the third to fifth
        // characters.
        if (sel.length > 0)
            box->setSelection(sel.start, sel.length);
    };
    put(TStartAddress, m.TStartAddress, m.StartSelection);
    put(TEndAddress, m.TEndAddress, m.EndSelection);
    // A selection request counts once. Left in place, it would be applied again after the next
    // key, and the key after that would overwrite the selected text.
    FSelectRange::instance().StartSelection = {};
    FSelectRange::instance().EndSelection = {};
    // With an equal count the list is left alone, so the clicked row stays selected through the
    // Show that follows the click.
    if (IBlocks->count() != m.IBlocks.size()) {
        IBlocks->clear();
        IBlocks->addItems(m.IBlocks);
    }
}

void FSelectRangeDialog::Open() {
    FSelectRange &m = FSelectRange::instance();
    m.Visible = true;
    Show();
    exec();
    // Also covers Escape, which rejects the dialog without going through the Cancel button's
    // handler.
    m.Visible = false;
}

// ---- Word/long view ----------------------------------------------------------

FViewWindow &FViewWindow::instance() {
    static FViewWindow *w = new FViewWindow;
    return *w;
}

FViewWindow::FViewWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("FView"));
    IView = new QListView(this);
    IView->setObjectName(QStringLiteral("IView"));
    IView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    IView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows are single lines in one font, so the view can take one row's height for all of them
    // instead of measuring a long list.
    IView->setUniformItemSizes(true);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    IView->setFont(font);
    lines_ = new QStringListModel(this);
    IView->setModel(lines_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(IView);
    resize(260, 400);
    TakeAppliedScale(this);
}

// setmode has to come first, because the caption and the rows are read from the model after it.
// Setting the string list resets the view and drops the old selection. raise() brings forward a
// window that was already open behind others.
void FViewWindow::Open(int16_t mode) {
    FView &m = FView::instance();
    m.setmode(mode);
    setWindowTitle(m.Caption);
    lines_->setStringList(m.IView);
    show();
    raise();
}

void FViewWindow::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy)) {
        // selectedIndexes() is not sorted, so the rows reach the model in the selection's own
        // order. With a single column no row appears twice.
        QList<int> rows;
        for (const QModelIndex &index : IView->selectionModel()->selectedIndexes())
            rows << index.row();
        FView::instance().IView_Copy2Clipboard(rows);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Print -------------------------------------------------------------------

FPrintDialog &FPrintDialog::instance() {
    static FPrintDialog *w = new FPrintDialog;
    return *w;
}

FPrintDialog::FPrintDialog() {
    setObjectName(QStringLiteral("FPrint"));
    setWindowTitle(QStringLiteral("Print Selection"));
    DPrinterlist = new QComboBox(this);
    DPrinterlist->setObjectName(QStringLiteral("DPrinterlist"));
    auto *style = new QGroupBox(QStringLiteral("Style"), this);
    // The three buttons share the group box as parent, which makes them mutually exclusive.
    OHex = new QRadioButton(QStringLiteral("Hexadezimal"), style);
    OHex->setObjectName(QStringLiteral("OHex"));
    OAssembler = new QRadioButton(QStringLiteral("Assembler Code"), style);
    OAssembler->setObjectName(QStringLiteral("OAssembler"));
    OText = new QRadioButton(QStringLiteral("Text"), style);
    OText->setObjectName(QStringLiteral("OText"));
    auto *styles = new QVBoxLayout(style);
    for (QRadioButton *b : {OHex, OAssembler, OText})
        styles->addWidget(b);
    OHex->setChecked(true);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = DialogButton(buttons, QDialogButtonBox::Ok, "BOk", "OK");
    QPushButton *cancel = DialogButton(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DPrinterlist);
    layout->addWidget(style);
    layout->addWidget(buttons);

    FPrint &m = FPrint::instance();
    // currentTextChanged also fires when code changes the entry, so filling the list must be done
    // with signals blocked, as Open does.
    connect(DPrinterlist, &QComboBox::currentTextChanged, this, [&m](const QString &text) {
        m.DPrinterlistText = text;
        m.DPrinterlist_LostFocus();
    });
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        // Hex is the fallback when neither of the other two is checked, matching the button
        // checked at the start.
        m.Chosen = OText->isChecked()        ? FPrint::Style::Text
                   : OAssembler->isChecked() ? FPrint::Style::Assembler
                                             : FPrint::Style::Hex;
        m.BOk_Click();
        if (!m.Visible)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this, &m] {
        m.BCancel_Click();
        reject();
    });
    TakeAppliedScale(this);
}

void FPrintDialog::Open() {
    FPrint &m = FPrint::instance();
    // addItems appends, so filling again would double the entries. Form_Load must run before the
    // list and the current printer are read.
    if (!m.Loaded) {
        m.Form_Load();
        // Adding to an empty combo box makes the first entry current. Unblocked, that signal would
        // overwrite m.DPrinterlistText with the first printer before the line below reads it.
        const QSignalBlocker quiet(DPrinterlist);
        DPrinterlist->addItems(m.DPrinterlist);
        DPrinterlist->setCurrentText(m.DPrinterlistText);
    }
    m.Visible = true;
    exec();
    m.Visible = false;
}

// ---- Frontend settings -------------------------------------------------------

FFrontendSettingsDialog &FFrontendSettingsDialog::instance() {
    static FFrontendSettingsDialog *w = new FFrontendSettingsDialog;
    return *w;
}

FFrontendSettingsDialog::FFrontendSettingsDialog() {
    setObjectName(QStringLiteral("FFrontendSettings"));
    setWindowTitle(QStringLiteral("Frontend Settings"));
    // The index r ties together these names, the labels, ColorText, the previews and ColorRow. A
    // reordering in one place has to be made in all of them.
    static const char *const boxes[5] = {"TBGMarked", "TBGNormal", "TFGValid", "TFGINVALID", "TFGMonitor"};
    static const char *const previews[5] = {"XColorPreviewBGMARKED", "XColorPreviewBGNORMAL",
                                            "XColorPreviewFGVALID", "XColorPreviewFGINVALID",
                                            "XColorPreviewFGMONITOR"};
    FFrontendSettings &m = FFrontendSettings::instance();
    auto *colors = new QGroupBox(QStringLiteral("Colors"), this);
    auto *grid = new QGridLayout(colors);
    for (int r = 0; r < 5; ++r) {
        Color[r] = new QLineEdit(colors);
        Color[r]->setObjectName(QLatin1String(boxes[r]));
        Color[r]->setMaxLength(6);
        Preview[r] = new QFrame(colors);
        Preview[r]->setObjectName(QLatin1String(previews[r]));
        Preview[r]->setFrameShape(QFrame::Box);
        Preview[r]->setFixedSize(32, 18);
        // Without this the frame would not paint the Window colour that Show puts into its
        // palette.
        Preview[r]->setAutoFillBackground(true);
        grid->addWidget(new QLabel(QLatin1String(FFrontendSettings::ColorLabels[size_t(r)]), colors), r, 0);
        grid->addWidget(Color[r], r, 1);
        grid->addWidget(Preview[r], r, 2);
        // textChanged reacts to setText as well as typing. Calling Show here cannot loop, because
        // it touches the preview frames and not the edit boxes.
        connect(Color[r], &QLineEdit::textChanged, this, [this, r, &m](const QString &text) {
            m.ColorText[size_t(r)] = text;
            m.Color_Change(FFrontendSettings::ColorRow(r));
            Show();
        });
    }
    auto *switches = new QGroupBox(QStringLiteral("Switches"), this);
    OLog = new QCheckBox(QStringLiteral("Enable Log File"), switches);
    OLog->setObjectName(QStringLiteral("OLog"));
    ORefreshsfr = new QCheckBox(QStringLiteral("Refresh SFR Window"), switches);
    ORefreshsfr->setObjectName(QStringLiteral("ORefreshsfr"));
    auto *switchLayout = new QVBoxLayout(switches);
    switchLayout->addWidget(OLog);
    switchLayout->addWidget(ORefreshsfr);
    TBlankchar = new QLineEdit(this);
    TBlankchar->setObjectName(QStringLiteral("TBlankchar"));
    TScaleFactor = new QLineEdit(this);
    TScaleFactor->setObjectName(QStringLiteral("TScaleFactor"));
    auto *scale = new QHBoxLayout;
    scale->addWidget(TScaleFactor);
    scale->addWidget(new QLabel(QStringLiteral("%"), this));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Blank Char"), TBlankchar);
    fields->addRow(QStringLiteral("Scale Factor"), scale);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = DialogButton(buttons, QDialogButtonBox::Ok, "BOk", "OK");
    QPushButton *cancel = DialogButton(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(colors);
    layout->addWidget(switches);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    // The switches, the blank character and the scale factor have no change handlers, so this is
    // where they reach the model. Cancel leaves them uncopied.
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        for (int r = 0; r < 5; ++r)
            m.ColorText[size_t(r)] = Color[r]->text();
        m.OLog = OLog->isChecked();
        m.ORefreshsfr = ORefreshsfr->isChecked();
        m.TBlankchar = TBlankchar->text();
        m.TScaleFactor = TScaleFactor->text();
        m.BOk_Click();
        if (!m.Visible)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this, &m] {
        m.BCancel_Click();
        reject();
    });
    TakeAppliedScale(this);
}

void FFrontendSettingsDialog::Show() {
    const FFrontendSettings &m = FFrontendSettings::instance();
    for (int r = 0; r < 5; ++r) {
        // Starts from the frame's own palette so that only the Window colour changes.
        QPalette palette = Preview[r]->palette();
        const int32_t v = m.Preview[size_t(r)];
        // No valid colour: the preview shows the dialog's own background.
        palette.setColor(QPalette::Window, v < 0 ? this->palette().color(QPalette::Window) : FromSetting(v));
        Preview[r]->setPalette(palette);
    }
}

// Reloads the model from the preferences before filling, so edits left from a cancelled round do
// not reappear. The colour boxes are filled with signals blocked, otherwise Color_Change would run
// for one row while later rows still showed old text. One Show then paints all five previews.
void FFrontendSettingsDialog::Open() {
    FFrontendSettings &m = FFrontendSettings::instance();
    m.get_preferences();
    for (int r = 0; r < 5; ++r) {
        const QSignalBlocker quiet(Color[r]);
        Color[r]->setText(m.ColorText[size_t(r)]);
    }
    OLog->setChecked(m.OLog);
    ORefreshsfr->setChecked(m.ORefreshsfr);
    TBlankchar->setText(m.TBlankchar);
    TScaleFactor->setText(m.TScaleFactor);
    Show();
    m.Visible = true;
    exec();
    m.Visible = false;
}

// ---- About -------------------------------------------------------------------

FAboutBox &FAboutBox::instance() {
    static FAboutBox *w = new FAboutBox;
    return *w;
}

FAboutBox::FAboutBox() {
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("About Tamrik"));
    auto *title = new QLabel(QStringLiteral("TAMRIK"), this);
    QFont font(QStringLiteral("Times New Roman"), 12);
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    title->setFont(font);
    auto *picture = new QLabel(this);
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    LVersion = new QLabel(this);
    LVersion->setObjectName(QStringLiteral("LVersion"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 2, 1);
    layout->addWidget(title, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Version:"), this), 1, 1);
    layout->addWidget(LVersion, 1, 2);
    // The model's Form_Load runs once, here, before its version text is first read. Open reads the
    // text again but does not reload it.
    FAbout::instance().Form_Load();
    LVersion->setText(FAbout::instance().LVersion);
    TakeAppliedScale(this);
}

void FAboutBox::Open() {
    LVersion->setText(FAbout::instance().LVersion);
    exec();
}
