/*
 * Lets the user pick special function registers from a searchable list and edit one register as a
 * whole value or through sixteen bit boxes. Both dialogs keep their state in a Model member:
 * handlers pass input to it, then ShowList or ShowModel writes the result back to the controls.
 * Open loads nothing itself, so get_preferences has to fill the chooser and SetSfrIndex the editor
 * beforehand.
 */
#include "ui/widgets/SfrDialogs.h"

#include "ui/MScaleForms.h"
#include "ui/widgets/FormScale.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const bool registered = [] {
    RegisterScaledForm<FSfr>("FSfr");
    RegisterScaledForm<FSFRChange>("FSFRChange");
    return true;
}();

// Adds a standard button, which the box then owns, with its own name and caption. Auto-default is
// off so that a button does not become the dialog's default merely by taking the focus.
QPushButton *Button(QDialogButtonBox *box, QDialogButtonBox::StandardButton which, const char *name,
                    const char *text) {
    QPushButton *b = box->addButton(which);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    b->setAutoDefault(false);
    return b;
}

// The editor's form units (twips) to pixels of the bit-box strip.
constexpr int StripWidth = 420;
// Multiplies before dividing, since units / FormWidth in integers would be 0 for anything narrower
// than the form. Half of FormWidth gives 210 pixels, the full width 420; fractions are cut off.
int Px(int units) { return units * StripWidth / MSfrDialogs::SfrEditor::FormWidth; }

} // namespace

// ---- Chooser ---------------------------------------------------------------

FSfr &FSfr::instance() {
    static FSfr *w = new FSfr;
    return *w;
}

FSfr::FSfr() {
    setObjectName(QStringLiteral("FSfr"));
    setWindowTitle(QStringLiteral("Special Function Register"));
    auto *layout = new QVBoxLayout(this);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search"), this));
    TSearch = new QLineEdit(this);
    TSearch->setObjectName(QStringLiteral("TSearch"));
    TSearch->installEventFilter(this);
    search->addWidget(TSearch, 1);
    layout->addLayout(search);
    ISfr = new QListWidget(this);
    ISfr->setObjectName(QStringLiteral("ISfr"));
    ISfr->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(ISfr, 1);
    auto *buttons = new QDialogButtonBox(this);
    BOk = Button(buttons, QDialogButtonBox::Ok, "BOk", "OK");
    BCancel = Button(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    layout->addWidget(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] { Ok(); });
    // A double click takes the same path as OK, so it passes on the whole selection and can be
    // turned down by the model in the same way.
    connect(ISfr, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 380);
}

void FSfr::get_preferences() {
    Model.get_preferences();
    ShowList();
}

// Rebuilding the list drops the selection. Rows follow the order of Model.List, which Ok relies on
// when it reports them by position.
void FSfr::ShowList() {
    ISfr->clear();
    ISfr->addItems(Model.List);
    TSearch->setText(Model.Search);
}

void FSfr::Ok() {
    // One flag per row, in list order: three rows with the second selected give false, true,
    // false. The dialog stays open when BOk_Click returns false.
    std::vector<bool> selected(size_t(ISfr->count()));
    for (int i = 0; i < ISfr->count(); ++i)
        selected[size_t(i)] = ISfr->item(i)->isSelected();
    if (Model.BOk_Click(selected))
        accept();
}

void FSfr::Open() {
    TSearch->setFocus();
    exec();
}

// Return or Enter in the search box starts the search. The typed text must be in the model before
// TSearch_Enter runs, and ShowList then shows the list and search text it leaves.
bool FSfr::eventFilter(QObject *watched, QEvent *event) {
    if (watched == TSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Model.Search = TSearch->text();
            Model.TSearch_Enter();
            ShowList();
            // Consumes the key; passed on, it could press the dialog's default button and close
            // the chooser.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Editor ----------------------------------------------------------------

FSFRChange &FSFRChange::instance() {
    static FSFRChange *w = new FSFRChange;
    return *w;
}

FSFRChange::FSFRChange() {
    setObjectName(QStringLiteral("FSFRChange"));
    setWindowTitle(QStringLiteral("SFR - Change"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    LSfrName = new QLabel(this);
    LSfrName->setObjectName(QStringLiteral("LSfrName"));
    top->addWidget(LSfrName, 1);
    TValue = new QLineEdit(this);
    TValue->setObjectName(QStringLiteral("TValue"));
    TValue->setMaximumWidth(60);
    top->addWidget(TValue);
    top->addWidget(new QLabel(QStringLiteral("h"), this));
    layout->addLayout(top);
    // The strip has no layout, because ShowModel places the boxes itself. Its fixed width must
    // stay StripWidth, the width Px scales to.
    bits_ = new QWidget(this);
    bits_->setFixedSize(StripWidth, 28);
    for (int i = 0; i < 16; ++i) {
        auto *box = new QLineEdit(bits_);
        box->setObjectName(QStringLiteral("TBitValue%1").arg(i));
        box->setAlignment(Qt::AlignCenter);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            // False makes the boxes show the model's state again, replacing what was typed. On
            // true the text and the cursor are left alone.
            if (!Model.TBitValue_Change(i, text))
                ShowModel();
        });
        TBitValue[size_t(i)] = box;
    }
    layout->addWidget(bits_);
    auto *buttons = new QDialogButtonBox(this);
    BOk = Button(buttons, QDialogButtonBox::Ok, "BOk", "OK");
    BCancel = Button(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    layout->addWidget(buttons);
    connect(TValue, &QLineEdit::textEdited, this, [this](const QString &text) {
        Model.TValue_Change(text);
        ShowModel();
    });
    connect(BOk, &QPushButton::clicked, this, [this] {
        // Leaving a bit box by clicking OK merges it first.
        for (int i = 0; i < 16; ++i)
            if (TBitValue[size_t(i)]->hasFocus())
                Model.TBitValue_LostFocus(i);
        // Comes after the merge above, so the model already holds the bits of the box being
        // edited. The dialog then closes unconditionally.
        Model.BOk_Click();
        accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FSFRChange::SetSfrIndex(int16_t sfrIndex) {
    Model.SetSfrIndex(sfrIndex);
    ShowModel();
}

// Writes the model into the controls. Texts are set only when they differ, which keeps the cursor
// in place while typing. A disabled box turns grey and keeps its previous text.
void FSFRChange::ShowModel() {
    LSfrName->setText(Model.LSfrName);
    if (TValue->text() != Model.TValue)
        TValue->setText(Model.TValue);
    for (int i = 0; i < 16; ++i) {
        const MSfrDialogs::BitBox &b = Model.TBitValue[size_t(i)];
        QLineEdit *box = TBitValue[size_t(i)];
        box->setVisible(b.Visible);
        box->setGeometry(Px(b.Left), 0, Px(b.Width), 26);
        box->setEnabled(b.Enabled);
        box->setToolTip(b.ToolTip);
        box->setStyleSheet(b.Enabled ? QString() : QStringLiteral("background-color: #777777;"));
        if (b.Enabled && box->text() != b.Text)
            box->setText(b.Text);
    }
}

void FSFRChange::Open() { exec(); }

// Finds which bit box the event belongs to and passes its index to the model. A double click is
// consumed, so the box does not select text. Losing focus merges the box's bits, and the event
// still goes on so that the box can finish its own focus handling.
bool FSFRChange::eventFilter(QObject *watched, QEvent *event) {
    for (int i = 0; i < 16; ++i) {
        if (watched != TBitValue[size_t(i)])
            continue;
        if (event->type() == QEvent::MouseButtonDblClick) {
            Model.TBitValue_DblClick(i);
            ShowModel();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            Model.TBitValue_LostFocus(i);
            ShowModel();
        }
    }
    return QDialog::eventFilter(watched, event);
}
