/*
 * Builds the windows for saving a program image and for loading and saving binary data, all three
 * on one cycle: the controls are copied into a model singleton, one of its handlers runs, and the
 * model is copied back into the controls. BindCycle wires this for the file type, browse and OK
 * controls, RunCycle opens a dialog around it, and FileRow supplies the rows the three share. The
 * model holds the lasting state, and its Visible flag decides whether OK closes the window. Pull
 * has to come before a handler, or Show would overwrite text just typed.
 */
#include "ui/widgets/FileDialogs.h"

#include "ui/FBinFileDialogs.h"
#include "ui/FSaveAs.h"
#include "ui/FileLocation.h"
#include "ui/widgets/DialogParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Runs during static initialisation, before a QApplication can be counted on, so it may only hand
// over callbacks; building a widget here would fail.
const bool registered = [] {
    RegisterScaledForm<FSaveAsDialog>("FSaveAs");
    RegisterScaledForm<FBinFileLoadDialog>("FBinFileLoad");
    RegisterScaledForm<FBinFileSaveDialog>("FBinFileSave");
    return true;
}();

// A labelled box for a hexadecimal number, the unit "h" behind it.
QLineEdit *HexBox(QDialog *dialog, QVBoxLayout *layout, const char *name, const char *label) {
    // No validator or length limit is set, so the box takes any text; Pull hands it to the model
    // unparsed and without the "h", which is only a label.
    auto *box = Named(new QLineEdit(dialog), name);
    auto *row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(new QLabel(QStringLiteral("h"), dialog));
    auto *form = new QFormLayout;
    form->addRow(QLatin1String(label), row);
    layout->addLayout(form);
    return box;
}

// The type list, the browse button, OK and Cancel of a dialog D over its model D::Model:
// every event takes the controls into the model, runs the handler and shows
// the model again; OK closes once the model hid itself. Cancel, Esc and the
// close box are Cancel.
template <class D> void BindCycle(D *dialog, QVBoxLayout *layout) {
    // The handlers keep a reference to the model, which must therefore outlive the dialog. Call
    // this last in a constructor: it appends the button row to the layout and then scales the
    // controls that exist by then.
    auto &m = D::Model::instance();
    // activated comes from a choice by the user and not from setCurrentIndex, so the Show at the
    // end of the handler can't start the cycle again.
    QObject::connect(dialog->file.DFiletype, &QComboBox::activated, dialog, [dialog, &m](int index) {
        dialog->Pull();
        m.DFiletype_Click(index);
        dialog->Show();
    });
    QObject::connect(dialog->file.BBrowse, &QPushButton::clicked, dialog, [dialog, &m] {
        dialog->Pull();
        m.BBrowse_Click();
        dialog->Show();
    });
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = DialogButton(buttons, QDialogButtonBox::Ok, "BOk", "OK");
    DialogButton(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    ok->setDefault(true);
    layout->addWidget(buttons);
    // The button box's accepted signal stays unconnected: OK must not close by itself, because the
    // handler may leave the model visible. Show runs before that test, so a dialog that stays open
    // already displays what the handler left in the model.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, &m] {
        dialog->Pull();
        m.BOk_Click();
        dialog->Show();
        if (!m.Visible)
            dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Listening to the dialog's own signal rather than to the button gives all ways of cancelling
    // one path to the model.
    QObject::connect(dialog, &QDialog::rejected, dialog, [&m] { m.BCancel_Click(); });
    // Scaling walks the window's present children; a control created after this call would keep
    // its unscaled font.
    TakeAppliedScale(dialog);
}

// get_preferences, then shown modally until OK or Cancel hid the model.
template <class D> void RunCycle(D *dialog) {
    auto &m = D::Model::instance();
    // The order counts: the preferences must be in the model before Show copies it into the
    // controls, and Visible must be true before exec, since the OK handler takes a false Visible
    // as the sign to close and would accept even a refused entry.
    m.get_preferences();
    m.Visible = true;
    dialog->Show();
    dialog->exec();
    m.Visible = false;
}

} // namespace

// ---- The file row ------------------------------------------------------------

void FileRow::Build(QDialog *dialog, QVBoxLayout *layout) {
    // Creates the controls the other two methods dereference, so a dialog must call this before
    // its first Pull or Show.
    XDirlist = Named(new QLabel(dialog), "XDirlist");
    XDirlist->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TFilename = Named(new QLineEdit(dialog), "TFilename");
    BBrowse = Named(new QPushButton(QStringLiteral("Browse..."), dialog), "BBrowse");
    // An autoDefault button becomes the default while it has the focus; switched off, Enter stays
    // with OK.
    BBrowse->setAutoDefault(false);
    DFiletype = Named(new QComboBox(dialog), "DFiletype");
    auto *name = new QHBoxLayout;
    name->addWidget(TFilename, 1);
    name->addWidget(BBrowse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Folder:"), XDirlist);
    form->addRow(QStringLiteral("Filename:"), name);
    form->addRow(QStringLiteral("File type:"), DFiletype);
    layout->addLayout(form);
}

// Only the name is taken. The folder is a label the user can't edit, and the type index reaches
// the model as the argument of DFiletype_Click.
void FileRow::Pull(MFileLocation::DialogState &m) const { m.Where.name = TFilename->text(); }

void FileRow::Show(MFileLocation::DialogState &m) {
    XDirlist->setText(QDir::toNativeSeparators(m.Where.folder));
    Put(TFilename, m.Where.name);
    {
        // Clearing and refilling moves the current index several times; the blocker keeps these
        // passing states from being signalled.
        const QSignalBlocker quiet(DFiletype);
        if (DFiletype->count() != m.DFiletype.size()) {
            DFiletype->clear();
            DFiletype->addItems(m.DFiletype);
        }
        DFiletype->setCurrentIndex(m.Where.typeIndex);
    }
    // The request is used up here. Were it left set, the next Show would pull the focus back to
    // the name box, for example after each character typed into an address box.
    if (m.FocusFilename) {
        TFilename->setFocus();
        TFilename->selectAll();
        m.FocusFilename = false;
    }
}

// ---- Program-image save --------------------------------------------------------

FSaveAsDialog &FSaveAsDialog::instance() {
    // Created on first use and never deleted: a static dialog object would be destroyed only after
    // the QApplication is gone, which widgets don't survive.
    static FSaveAsDialog *w = new FSaveAsDialog;
    return *w;
}

FSaveAsDialog::FSaveAsDialog() {
    setObjectName(QStringLiteral("FSaveAs"));
    setWindowTitle(QStringLiteral("Save File as"));
    auto *layout = new QVBoxLayout(this);
    file.Build(this, layout);

    auto *location = new QGroupBox(QStringLiteral("Location"), this);
    OBySelection = Named(new QRadioButton(QStringLiteral("By Selection"), location), "OBySelection");
    OByBlock = Named(new QRadioButton(QStringLiteral("Block:"), location), "OByBlock");
    TStartaddress = Named(new QLineEdit(location), "TStartaddress");
    TEndAddress = Named(new QLineEdit(location), "TEndAddress");
    auto *range = new QFormLayout;
    range->addRow(QStringLiteral("Startaddress"), TStartaddress);
    range->addRow(QStringLiteral("Endaddress"), TEndAddress);
    auto *locationRows = new QVBoxLayout(location);
    locationRows->addWidget(OBySelection);
    locationRows->addWidget(OByBlock);
    locationRows->addLayout(range);

    auto *format = new QGroupBox(QStringLiteral("Format"), this);
    XHexFormats = Named(new QGroupBox(QStringLiteral("Intel HEX"), format), "XHexFormats");
    XSRecFormats = Named(new QGroupBox(QStringLiteral("S-records"), format), "XSRecFormats");
    O20 = Named(new QRadioButton(QStringLiteral("20 Bit (Type 2)"), XHexFormats), "O20");
    O32 = Named(new QRadioButton(QStringLiteral("32 Bit (Type 4)"), XHexFormats), "O32");
    O19 = Named(new QRadioButton(QStringLiteral("19"), XSRecFormats), "O19");
    O28 = Named(new QRadioButton(QStringLiteral("28"), XSRecFormats), "O28");
    O37 = Named(new QRadioButton(QStringLiteral("37"), XSRecFormats), "O37");
    auto *hexRows = new QVBoxLayout(XHexFormats);
    hexRows->addWidget(O20);
    hexRows->addWidget(O32);
    auto *srecRows = new QVBoxLayout(XSRecFormats);
    for (QRadioButton *o : {O19, O28, O37})
        srecRows->addWidget(o);
    // One option of the five, across both groups.
    auto *formats = new QButtonGroup(this);
    // Qt makes radio buttons exclusive only among those of one parent. Without the shared group,
    // O19 could stay checked when O20 is picked, and Pull, where the last checked option wins,
    // would store 19.
    for (QRadioButton *o : {O20, O32, O19, O28, O37})
        formats->addButton(o);
    TRecordsize = Named(new QLineEdit(format), "TRecordsize");
    auto *formatRows = new QVBoxLayout(format);
    formatRows->addWidget(XHexFormats);
    formatRows->addWidget(XSRecFormats);
    auto *size = new QFormLayout;
    size->addRow(QStringLiteral("Record size"), TRecordsize);
    formatRows->addLayout(size);

    auto *options = new QHBoxLayout;
    options->addWidget(location);
    options->addWidget(format);
    layout->addLayout(options);

    FSaveAs &m = FSaveAs::instance();
    // Wraps a model handler in the cycle. The handler is captured by value because the returned
    // lambda is called long after this constructor has ended.
    const auto event = [this](const std::function<void()> &handler) {
        return [this, handler] {
            Pull();
            handler();
            Show();
        };
    };
    // clicked and textEdited report user input only. Show changes the same controls through
    // setChecked and by setting their text, and with toggled or textChanged it would trigger the
    // handlers again.
    connect(OBySelection, &QRadioButton::clicked, this, event([&m] { m.OBySelection_Click(); }));
    connect(OByBlock, &QRadioButton::clicked, this, event([&m] { m.OByBlock_Click(); }));
    connect(TStartaddress, &QLineEdit::textEdited, this, event([&m] { m.TStartaddress_Change(); }));
    connect(TEndAddress, &QLineEdit::textEdited, this, event([&m] { m.TEndAddress_Change(); }));
    TStartaddress->installEventFilter(this);
    TEndAddress->installEventFilter(this);
    BindCycle(this, layout);
}

bool FSaveAsDialog::eventFilter(QObject *watched, QEvent *event) {
    // Typing runs the Change handlers at each edit; this runs the LostFocus handlers once the user
    // leaves a box. The event is then passed on rather than swallowed, so that the line edit can
    // finish its own focus handling.
    if (event->type() == QEvent::FocusOut && (watched == TStartaddress || watched == TEndAddress)) {
        FSaveAs &m = FSaveAs::instance();
        Pull();
        watched == TStartaddress ? m.TStartaddress_LostFocus() : m.TEndAddress_LostFocus();
        Show();
    }
    return QDialog::eventFilter(watched, event);
}

// The format options and the record size have no handler of their own. They reach the model only
// through this method, ahead of whichever handler runs next, at the latest that of OK.
void FSaveAsDialog::Pull() {
    FSaveAs &m = FSaveAs::instance();
    file.Pull(m);
    m.TStartaddress = TStartaddress->text();
    m.TEndAddress = TEndAddress->text();
    m.TRecordsize = TRecordsize->text();
    m.OBySelection = OBySelection->isChecked();
    // Each option stands for the number stored in Format: with O28 checked, the loop sets 28. If
    // none is checked, Format keeps its value. Show uses the same pairs in the other direction, so
    // both tables must be changed together.
    const std::pair<QRadioButton *, int16_t> options[] = {{O20, 20}, {O32, 32}, {O19, 19}, {O28, 28}, {O37, 37}};
    for (const auto &[option, code] : options)
        if (option->isChecked())
            m.Format = code;
}

void FSaveAsDialog::Show() {
    FSaveAs &m = FSaveAs::instance();
    file.Show(m);
    Put(TStartaddress, m.TStartaddress);
    Put(TEndAddress, m.TEndAddress);
    Put(TRecordsize, m.TRecordsize);
    (m.OBySelection ? OBySelection : OByBlock)->setChecked(true);
    // The address boxes accept input only while OByBlock is chosen; their text stays in place when
    // they are disabled.
    TStartaddress->setEnabled(!m.OBySelection);
    TEndAddress->setEnabled(!m.OBySelection);
    const std::pair<QRadioButton *, int16_t> options[] = {{O20, 20}, {O32, 32}, {O19, 19}, {O28, 28}, {O37, 37}};
    // Checking one option is enough, as the button group unchecks the previous one. A Format
    // outside the five leaves the options as they were.
    for (const auto &[option, code] : options)
        if (code == m.Format)
            option->setChecked(true);
    // Just one of the two boxes is visible, so the user can choose only within the current family;
    // moving to the other takes a change of Format in the model.
    XHexFormats->setVisible(FSaveAs::IsHexFormat(m.Format));
    XSRecFormats->setVisible(!FSaveAs::IsHexFormat(m.Format));
}

void FSaveAsDialog::Open() { RunCycle(this); }

// ---- Binary load -----------------------------------------------------------------

FBinFileLoadDialog &FBinFileLoadDialog::instance() {
    static FBinFileLoadDialog *w = new FBinFileLoadDialog;
    return *w;
}

FBinFileLoadDialog::FBinFileLoadDialog() {
    setObjectName(QStringLiteral("FBinFileLoad"));
    setWindowTitle(QStringLiteral("Load"));
    auto *layout = new QVBoxLayout(this);
    // The order of these calls is the order on screen: the file row on top, then the hexadecimal
    // box, then the buttons.
    file.Build(this, layout);
    TOffset = HexBox(this, layout, "TOffset", "Address Offset:");
    BindCycle(this, layout);
}

// TOffset has no signal connected, so edits reach the model when a file type choice, Browse or OK
// calls this.
void FBinFileLoadDialog::Pull() {
    FBinFileLoad &m = FBinFileLoad::instance();
    file.Pull(m);
    m.TOffset = TOffset->text();
}

void FBinFileLoadDialog::Show() {
    FBinFileLoad &m = FBinFileLoad::instance();
    file.Show(m);
    Put(TOffset, m.TOffset);
}

void FBinFileLoadDialog::Open() { RunCycle(this); }

// ---- Binary save -----------------------------------------------------------------

FBinFileSaveDialog &FBinFileSaveDialog::instance() {
    static FBinFileSaveDialog *w = new FBinFileSaveDialog;
    return *w;
}

FBinFileSaveDialog::FBinFileSaveDialog() {
    setObjectName(QStringLiteral("FBinFileSave"));
    setWindowTitle(QStringLiteral("Save Binary File"));
    auto *layout = new QVBoxLayout(this);
    file.Build(this, layout);
    TFillchar = HexBox(this, layout, "TFillchar", "Fill Byte:");
    BindCycle(this, layout);
}

void FBinFileSaveDialog::Pull() {
    FBinFileSave &m = FBinFileSave::instance();
    file.Pull(m);
    m.TFillchar = TFillchar->text();
}

// Runs after every handler, so a fill byte the model has changed or put back appears in the box at
// once.
void FBinFileSaveDialog::Show() {
    FBinFileSave &m = FBinFileSave::instance();
    file.Show(m);
    Put(TFillchar, m.TFillchar);
}

void FBinFileSaveDialog::Open() { RunCycle(this); }
