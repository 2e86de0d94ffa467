/*
 * Provides the windows for the communication settings, the terminal mode, the kernel list, the
 * kernel editor and the feature chooser, each a view of a model singleton that holds the state and
 * makes the decisions. The first three are opened by their own Open, which loads the preferences,
 * fills the controls and runs the window modally. The editor and the chooser are opened by their
 * models through a ShowModal callback set in the constructors. Refilling a list is done with its
 * signals blocked where they would write into the model.
 */
#include "ui/widgets/LinkDialogs.h"

#include "link/FComPort.h"
#include "platform/PortMap.h"
#include "ui/FKernel.h"
#include "ui/FTerminalSettings.h"
#include "ui/widgets/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// For the last two, being loaded matters beyond scaling: their constructors set ShowModal, so
// instance() must have run before their models can open a window.
const bool registered = [] {
    RegisterScaledForm<FComPortDialog>("FComPort");
    RegisterScaledForm<FTerminalSettingsDialog>("FTerminalSettings");
    RegisterScaledForm<FKernelDialog>("FKernel");
    RegisterScaledForm<FKernelEditDialog>("FKernelEdit");
    RegisterScaledForm<FKernelSelectFeatureDialog>("FKernelSelectFeature");
    return true;
}();

// Push buttons in a QDialog are autoDefault by nature, and Enter in a text box would press one of
// them. With this off for every button made here, Enter doesn't close a dialog by accident.
QPushButton *NamedButton(QWidget *parent, const char *name, const char *text) {
    auto *b = Named(new QPushButton(parent), name);
    b->setText(QLatin1String(text));
    b->setAutoDefault(false);
    return b;
}

QComboBox *DropDownList(QWidget *parent, const char *name) {
    auto *box = Named(new QComboBox(parent), name);
    box->setEditable(false);   // pick only
    return box;
}

// The index is set last because adding items to an empty combo box selects the first one by
// itself. A ListIndex of -1 leaves the box without a selection.
void ShowList(QComboBox *box, const ListControl &list) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(list.Items);
    box->setCurrentIndex(list.ListIndex);
}

QLabel *Label(QWidget *parent, const char *text) { return new QLabel(QLatin1String(text), parent); }

} // namespace

// ---- Communication settings ------------------------------------------------------

FComPortDialog &FComPortDialog::instance() {
    static FComPortDialog *w = new FComPortDialog;
    return *w;
}

FComPortDialog::FComPortDialog() {
    setObjectName(QStringLiteral("FComPort"));
    setWindowTitle(QStringLiteral("Communication Settings"));
    FComPort &m = FComPort::instance();
    DPortNumber = DropDownList(this, "DPortNumber");
    // The port texts change with the devices found, so the box is sized by its contents.
    DPortNumber->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    DBaudrate = DropDownList(this, "DBaudrate");
    DParity = DropDownList(this, "DParity");
    DData = DropDownList(this, "DData");
    DStopbits = DropDownList(this, "DStopbits");
    CKline = Named(new QCheckBox(this), "CKline");
    CKline->setText(QStringLiteral("KLINE"));
    CCheckConnection = Named(new QCheckBox(this), "CCheckConnection");
    CCheckConnection->setText(QStringLiteral("Check Connection"));
    TTimeout = Named(new QLineEdit(this), "TTimeout");
    TConnectTimeout = Named(new QLineEdit(this), "TConnectTimeout");
    TConnectRetry = Named(new QLineEdit(this), "TConnectRetry");
    BOk = NamedButton(this, "BOk", "OK");
    BCancel = NamedButton(this, "BCancel", "Cancel");

    auto *grid = new QGridLayout;
    grid->addWidget(Label(this, "Port"), 0, 0);
    grid->addWidget(DPortNumber, 0, 1);
    grid->addWidget(Label(this, "Baudrate"), 1, 0);
    grid->addWidget(DBaudrate, 1, 1);
    grid->addWidget(Label(this, "Parity"), 2, 0);
    grid->addWidget(DParity, 2, 1);
    grid->addWidget(Label(this, "Data Bits"), 0, 3);
    grid->addWidget(DData, 0, 4);
    grid->addWidget(Label(this, "Stop Bits"), 1, 3);
    grid->addWidget(DStopbits, 1, 4);
    grid->addWidget(CKline, 2, 4);
    const struct { QLineEdit *box; const char *label, *unit; } limits[] = {
        {TTimeout, "Timeout", "ms"}, {TConnectTimeout, "Connect-Timeout", "ms"}, {TConnectRetry, "Connect-Retries", "x"}};
    // The three limits take rows 3 to 5 below the lists; CCheckConnection shares row 3 on the
    // right-hand side.
    int row = 3;
    for (const auto &l : limits) {
        grid->addWidget(Label(this, l.label), row, 0);
        auto *withUnit = new QHBoxLayout;
        withUnit->addWidget(l.box);
        QLabel *unit = Label(this, l.unit);
        unit->setMinimumWidth(unit->fontMetrics().horizontalAdvance(QStringLiteral("ms")));   // boxes of one width
        withUnit->addWidget(unit);
        grid->addLayout(withUnit, row, 1);
        ++row;
    }
    grid->addWidget(CCheckConnection, 3, 4);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BCancel);
    buttons->addStretch();
    buttons->addWidget(BOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The port list needs its own handler, because its rows include a separator and further
    // devices and don't all match an index in the model's list.
    connect(DPortNumber, &QComboBox::activated, this, &FComPortDialog::PortChosen);
    // Connects a list to the model handler that stores it. The new index must be in the
    // ListControl before the call, since the handler gets no argument. The control is captured by
    // reference, so it has to be a member of the model singleton and not a local.
    const auto stored = [this](QComboBox *box, ListControl &list, void (FComPort::*handler)()) {
        connect(box, &QComboBox::activated, this, [&list, handler](int index) {
            list.ListIndex = index;
            (FComPort::instance().*handler)();
        });
    };
    // Each choice is stored at once, as the settings have it; only OK puts
    // it into the port.
    stored(DBaudrate, m.DBaudrate, &FComPort::DBaudrate_LostFocus);
    stored(DParity, m.DParity, &FComPort::DParity_LostFocus);
    stored(DData, m.DData, &FComPort::DData_Click);
    stored(DStopbits, m.DStopbits, &FComPort::DStopbits_Click);
    // The model keeps check boxes as 1 or 0, and the value must be written first because the
    // handler takes no argument. clicked is not raised by setChecked, so filling the window in
    // Show stores nothing.
    connect(CKline, &QCheckBox::clicked, this, [&m](bool on) {
        m.CKline.Value = on ? 1 : 0;
        m.CKline_Click();
    });
    connect(CCheckConnection, &QCheckBox::clicked, this, [&m](bool on) {
        m.CCheckConnection.Value = on ? 1 : 0;
        m.CCheckConnection_Click();
    });
    // Unlike the lists, the three limits are handed over only here, so leaving by Cancel drops
    // what was typed. The button doesn't close the window itself; that is up to the model's
    // hideRequested.
    connect(BOk, &QPushButton::clicked, this, [this, &m] {
        m.TTimeout.Text = TTimeout->text();
        m.TConnectTimeout.Text = TConnectTimeout->text();
        m.TConnectRetry.Text = TConnectRetry->text();
        m.BOk_Click();
        Show();   // a refused box shows the value in force again
    });
    connect(BCancel, &QPushButton::clicked, this, [&m] { m.BCancel_Click(); });
    // Calls done rather than reject, because reject is overridden to run BCancel_Click and would
    // enter the model a second time. The visibility test ignores a request that arrives while the
    // window isn't shown.
    connect(&m, &FComPort::hideRequested, this, [this] {
        if (isVisible())
            QDialog::done(QDialog::Accepted);
    });
    TakeAppliedScale(this);
}

void FComPortDialog::ShowPortList() {
    const FComPort &m = FComPort::instance();
    // Each description is stored under both the path and the location of its device, so an entry
    // of PortDevices is found whichever of the two it holds.
    QHash<QString, QString> descriptions;
    for (const platform::ports::SerialDevice &d : platform::ports::Devices()) {
        descriptions.insert(d.path, d.description);
        descriptions.insert(d.location, d.description);
    }
    // With a description "USB Serial", the device "ttyUSB0" is shown as "ttyUSB0  (USB Serial)";
    // without one the device name stands alone, with no empty brackets.
    const auto describe = [&descriptions](const QString &device) {
        const QString text = descriptions.value(device);
        return text.isEmpty() ? device : device + QStringLiteral("  (") + text + QLatin1Char(')');
    };
    const QSignalBlocker quiet(DPortNumber);
    DPortNumber->clear();
    // The numbered ports come first, so their rows equal the model's indexes. value(i) returns an
    // empty string instead of reading out of range should PortDevices be the shorter list.
    for (int i = 0; i < m.DPortNumber.Items.size(); ++i)
        DPortNumber->addItem(m.DPortNumber.Items[i] + QStringLiteral("   ") + describe(m.PortDevices.value(i)));
    // The separator takes a row of its own, which PortChosen must subtract. Without other devices
    // neither it nor any further row is added.
    if (!m.OtherDevices.isEmpty()) {
        DPortNumber->insertSeparator(DPortNumber->count());
        for (const platform::ports::SerialDevice &d : m.OtherDevices)
            DPortNumber->addItem(describe(d.path));
    }
    // ListIndex counts only the numbered ports, so the selection always refers to that first part
    // of the list.
    DPortNumber->setCurrentIndex(m.DPortNumber.ListIndex);
}

void FComPortDialog::PortChosen(int row) {
    FComPort &m = FComPort::instance();
    const int numbers = int(m.DPortNumber.Items.size());
    // With four numbered ports, rows 0 to 3 are those ports, row 4 is the separator and row 5 is
    // the first other device: 5 - 4 - 1 gives index 0 into OtherDevices.
    if (row < numbers) {
        m.DPortNumber.ListIndex = row;
        m.DPortNumber_LostFocus();
    } else {
        m.ChooseDevice(row - numbers - 1);   // after the separator
    }
    // Rebuilt in both cases, so that the box shows the port the model now holds and not simply the
    // row clicked. This also asks for the devices again.
    ShowPortList();
}

// Also called after OK, so it must restore every control from the model alone, whatever the user
// has typed.
void FComPortDialog::Show() {
    const FComPort &m = FComPort::instance();
    ShowPortList();
    ShowList(DBaudrate, m.DBaudrate);
    ShowList(DParity, m.DParity);
    ShowList(DData, m.DData);
    ShowList(DStopbits, m.DStopbits);
    CKline->setChecked(m.CKline.Value == 1);
    CCheckConnection->setChecked(m.CCheckConnection.Value == 1);
    TTimeout->setText(m.TTimeout.Text);
    TConnectTimeout->setText(m.TConnectTimeout.Text);
    TConnectRetry->setText(m.TConnectRetry.Text);
}

void FComPortDialog::Open() {
    FComPort &m = FComPort::instance();
    // Loads the settings before Show copies them. Visible is raised before exec because reject
    // consults it, and is cleared afterwards however the window was closed.
    m.get_preferences();
    Show();
    m.Visible = true;
    exec();
    m.Visible = false;
}

// Esc and the close box arrive here without passing the Cancel button, so the model is told from
// here. The test on Visible leaves the model alone once it no longer counts as shown. The base
// call follows in any case, so the window closes even if the model asked for nothing.
void FComPortDialog::reject() {
    FComPort &m = FComPort::instance();
    if (m.Visible)
        m.BCancel_Click();
    QDialog::reject();
}

// ---- Terminal settings -------------------------------------------------------------

FTerminalSettingsDialog &FTerminalSettingsDialog::instance() {
    static FTerminalSettingsDialog *w = new FTerminalSettingsDialog;
    return *w;
}

FTerminalSettingsDialog::FTerminalSettingsDialog() {
    setObjectName(QStringLiteral("FTerminalSettings"));
    setWindowTitle(QStringLiteral("Terminal Settings"));
    FTerminalSettings &m = FTerminalSettings::instance();
    auto *frame = Named(new QGroupBox(this), "OTerminalMode");
    frame->setTitle(QStringLiteral("Terminal Mode"));
    // Both options have the frame as parent, which is what makes them exclude each other.
    OTModeHex = Named(new QRadioButton(frame), "OTModeHex");
    OTModeHex->setText(QStringLiteral("Hex Mode"));
    OTModeASCII = Named(new QRadioButton(frame), "OTModeASCII");
    OTModeASCII->setText(QStringLiteral("Text Mode (ASCII)"));
    auto *options = new QVBoxLayout(frame);
    options->addWidget(OTModeHex);
    options->addWidget(OTModeASCII);
    BOk = NamedButton(this, "BOk", "OK");
    BCancel = NamedButton(this, "BCancel", "Cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BCancel);
    buttons->addStretch();
    buttons->addWidget(BOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // A click goes to the model at once, so OK and Cancel only have to call their handlers. Open's
    // setChecked raises no clicked and therefore changes nothing in the model.
    connect(OTModeHex, &QRadioButton::clicked, this, [&m] { m.OTModeHex_Click(); });
    connect(OTModeASCII, &QRadioButton::clicked, this, [&m] { m.OTModeASCII_Click(); });
    connect(BOk, &QPushButton::clicked, this, [this, &m] {
        m.BOk_Click();
        accept();
    });
    connect(BCancel, &QPushButton::clicked, this, [this, &m] {
        m.BCancel_Click();
        reject();
    });
    TakeAppliedScale(this);
}

void FTerminalSettingsDialog::Open() {
    FTerminalSettings &m = FTerminalSettings::instance();
    // Must precede the next line, which reads the mode from the model to decide which option is
    // checked.
    m.GetPreferences();
    (m.OTModeHex() ? OTModeHex : OTModeASCII)->setChecked(true);
    m.Visible = true;
    exec();
    m.Visible = false;
}

// ---- Kernel list ---------------------------------------------------------------------

FKernelDialog &FKernelDialog::instance() {
    static FKernelDialog *w = new FKernelDialog;
    return *w;
}

FKernelDialog::FKernelDialog() {
    setObjectName(QStringLiteral("FKernel"));
    setWindowTitle(QStringLiteral("Kernel"));
    // The model's lines are tab-separated fields: one column each.
    LKernel = Named(new QTreeWidget(this), "LKernel");
    // The tree serves as a flat table: rows have no children, so the space for expanding them is
    // dropped.
    LKernel->setRootIsDecorated(false);
    LKernel->setColumnCount(4);
    LKernel->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Tamrik Path"),
                              QStringLiteral("Loader Path")});
    LKernel->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LKernel->setMinimumWidth(560);
    BActivate = NamedButton(this, "BActivate", "Activate");
    BAdd = NamedButton(this, "BAdd", "Add");
    BEdit = NamedButton(this, "BEdit", "Edit");
    BRemove = NamedButton(this, "BRemove", "Remove");
    BOk = NamedButton(this, "BOk", "OK");
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BActivate, BAdd, BEdit, BRemove})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BOk);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(LKernel, 1);
    layout->addLayout(buttons);

    FKernel &m = FKernel::instance();
    // Keeps the model's ListIndex in step with the selection, since the button handlers take no
    // row argument. With no current item the index is -1.
    connect(LKernel, &QTreeWidget::currentItemChanged, this, [this, &m](QTreeWidgetItem *item) {
        m.ListIndex = item ? LKernel->indexOfTopLevelItem(item) : -1;
    });
    // Act takes a plain function pointer, and only a lambda without captures converts to one; that
    // is why these fetch the singleton instead of using m.
    connect(LKernel, &QTreeWidget::itemDoubleClicked, this, [this] { Act([] { FKernel::instance().LKernel_DblClick(); }); });
    connect(BActivate, &QPushButton::clicked, this, [this] { Act([] { FKernel::instance().BActivate_Click(); }); });
    connect(BAdd, &QPushButton::clicked, this, [this] { Act([] { FKernel::instance().BAdd_Click(); }); });
    connect(BEdit, &QPushButton::clicked, this, [this] { Act([] { FKernel::instance().BEdit_Click(); }); });
    connect(BRemove, &QPushButton::clicked, this, [this] { Act([] { FKernel::instance().BRemove_Click(); }); });
    connect(BOk, &QPushButton::clicked, this, [this, &m] {
        m.BOk_Click();
        accept();
    });
    TakeAppliedScale(this);
}

// Nothing has to be read from the controls first, as the selection is already in the model. The
// list is rebuilt after each action, whether or not it changed something.
void FKernelDialog::Act(void (*action)()) {
    action();
    Show();
}

void FKernelDialog::Show() {
    const FKernel &m = FKernel::instance();
    // Without the blocker, clear would report that no item is current, the handler would set
    // ListIndex to -1, and the selection restored below would be lost.
    const QSignalBlocker quiet(LKernel);
    LKernel->clear();
    // Each tab starts the next column, so the order of the fields in a model line must match the
    // header labels; a line with fewer fields leaves the last columns blank.
    for (const QString &line : m.LKernel)
        LKernel->addTopLevelItem(new QTreeWidgetItem(line.split(QLatin1Char('\t'))));
    // topLevelItem returns null for an index past the end, so after a removal such an index just
    // leaves nothing selected.
    LKernel->setCurrentItem(m.ListIndex >= 0 ? LKernel->topLevelItem(m.ListIndex) : nullptr);
}

void FKernelDialog::Open() {
    FKernel &m = FKernel::instance();
    // Drops the selection of the last opening. It comes before get_preferences, so an index set
    // there would be kept and shown.
    m.ListIndex = -1;
    m.get_preferences();
    Show();
    m.Visible = true;
    exec();
    m.Visible = false;
}

// This window has no Cancel: Esc and the close box count as OK and run the same handler. The OK
// button closes through accept and doesn't come by here, so the handler isn't run twice.
void FKernelDialog::reject() {
    FKernel &m = FKernel::instance();
    if (m.Visible)
        m.BOk_Click();
    QDialog::reject();
}

// ---- Kernel editor ---------------------------------------------------------------------

FKernelEditDialog &FKernelEditDialog::instance() {
    static FKernelEditDialog *w = new FKernelEditDialog;
    return *w;
}

FKernelEditDialog::FKernelEditDialog() {
    setObjectName(QStringLiteral("FKernelEdit"));
    setWindowTitle(QStringLiteral("Kernel"));
    TName = Named(new QLineEdit(this), "TName");
    TLoaderpath = Named(new QLineEdit(this), "TLoaderpath");
    TTamrikPath = Named(new QLineEdit(this), "TTamrikPath");
    TStartaddress = Named(new QLineEdit(this), "TStartaddress");
    TEndAddress = Named(new QLineEdit(this), "TEndAddress");
    TPatchstartaddress = Named(new QLineEdit(this), "TPatchstartaddress");
    OLoaderAck = Named(new QCheckBox(this), "OLoaderAck");
    OLoaderAck->setText(QStringLiteral("Loader Acknowledge"));
    LFeatures = Named(new QListWidget(this), "LFeatures");
    BSearchLoader = NamedButton(this, "BSearchLoader", "...");
    BSearchTamrik = NamedButton(this, "BSearchTamrik", "...");
    BAddFeature = NamedButton(this, "BAddFeature", "Add");
    BRemove = NamedButton(this, "BRemove", "Remove");
    BOk = NamedButton(this, "BOk", "OK");
    for (QPushButton *b : {BSearchLoader, BSearchTamrik})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral(" ... ")) + 12);
    TLoaderpath->setMinimumWidth(320);

    auto *grid = new QGridLayout;
    grid->addWidget(Label(this, "Name"), 0, 0);
    grid->addWidget(TName, 0, 1, 1, 2);
    grid->addWidget(Label(this, "Loader Path"), 1, 0);
    grid->addWidget(TLoaderpath, 1, 1, 1, 2);
    grid->addWidget(BSearchLoader, 1, 3);
    grid->addWidget(Label(this, "Tamrik Path"), 2, 0);
    grid->addWidget(TTamrikPath, 2, 1, 1, 2);
    grid->addWidget(BSearchTamrik, 2, 3);
    // The three address boxes share one shape: at most six characters, which as hexadecimal
    // reaches FFFFFF, and a width measured for seven digits plus 12 pixels, so that six fit
    // without scrolling.
    const struct { QLineEdit *box; const char *label; } addresses[] = {
        {TStartaddress, "Start Address"}, {TEndAddress, "End Address"}, {TPatchstartaddress, "Patch Start Address"}};
    int row = 3;
    for (const auto &a : addresses) {
        a.box->setMaxLength(6);
        a.box->setFixedWidth(a.box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
        grid->addWidget(Label(this, a.label), row, 0);
        grid->addWidget(a.box, row, 1);
        grid->addWidget(Label(this, "h"), row, 2);
        ++row;
    }
    // The loop has left row at 6, the first free row after the addresses in 3 to 5.
    grid->addWidget(OLoaderAck, row, 1, 1, 2);
    auto *featureButtons = new QVBoxLayout;
    featureButtons->addWidget(BAddFeature);
    featureButtons->addWidget(BRemove);
    featureButtons->addStretch();
    auto *features = new QHBoxLayout;
    features->addWidget(LFeatures, 1);
    features->addLayout(featureButtons);
    auto *ok = new QHBoxLayout;
    ok->addStretch();
    ok->addWidget(BOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label(this, "Features"));
    layout->addLayout(features);
    layout->addLayout(ok);

    FKernelEdit &m = FKernelEdit::instance();
    // Leaving the path box and pressing Delete in the feature list are caught in eventFilter,
    // which sees nothing without these two calls.
    TTamrikPath->installEventFilter(this);
    LFeatures->installEventFilter(this);
    // The row is -1 when nothing is selected, and the model's handlers find it in FeatureIndex.
    connect(LFeatures, &QListWidget::currentRowChanged, this, [&m](int row) { m.FeatureIndex = row; });
    connect(BSearchLoader, &QPushButton::clicked, this, [this] { Act(&FKernelEdit::BSearchLoader_Click); });
    connect(BSearchTamrik, &QPushButton::clicked, this, [this] { Act(&FKernelEdit::BSearchTamrik_Click); });
    connect(BAddFeature, &QPushButton::clicked, this, [this] { Act(&FKernelEdit::BAddFeature_Click); });
    connect(BRemove, &QPushButton::clicked, this, [this] { Act(&FKernelEdit::BRemove_Click); });
    // Doesn't go through Act: if the model refuses, the window stays open and the boxes keep the
    // text as typed, so the user can correct it.
    connect(BOk, &QPushButton::clicked, this, [this, &m] {
        Take();
        if (m.BOk_Click())
            accept();
    });
    // The model opens the editor by calling this. exec blocks, so the caller goes on only after
    // the window has closed, and Visible is cleared whether that was by OK or by Esc. The captured
    // dialog is never deleted, so the callback stays valid.
    m.ShowModal = [this, &m] {
        Show();
        exec();
        m.Visible = false;
    };
    TakeAppliedScale(this);
}

// Runs a model handler given as a member function pointer. Take must come first: Show sets every
// box from the model, and without it a click on BAddFeature would wipe a name typed but not yet
// handed over.
template <class Action> void FKernelEditDialog::Act(Action action) {
    Take();
    (FKernelEdit::instance().*action)();
    Show();
}

// The feature list is left out on purpose: its entries live in the model, and FeatureIndex already
// follows the selection through currentRowChanged.
void FKernelEditDialog::Take() {
    FKernelEdit &m = FKernelEdit::instance();
    m.TName = TName->text();
    m.TLoaderpath = TLoaderpath->text();
    m.TTamrikPath = TTamrikPath->text();
    m.TStartaddress = TStartaddress->text();
    m.TEndAddress = TEndAddress->text();
    m.TPatchstartaddress = TPatchstartaddress->text();
    // Stored as 1 or 0; Show checks the box for exactly 1.
    m.OLoaderAck = OLoaderAck->isChecked() ? 1 : 0;
}

void FKernelEditDialog::Show() {
    const FKernelEdit &m = FKernelEdit::instance();
    TName->setText(m.TName);
    TLoaderpath->setText(m.TLoaderpath);
    TTamrikPath->setText(m.TTamrikPath);
    TStartaddress->setText(m.TStartaddress);
    TEndAddress->setText(m.TEndAddress);
    TPatchstartaddress->setText(m.TPatchstartaddress);
    OLoaderAck->setChecked(m.OLoaderAck == 1);
    ShowFeatures();
}

void FKernelEditDialog::ShowFeatures() {
    const FKernelEdit &m = FKernelEdit::instance();
    // Clearing the list would otherwise signal row -1 and overwrite FeatureIndex before it is used
    // below to select the row again.
    const QSignalBlocker quiet(LFeatures);
    LFeatures->clear();
    LFeatures->addItems(m.LFeatures);
    LFeatures->setCurrentRow(m.FeatureIndex);
}

// Leaving the path box runs the model's handler and the event then goes on to the box, which still
// needs it. Delete is consumed with true, so the list doesn't handle the key as well. The event
// type is tested before the cast, because only key events may be treated as QKeyEvent.
bool FKernelEditDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == TTamrikPath && event->type() == QEvent::FocusOut)
        Act(&FKernelEdit::TTamrikPath_LostFocus);
    else if (watched == LFeatures && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        Act(&FKernelEdit::LFeatures_Delete);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Feature chooser ---------------------------------------------------------------------

FKernelSelectFeatureDialog &FKernelSelectFeatureDialog::instance() {
    static FKernelSelectFeatureDialog *w = new FKernelSelectFeatureDialog;
    return *w;
}

FKernelSelectFeatureDialog::FKernelSelectFeatureDialog() {
    setObjectName(QStringLiteral("FKernelSelectFeature"));
    setWindowTitle(QStringLiteral("Select Feature"));
    LFeatures = Named(new QListWidget(this), "LFeatures");
    // Several features can be chosen at once; Ok reports them as one flag for each row.
    LFeatures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BOk = NamedButton(this, "BOk", "OK");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LFeatures);
    layout->addWidget(BOk, 0, Qt::AlignRight);
    connect(BOk, &QPushButton::clicked, this, &FKernelSelectFeatureDialog::Ok);
    // Double-clicking a feature does the same as OK and takes everything selected at that moment.
    connect(LFeatures, &QListWidget::itemDoubleClicked, this, &FKernelSelectFeatureDialog::Ok);
    FKernelSelectFeature &m = FKernelSelectFeature::instance();
    // Called by the model to open the chooser. The list is filled anew each time, so no selection
    // is carried over from the last use, and the caller waits in exec until the window closes.
    m.ShowModal = [this, &m] {
        LFeatures->clear();
        LFeatures->addItems(m.LFeatures);
        exec();
        m.Visible = false;
    };
    TakeAppliedScale(this);
}

void FKernelSelectFeatureDialog::Ok() {
    FKernelSelectFeature &m = FKernelSelectFeature::instance();
    // Flags are written into Selected by row and never added, so the model must have sized it
    // beforehand; the second bound protects a shorter one. With the second of three rows marked
    // and three entries, the result is false, true, false.
    for (int i = 0; i < LFeatures->count() && i < m.Selected.size(); ++i)
        m.Selected[i] = LFeatures->item(i)->isSelected();
    // The flags have to be complete before this call, so that the handler finds them. Closing with
    // Esc bypasses this method and leaves Selected as the model prepared it.
    m.BOk_Click();
    accept();
}
