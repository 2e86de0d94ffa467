/*
 * Connects the target configuration dialog and the memory-unit dialogs to model singletons that
 * hold the state and the rules. Edits go from a widget's signal into the model, and Show then
 * copies the model back into the widgets. The refresh must not look like user input, so handlers
 * use signals that only the user raises, or the refresh blocks signals. The configuration dialog
 * opens the unit editor, which opens the section, activation and feature dialogs, each modally,
 * and the opener refreshes when the call returns. In the editor, section and activation dialogs,
 * LeaveChecks validates text boxes when they lose the focus and again before OK stores.
 */
#include "ui/widgets/ConfigureDialogs.h"

#include "ui/FMemory.h"
#include "ui/widgets/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Runs during static initialization, before any dialog is built. Each name given here equals the
// object name that the dialog's constructor sets, so the two must be changed together.
const bool registered = [] {
    RegisterScaledForm<FConfigureDialog>("FConfigure");
    RegisterScaledForm<FMemoryDialog>("FMemory");
    RegisterScaledForm<FMemoryRegionsDialog>("FMemoryRegions");
    RegisterScaledForm<FMemoryActivateDialog>("FMemoryActivate");
    RegisterScaledForm<FMemoryFeatureDialog>("FMemoryFeature");
    return true;
}();

// Buttons take no focus: a click leaves the box being typed in as it is, and
// OK runs that box's leave check itself before it stores.
QPushButton *PushButton(QWidget *parent, const char *name, const char *text) {
    auto *b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// OK and Cancel at the foot of a dialog; Cancel closes it.
QHBoxLayout *OkCancel(QDialog *dialog, QPushButton *&ok) {
    // The OK button is handed back through the reference because each dialog connects its own
    // action to it. Cancel goes through reject, so a dialog that listens to rejected handles the
    // button there as well.
    auto *row = new QHBoxLayout;
    ok = PushButton(dialog, "BOk", "OK");
    QPushButton *cancel = PushButton(dialog, "BCancel", "Cancel");
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// A box `digits` characters wide (0: as wide as the layout makes it).
QLineEdit *LineEdit(QWidget *parent, const QString &name, int digits = 0) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Room for one character more than asked plus 8 pixels: 2 digits give the width of DDD plus 8.
    // The wide letter D keeps hex digits from being cut off.
    if (digits > 0)
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(digits + 1, QLatin1Char('D'))) + 8);
    return e;
}

QLabel *Unit(QWidget *parent, const char *text = "h") { return new QLabel(QLatin1String(text), parent); }

void Put(QListWidget *list, const QStringList &lines, int current) {
    // Without the blocker, clear would raise currentRowChanged with -1, and the handlers that
    // mirror the row into the model would overwrite the model's index.
    const QSignalBlocker quiet(list);
    // Clearing the list loses the scroll position, so it is saved here and set again as the last
    // step, after setCurrentRow, which may scroll by itself.
    const int scroll = list->verticalScrollBar()->value();
    list->clear();
    list->addItems(lines);
    list->setCurrentRow(current);
    list->verticalScrollBar()->setValue(scroll);
}

// Refills the box only when its items really differ, by comparing them with the wanted list in
// order. The index is set in either case, and -1 leaves nothing chosen.
void Put(QComboBox *box, const QStringList &items, int index) {
    const QSignalBlocker quiet(box);
    QStringList now;
    for (int i = 0; i < box->count(); ++i)
        now << box->itemText(i);
    if (now != items) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(index);
}

QFont FixedPitch() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

} // namespace

// The checks that run when the user leaves a box. A focus-out runs its
// check from the event loop, so that its message box does not open inside
// the event that moved the focus; OK runs the check of the box that has the
// focus before it stores.
class LeaveChecks final : public QObject {
public:
    using QObject::QObject;
    // Makes this object the box's event filter, which is how eventFilter below hears of the focus
    // leaving. Adding the same box again replaces its check. The check returns false to refuse the
    // text.
    void Add(QWidget *box, std::function<bool()> check) {
        box->installEventFilter(this);
        checks_[box] = std::move(check);
    }
    // The check of the box (if it has one); false when it refused the text.
    bool Run(QObject *box) {
        // Taken off the list before the check runs: a check may open a message box, whose event
        // loop would let the waiting timer fire and run the same check a second time.
        pending_.erase(box);
        const auto it = checks_.find(box);
        // A widget without a check, or a null pointer when nothing has the focus, counts as
        // accepted.
        return it == checks_.end() || it->second();
    }

    // Before OK stores: the checks of the boxes left but not checked yet,
    // then that of the box with the focus; false when one refused its text.
    bool Settle(QObject *focused) {
        bool taken = true;
        // Run removes the box it is given, so taking the first entry each time ends the loop, and
        // it also copes with boxes that are added while a check moves the focus.
        while (!pending_.empty())
            taken = Run(*pending_.begin()) && taken;
        return Run(focused) && taken;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only registered boxes are of interest; other events and widgets fall through to the base
        // class.
        if (event->type() == QEvent::FocusOut && checks_.count(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A message box or a list's popup in front is no leaving.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The entry is what the timer looks for later. If the box loses the focus twice
                // before the event loop is reached, the set still holds it once, so the second
                // timer finds nothing to do.
                pending_.insert(watched);
                QTimer::singleShot(0, this, [this, watched] {
                    // Settle may have run the check in the meantime, in which case the entry is
                    // gone and the timer does nothing.
                    if (pending_.count(watched))
                        Run(watched);
                });
            }
        }
        // The event is only observed: the base class returns false, so the box still handles its
        // own focus-out.
        return QObject::eventFilter(watched, event);
    }

private:
    // Keys are plain pointers and own nothing. The boxes must live as long as this object; both
    // belong to the same dialog.
    std::map<QObject *, std::function<bool()>> checks_;
    std::set<QObject *> pending_;   // left, check not run yet
};

// ---- Target configuration --------------------------------------------------

FConfigureDialog &FConfigureDialog::instance() {
    // Built on first use and then kept, so widget contents survive between openings; Open
    // refreshes them from the model each time.
    static FConfigureDialog *w = new FConfigureDialog;
    return *w;
}

FConfigureDialog::FConfigureDialog() {
    setObjectName(QStringLiteral("FConfigure"));
    setWindowTitle(QStringLiteral("Configure"));
    // The handlers below capture this reference, so the model has to outlive the dialog.
    FConfigure &m = FConfigure::instance();

    auto *type = new QGroupBox(QStringLiteral("Controller type"), this);
    auto *typeLayout = new QGridLayout(type);
    DMCType = new QComboBox(type);
    DMCType->setObjectName(QStringLiteral("DMCType"));
    typeLayout->addWidget(DMCType, 0, 0, 1, 3);
    typeLayout->addWidget(new QLabel(QStringLiteral("Clk rate"), type), 1, 0);
    TClk = LineEdit(type, QStringLiteral("TClk"), 10);
    TClk->setText(QStringLiteral("20000000"));
    typeLayout->addWidget(TClk, 1, 1);
    typeLayout->addWidget(Unit(type, "Hz"), 1, 2);
    auto *calls = new QGroupBox(QStringLiteral("Initial command calls"), this);
    auto *callsLayout = new QVBoxLayout(calls);
    CEINIT = new QCheckBox(QStringLiteral("EINIT"), calls);
    CEINIT->setObjectName(QStringLiteral("CEINIT"));
    callsLayout->addWidget(CEINIT);

    auto *left = new QVBoxLayout;
    left->addWidget(type);
    left->addWidget(calls);
    left->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    // These two calls create the register, generic and list widgets and the shared name model.
    // Show uses them all, so they must have run before the first Show.
    columns->addWidget(RegisterFrame());
    columns->addWidget(MemoryFrame(), 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *clear = PushButton(this, "BClear", "Clear");
    QPushButton *ok = PushButton(this, "BOk", "OK");
    QPushButton *cancel = PushButton(this, "BCancel", "Cancel");
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // `activated` is the user's choice only: the program's own setting of
    // the list never asks the type's questions.
    connect(DMCType, &QComboBox::activated, this, [this, &m](int index) {
        m.DMCType_Click(index);
        Show();
    });
    // textEdited is raised by typing but not by setText, so the Show in the handler cannot call it
    // again. Show puts back whatever the model made of the text.
    connect(TClk, &QLineEdit::textEdited, this, [this, &m](const QString &text) {
        m.TClk_Change(text);
        Show();
    });
    // clicked is not raised by setChecked, so Show can set the mark without this handler
    // answering.
    connect(CEINIT, &QCheckBox::clicked, this, [&m](bool on) { m.CEINIT = on; });
    connect(clear, &QPushButton::clicked, this, [this, &m] {
        m.clear_config();
        Show();
    });
    // When the model refuses, the dialog stays open and Show displays the state the model was left
    // in.
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        if (m.BOk_Click())
            accept();
        else
            Show();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // rejected covers the Cancel button, Esc and closing the window alike, so the model's cancel
    // step hangs on the signal and not on the button.
    connect(this, &QDialog::rejected, this, [&m] { m.BCancel_Click(); });
    TakeAppliedScale(this);
}

QWidget *FConfigureDialog::RegisterFrame() {
    FConfigure &m = FConfigure::instance();
    auto *frame = new QGroupBox(QStringLiteral("Initialize register"), this);
    auto *grid = new QGridLayout(frame);
    grid->setVerticalSpacing(2);
    // One name list serves all register boxes: replacing it once in Show changes every drop-down.
    // The dialog owns it.
    sfrNames_ = new QStringListModel(this);
    for (int n = 0; n < FConfigure::RegisterRows; ++n) {
        OReg[n] = new QCheckBox(frame);
        OReg[n]->setObjectName(QStringLiteral("OReg%1").arg(n));
        TReg[n] = new QComboBox(frame);
        TReg[n]->setObjectName(QStringLiteral("TReg%1").arg(n));
        TReg[n]->setEditable(true);
        // Without this, Enter would add the typed text to the list, and as the list is shared, the
        // text would appear in every register box.
        TReg[n]->setInsertPolicy(QComboBox::NoInsert);
        TReg[n]->setModel(sfrNames_);
        TReg[n]->setMinimumContentsLength(10);
        TRegValue[n] = LineEdit(frame, QStringLiteral("TRegValue%1").arg(n), 4);
        grid->addWidget(OReg[n], n, 0);
        grid->addWidget(TReg[n], n, 1, 1, 2);
        grid->addWidget(TRegValue[n], n, 3);
        grid->addWidget(Unit(frame), n, 4);
        connect(OReg[n], &QCheckBox::clicked, this, [this, &m, n](bool on) {
            m.OReg_Click(n, on);
            Show();
        });
        // editTextChanged reports typing and picking from the list, but also texts set by the
        // program, which is why Show blocks the box's signals. Only the row's check mark is
        // refreshed here, as the model may have changed it.
        connect(TReg[n], &QComboBox::editTextChanged, this, [this, &m, n](const QString &text) {
            m.TReg_Change(n, text);
            const QSignalBlocker quiet(OReg[n]);
            OReg[n]->setChecked(m.OReg[n]);
        });
        connect(TRegValue[n], &QLineEdit::textEdited, this, [this, &m, n](const QString &text) {
            m.TRegValue_Change(n, text);
            Show();
        });
    }
    for (int g = 0; g < FConfigure::GenericRows; ++g) {
        // The generic rows continue the same grid directly below the register rows: generic 0
        // takes the row whose number is RegisterRows.
        const int row = FConfigure::RegisterRows + g;
        CGEN[g] = new QCheckBox(QStringLiteral("Generic %1").arg(g + 1), frame);
        CGEN[g]->setObjectName(QStringLiteral("CGEN%1").arg(g));
        TGENADDR[g] = LineEdit(frame, QStringLiteral("TGENADDR%1").arg(g), 6);
        TGENDATA[g] = LineEdit(frame, QStringLiteral("TGENDATA%1").arg(g), 4);
        // Sends the data box's focus-out to this dialog's eventFilter, where the model's leave
        // step runs. The address box has no such step.
        TGENDATA[g]->installEventFilter(this);
        auto *addr = new QHBoxLayout;
        addr->addWidget(new QLabel(QStringLiteral("Addr."), frame));
        addr->addWidget(TGENADDR[g]);
        addr->addWidget(Unit(frame));
        grid->addWidget(CGEN[g], row, 0, 1, 2);
        grid->addLayout(addr, row, 2);
        grid->addWidget(TGENDATA[g], row, 3);
        grid->addWidget(Unit(frame), row, 4);
        connect(CGEN[g], &QCheckBox::clicked, this, [this, &m, g](bool on) {
            m.CGEN_Click(g, on);
            Show();
        });
        // The address is stored as typed, with no refresh, since nothing else on the form is
        // changed by this handler.
        connect(TGENADDR[g], &QLineEdit::textEdited, this, [&m, g](const QString &text) { m.TGENADDR[g] = text; });
        connect(TGENDATA[g], &QLineEdit::textEdited, this, [this, &m, g](const QString &text) {
            m.TGENDATA_Change(g, text);
            Show();
        });
    }
    return frame;
}

QWidget *FConfigureDialog::MemoryFrame() {
    FConfigure &m = FConfigure::instance();
    auto *frame = new QGroupBox(QStringLiteral("Memory"), this);
    auto *lists = new QGridLayout(frame);
    lists->setHorizontalSpacing(0);
    // Creates one of the three lists in a fixed-pitch font, so that the rows have the same height
    // side by side.
    const auto list = [frame](const char *name, const char *tip) {
        auto *l = new QListWidget(frame);
        l->setObjectName(QLatin1String(name));
        l->setToolTip(QLatin1String(tip));
        l->setFont(FixedPitch());
        return l;
    };
    IMemoryActivated = list("IMemoryActivated", "Activate Memory Unit");
    IMemoryMapped = list("IMemoryMapped", "Map Region");
    IMemoryList = list("IMemoryList", "All Memory Units");
    const int column = QFontMetrics(FixedPitch()).horizontalAdvance(QLatin1Char('X')) * 3;
    for (QListWidget *narrow : {IMemoryActivated, IMemoryMapped}) {
        narrow->setFixedWidth(column);
        // A scroll bar that is switched off still keeps a value, so the two narrow lists can
        // follow the wide one through the connections below.
        narrow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    IMemoryList->setMinimumWidth(QFontMetrics(FixedPitch()).horizontalAdvance(QString(30, QLatin1Char('0'))));
    lists->addWidget(new QLabel(QStringLiteral("A"), frame), 0, 0, Qt::AlignHCenter);
    lists->addWidget(new QLabel(QStringLiteral("M"), frame), 0, 1, Qt::AlignHCenter);
    lists->addWidget(IMemoryActivated, 1, 0);
    lists->addWidget(IMemoryMapped, 1, 1);
    lists->addWidget(IMemoryList, 1, 2);
    auto *buttons = new QHBoxLayout;
    QPushButton *add = PushButton(frame, "BMemoryAdd", "Add");
    QPushButton *edit = PushButton(frame, "BMemoryEdit", "Edit");
    QPushButton *remove = PushButton(frame, "BMemoryRemove", "Remove");
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    lists->addLayout(buttons, 2, 0, 1, 3);

    // The three lists scroll together.
    const std::array<QListWidget *, 3> all = {IMemoryActivated, IMemoryMapped, IMemoryList};
    // Each list drives the other two, six connections in all. They do not run in circles, because
    // a scroll bar raises valueChanged only when its value really changes.
    for (QListWidget *from : all)
        for (QListWidget *to : all)
            if (from != to)
                connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                        &QScrollBar::setValue);
    // Keeps the model's index on the selected row, for the model to use in the button handlers.
    // Put blocks this signal, so a refresh does not move the index.
    connect(IMemoryList, &QListWidget::currentRowChanged, this, [&m](int row) { m.IMemoryListIndex = row; });
    connect(IMemoryList, &QListWidget::itemDoubleClicked, this, [this, &m] { OpenEditor(m.BMemoryEdit_Click()); });
    connect(IMemoryActivated, &QListWidget::itemClicked, this, [this, &m](QListWidgetItem *item) {
        // The row number is read before Show, whose Put clears the list and deletes the item.
        m.IMemoryActivated_Click(IMemoryActivated->row(item));
        Show();
    });
    connect(IMemoryMapped, &QListWidget::itemClicked, this, [this, &m](QListWidgetItem *item) {
        m.IMemoryMapped_Click(IMemoryMapped->row(item));
        Show();
    });
    connect(add, &QPushButton::clicked, this, [this, &m] { OpenEditor(m.BMemoryAdd_Click()); });
    connect(edit, &QPushButton::clicked, this, [this, &m] { OpenEditor(m.BMemoryEdit_Click()); });
    connect(remove, &QPushButton::clicked, this, [this, &m] {
        m.BMemoryRemove_Click();
        Show();
    });
    return frame;
}

// The model's click handler decides whether the editor opens. Open returns only when the editor
// has closed, so the Show after it already displays the outcome; with false it just refreshes.
void FConfigureDialog::OpenEditor(bool open) {
    if (open)
        FMemoryDialog::instance().Open();
    Show();
}

// Runs the model's leave step for a generic data box directly inside the focus-out event, whatever
// the reason for the focus change, unlike LeaveChecks, which waits for the event loop. The base
// class still gets the event.
bool FConfigureDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut)
        for (int g = 0; g < FConfigure::GenericRows; ++g)
            if (watched == TGENDATA[g]) {
                FConfigure::instance().TGENDATA_LostFocus(g);
                Show();
            }
    return QDialog::eventFilter(watched, event);
}

// Copies the whole model into the widgets and never the other way. It is called after almost every
// edit, including in the middle of typing, so it must raise no signal that leads back into the
// model.
void FConfigureDialog::Show() {
    const FConfigure &m = FConfigure::instance();
    Put(DMCType, m.DMCType, m.DMCTypeIndex);
    Put(TClk, m.TClk);
    CEINIT->setChecked(m.CEINIT);
    if (sfrNames_->stringList() != m.SfrNames) {
        // A new list resets every box to its first name: the boxes keep
        // their own texts, which the model below puts back.
        std::vector<std::unique_ptr<QSignalBlocker>> quiet;
        // One setStringList resets every box, and each would report the change to TReg_Change and
        // overwrite the model's text. The blockers sit in a vector so that all of them last until
        // both steps below are done.
        for (QComboBox *box : TReg)
            quiet.push_back(std::make_unique<QSignalBlocker>(box));
        sfrNames_->setStringList(m.SfrNames);
        // With the texts emptied, the comparison in the loop below finds a difference for each row
        // whose model text is not empty, and writes that text back.
        for (QComboBox *box : TReg)
            box->setEditText(QString());
    }
    for (int n = 0; n < FConfigure::RegisterRows; ++n) {
        const QSignalBlocker quiet(TReg[n]);
        OReg[n]->setChecked(m.OReg[n]);
        // Equal text is left untouched, so the caret stays where it is while the user types.
        if (TReg[n]->currentText() != m.TReg[n]) {
            // Index first, text second: setting the index to -1 empties the edit line, so the
            // other order would wipe the text just written.
            TReg[n]->setCurrentIndex(-1);
            TReg[n]->setEditText(m.TReg[n]);
        }
        Put(TRegValue[n], m.TRegValue[n]);
    }
    for (int g = 0; g < FConfigure::GenericRows; ++g) {
        CGEN[g]->setChecked(m.CGEN[g]);
        Put(TGENADDR[g], m.TGENADDR[g]);
        Put(TGENDATA[g], m.TGENDATA[g]);
    }
    // The two narrow lists show no current row; they answer to clicks on an item. Only the unit
    // list carries the model's selection.
    Put(IMemoryActivated, m.IMemoryActivated, -1);
    Put(IMemoryMapped, m.IMemoryMapped, -1);
    Put(IMemoryList, m.IMemoryList, m.IMemoryListIndex);
}

void FConfigureDialog::Open() {
    // Set before Show and exec, because exec does not return until the dialog is closed.
    FConfigure::instance().Visible = true;
    Show();
    exec();
}

// ---- Memory-unit editor ----------------------------------------------------

FMemoryDialog &FMemoryDialog::instance() {
    static FMemoryDialog *w = new FMemoryDialog;
    return *w;
}

// Builds the unit editor and ties it to the model in three ways: typing updates the model's text,
// leaving a text box runs Commit, and buttons go through onClick, which settles open checks first.
// The drop-downs need no check and take their value at once.
FMemoryDialog::FMemoryDialog() {
    setObjectName(QStringLiteral("FMemory"));
    setWindowTitle(QStringLiteral("Memory Units"));
    FMemory &m = FMemory::instance();
    checks_ = new LeaveChecks(this);

    auto *general = new QGroupBox(QStringLiteral("General"), this);
    auto *g = new QGridLayout(general);
    TName = LineEdit(general, QStringLiteral("TName"));
    DType = new QComboBox(general);
    DType->setObjectName(QStringLiteral("DType"));
    TBlank = LineEdit(general, QStringLiteral("TBlank"), 2);
    TBurstsize = LineEdit(general, QStringLiteral("TBurstsize"), 4);
    g->addWidget(new QLabel(QStringLiteral("Name"), general), 0, 0);
    g->addWidget(TName, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Type"), general), 1, 0);
    g->addWidget(DType, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Blank"), general), 2, 0);
    g->addWidget(TBlank, 2, 1);
    g->addWidget(Unit(general), 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Burstsize"), general), 3, 0);
    g->addWidget(TBurstsize, 3, 1);
    g->addWidget(Unit(general), 3, 2);

    // A frame with a list and its Add and Remove buttons.
    const auto listFrame = [this](const char *title, const char *list, const char *add, const char *remove,
                                  QListWidget *&out) {
        auto *frame = new QGroupBox(QLatin1String(title), this);
        auto *v = new QVBoxLayout(frame);
        out = new QListWidget(frame);
        out->setObjectName(QLatin1String(list));
        out->setFont(FixedPitch());
        v->addWidget(out, 1);
        auto *h = new QHBoxLayout;
        QPushButton *a = PushButton(frame, add, "Add");
        QPushButton *r = PushButton(frame, remove, "Remove");
        h->addWidget(a);
        h->addWidget(r);
        v->addLayout(h);
        return std::pair{a, r};
    };
    const auto [addSection, removeSection] =
        listFrame("Sections", "ISections", "BAddSection", "BRemoveSection", ISections);
    const auto [addActivate, removeActivate] = listFrame("Activate", "IActivate", "BAddActivate", "BRemove", IActivate);

    auto *driver = new QGroupBox(QStringLiteral("Driver"), this);
    auto *d = new QGridLayout(driver);
    TDriverPath = LineEdit(driver, QStringLiteral("TDriverPath"));
    DDriverMode = new QComboBox(driver);
    DDriverMode->setObjectName(QStringLiteral("DDriverMode"));
    IFeatures = new QListWidget(driver);
    IFeatures->setObjectName(QStringLiteral("IFeatures"));
    QPushButton *addFeature = PushButton(driver, "BAddFeature", "Add");
    QPushButton *removeFeature = PushButton(driver, "BRemoveFeature", "Remove");
    QPushButton *browse = PushButton(driver, "BBrowseDriver", "...");
    browse->setMaximumWidth(32);
    auto *path = new QHBoxLayout;
    path->addWidget(TDriverPath, 1);
    path->addWidget(browse);
    d->addWidget(new QLabel(QStringLiteral("Path"), driver), 0, 0);
    d->addLayout(path, 0, 1, 1, 2);
    d->addWidget(new QLabel(QStringLiteral("Mode"), driver), 1, 0);
    d->addWidget(DDriverMode, 1, 1, 1, 2);
    d->addWidget(new QLabel(QStringLiteral("Features"), driver), 2, 0, Qt::AlignTop);
    d->addWidget(IFeatures, 2, 1, 1, 2);
    d->addWidget(addFeature, 3, 1);
    d->addWidget(removeFeature, 3, 2);

    auto *top = new QHBoxLayout;
    top->addWidget(general);
    top->addWidget(driver, 1);
    auto *middle = new QHBoxLayout;
    // Sections and activations share the width 3 to 2.
    middle->addWidget(ISections->parentWidget(), 3);
    middle->addWidget(IActivate->parentWidget(), 2);
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = OkCancel(this, ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // These two boxes refresh during typing because the model's change step may alter the text;
    // name and path below are only stored.
    connect(TBlank, &QLineEdit::textEdited, this, [this, &m](const QString &text) {
        m.TBlank_Change(text);
        Show();
    });
    connect(TBurstsize, &QLineEdit::textEdited, this, [this, &m](const QString &text) {
        m.TBurstsize_Change(text);
        Show();
    });
    // The boxes' texts follow the typing; leaving a box takes its field.
    connect(TName, &QLineEdit::textEdited, this, [&m](const QString &text) { m.TName = text; });
    connect(TDriverPath, &QLineEdit::textEdited, this, [&m](const QString &text) { m.TDriverPath = text; });
    // All four boxes share Commit, which tells them apart by pointer, so a new box needs an entry
    // here and a branch there.
    for (QLineEdit *box : {TName, TBlank, TBurstsize, TDriverPath})
        checks_->Add(box, [this, box] { return Commit(box); });
    // activated is raised only by the user, so the choice can be taken straight away by calling
    // the model's leave step, without waiting for the focus to move.
    connect(DType, &QComboBox::activated, this, [&m](int index) {
        m.DTypeIndex = index;
        m.DType_LostFocus();
    });
    connect(DDriverMode, &QComboBox::activated, this, [&m](int index) {
        m.DDriverModeIndex = index;
        m.DDriverMode_LostFocus();
    });
    connect(ISections, &QListWidget::currentRowChanged, this, [&m](int row) { m.ISectionsIndex = row; });
    connect(IActivate, &QListWidget::currentRowChanged, this, [&m](int row) { m.IActivateIndex = row; });
    connect(IFeatures, &QListWidget::currentRowChanged, this, [&m](int row) { m.IFeaturesIndex = row; });
    // A click leaves the box being typed in first, as a click elsewhere would.
    const auto onClick = [this](QPushButton *button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            // Buttons take no focus, so focusWidget is still the box being typed in. If a check
            // refuses, the action is skipped, and the refresh happens either way.
            if (checks_->Settle(focusWidget()))
                action();
            Show();
        });
    };
    // The model decides whether the sub-dialog opens. Its Open blocks, so the Show at the end of
    // onClick already lists a section added there; activations and features work the same way.
    onClick(addSection, [&m] {
        if (m.BAddSection_Click())
            FMemoryRegionsDialog::instance().Open();
    });
    onClick(addActivate, [&m] {
        if (m.BAddActivate_Click())
            FMemoryActivateDialog::instance().Open();
    });
    onClick(addFeature, [&m] {
        if (m.BAddFeature_Click())
            FMemoryFeatureDialog::instance().Open();
    });
    onClick(browse, [&m] { m.BBrowseDriver_Click(); });
    onClick(removeSection, [&m] { m.BRemoveSection_Click(); });
    onClick(removeActivate, [&m] { m.BRemove_Click(); });
    onClick(removeFeature, [&m] { m.BRemoveFeature_Click(); });
    // Reached only after every open check has accepted, so the model stores values that have been
    // taken and the dialog can close unconditionally.
    onClick(ok, [this, &m] {
        m.BOk_Click();
        accept();
    });
    connect(this, &QDialog::rejected, this, [&m] { m.BCancel_Click(); });
    resize(640, 460);
    TakeAppliedScale(this);
}

// Runs the model's leave step for one box and refreshes the form. Only the driver path can refuse;
// for the other three the result is always true. A false result stops the button action that waits
// in Settle.
bool FMemoryDialog::Commit(QObject *box) {
    FMemory &m = FMemory::instance();
    bool taken = true;
    if (box == TName) {
        m.TName_LostFocus();
    } else if (box == TBlank) {
        m.TBlank_LostFocus();
    } else if (box == TBurstsize) {
        m.TBurstsize_LostFocus();
    } else if (box == TDriverPath) {
        // Nothing typed, nothing to take.
        if (m.TDriverPath != m.EditUnit.DriverPath)
            taken = m.TDriverPath_LostFocus();
    }
    Show();
    // Done after Show, so the selection is made on the text then displayed. The focus goes back to
    // the path with all of it selected, ready to be typed over.
    if (!taken && m.DriverPathSelected) {
        TDriverPath->setFocus();
        TDriverPath->selectAll();
    }
    return taken;
}

void FMemoryDialog::Show() {
    const FMemory &m = FMemory::instance();
    Put(TName, m.TName);
    Put(TBlank, m.TBlank);
    Put(TBurstsize, m.TBurstsize);
    Put(TDriverPath, m.TDriverPath);
    Put(DType, m.DType, m.DTypeIndex);
    Put(DDriverMode, m.DDriverMode, m.DDriverModeIndex);
    Put(ISections, m.ISections, m.ISectionsIndex);
    Put(IActivate, m.IActivate, m.IActivateIndex);
    Put(IFeatures, m.IFeatures, m.IFeaturesIndex);
}

// Shows whatever the model holds at this moment and loads nothing itself, so the unit to edit has
// to be set up in the model beforehand.
void FMemoryDialog::Open() {
    Show();
    TName->setFocus();
    exec();
}

// ---- Section, activation and feature dialogs --------------------------------

FMemoryRegionsDialog &FMemoryRegionsDialog::instance() {
    static FMemoryRegionsDialog *w = new FMemoryRegionsDialog;
    return *w;
}

FMemoryRegionsDialog::FMemoryRegionsDialog() {
    setObjectName(QStringLiteral("FMemoryRegions"));
    setWindowTitle(QStringLiteral("New Section/Region"));
    FMemoryRegions &m = FMemoryRegions::instance();
    checks_ = new LeaveChecks(this);
    // The order must match the FMemoryRegions box numbers, since the same index picks the widget,
    // its name, its entry in Text and the check to run. With more boxes than names the loop would
    // read past the array.
    static const char *names[] = {"TStartaddress", "TLength", "TMapStartAddress", "TMapRegister", "TMapMask"};
    for (int b = 0; b < FMemoryRegions::BoxCount; ++b) {
        // The register box gets 0 and stretches with the layout; the others are sized for 6
        // digits.
        Box[b] = LineEdit(this, QLatin1String(names[b]), b == FMemoryRegions::MapRegister ? 0 : 6);
        connect(Box[b], &QLineEdit::textEdited, this, [&m, b](const QString &text) { m.Text[b] = text; });
        // The index is captured by value, so each check keeps its own box. Show runs before the
        // result is returned, so the box displays the model's text even when it was refused.
        checks_->Add(Box[b], [this, &m, b] {
            const bool ok = m.Box_LostFocus(FMemoryRegions::Box(b));
            Show();
            return ok;
        });
    }
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Start Address"), this), 0, 0);
    grid->addWidget(Box[0], 0, 1);
    grid->addWidget(Unit(this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Length"), this), 1, 0);
    grid->addWidget(Box[1], 1, 1);
    grid->addWidget(Unit(this), 1, 2);
    auto *mapping = new QGroupBox(QStringLiteral("Mapping"), this);
    auto *mg = new QGridLayout(mapping);
    // The loop above made all boxes children of the dialog; numbers 2 to 4 move into the mapping
    // group. Their checks stay attached, because they depend on the widget and not on its parent.
    Box[2]->setParent(mapping);
    Box[3]->setParent(mapping);
    Box[4]->setParent(mapping);
    mg->addWidget(new QLabel(QStringLiteral("Start Address"), mapping), 0, 0);
    mg->addWidget(Box[2], 0, 1);
    mg->addWidget(Unit(mapping), 0, 2);
    mg->addWidget(new QLabel(QStringLiteral("Register"), mapping), 1, 0);
    mg->addWidget(Box[3], 1, 1);
    mg->addWidget(Unit(mapping, "(h)"), 1, 2);
    mg->addWidget(new QLabel(QStringLiteral("Map Mask"), mapping), 2, 0);
    mg->addWidget(Box[4], 2, 1);
    mg->addWidget(Unit(mapping), 2, 2);
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = OkCancel(this, ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(mapping);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        // A refused box keeps the dialog open and the model's OK step is not run. That step can
        // refuse as well, which also leaves the dialog open.
        if (!checks_->Settle(focusWidget()))
            return;
        // The dialog hides before the section joins the unit.
        if (m.BOk_Click())
            accept();
    });
    TakeAppliedScale(this);
}

void FMemoryRegionsDialog::Show() {
    const FMemoryRegions &m = FMemoryRegions::instance();
    for (int b = 0; b < FMemoryRegions::BoxCount; ++b)
        Put(Box[b], m.Text[b]);
}

// The texts come from the model as it stands, and typing starts in the start address.
void FMemoryRegionsDialog::Open() {
    Show();
    Box[0]->setFocus();
    exec();
}

FMemoryActivateDialog &FMemoryActivateDialog::instance() {
    static FMemoryActivateDialog *w = new FMemoryActivateDialog;
    return *w;
}

// Only the register box has a leave check. The mask is handed to the model at each keystroke and
// shown again at once, so Settle has nothing to run when the focus is in the mask.
FMemoryActivateDialog::FMemoryActivateDialog() {
    setObjectName(QStringLiteral("FMemoryActivate"));
    setWindowTitle(QStringLiteral("Add Activation Register"));
    FMemoryActivate &m = FMemoryActivate::instance();
    checks_ = new LeaveChecks(this);
    TActivateRegister = LineEdit(this, QStringLiteral("TActivateRegister"));
    TActivateMask = LineEdit(this, QStringLiteral("TActivateMask"), 6);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Register Name \n(or Address)"), this), 0, 0);
    grid->addWidget(TActivateRegister, 0, 1);
    grid->addWidget(Unit(this, "(h)"), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Activate Mask"), this), 1, 0);
    grid->addWidget(TActivateMask, 1, 1);
    grid->addWidget(Unit(this), 1, 2);
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = OkCancel(this, ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(TActivateRegister, &QLineEdit::textEdited, this, [&m](const QString &text) { m.TActivateRegister = text; });
    checks_->Add(TActivateRegister, [this, &m] {
        const bool ok = m.TActivateRegister_LostFocus();
        Show();
        return ok;
    });
    connect(TActivateMask, &QLineEdit::textEdited, this, [this, &m](const QString &text) {
        m.TActivateMask_Change(text);
        Show();
    });
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        // Once the register is accepted, the model's OK step reports no failure, so the dialog
        // closes right after it.
        if (!checks_->Settle(focusWidget()))
            return;
        m.BOk_Click();
        accept();
    });
    TakeAppliedScale(this);
}

void FMemoryActivateDialog::Show() {
    const FMemoryActivate &m = FMemoryActivate::instance();
    Put(TActivateRegister, m.TActivateRegister);
    Put(TActivateMask, m.TActivateMask);
}

void FMemoryActivateDialog::Open() {
    Show();
    TActivateRegister->setFocus();
    exec();
}

FMemoryFeatureDialog &FMemoryFeatureDialog::instance() {
    static FMemoryFeatureDialog *w = new FMemoryFeatureDialog;
    return *w;
}

// The single drop-down only stores the chosen index, so this dialog needs no LeaveChecks and its
// OK closes without a test.
FMemoryFeatureDialog::FMemoryFeatureDialog() {
    setObjectName(QStringLiteral("FMemoryFeature"));
    setWindowTitle(QStringLiteral("Add Feature"));
    FMemoryFeature &m = FMemoryFeature::instance();
    DFeature = new QComboBox(this);
    DFeature->setObjectName(QStringLiteral("DFeature"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Feature"), this));
    row->addWidget(DFeature, 1);
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = OkCancel(this, ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(DFeature, &QComboBox::activated, this, [&m](int index) { m.DFeatureIndex = index; });
    connect(ok, &QPushButton::clicked, this, [this, &m] {
        m.BOk_Click();
        accept();
    });
    TakeAppliedScale(this);
}

void FMemoryFeatureDialog::Open() {
    const FMemoryFeature &m = FMemoryFeature::instance();
    // Filled at each opening and not in the constructor, so the dialog follows a feature list that
    // has changed since the last time.
    Put(DFeature, m.DFeature, m.DFeatureIndex);
    exec();
}
