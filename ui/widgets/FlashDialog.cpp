/*
 * Shows the Flash/OTP model in a modal window where the user picks a memory unit, marks sections
 * and enters a password. Open sets the operation in the model, Show copies the model into the
 * controls, and the signal handlers carry input back. Password text is passed on at each edit,
 * while the marked sections are collected only when OK is pressed. Any way of closing ends in the
 * finished handler, which empties the password box.
 */
#include "ui/widgets/FlashDialog.h"

#include "ui/FFlash.h"
#include "ui/widgets/DialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <vector>

namespace {
const bool registered = [] {
    RegisterScaledForm<FFlashDialog>("FFlash");
    return true;
}();
} // namespace

FFlashDialog &FFlashDialog::instance() {
    static FFlashDialog *w = new FFlashDialog;
    return *w;
}

FFlashDialog::FFlashDialog() {
    setObjectName(QStringLiteral("FFlash"));
    FFlash &m = FFlash::instance();
    DMemUnit = new QComboBox(this);
    DMemUnit->setObjectName(QStringLiteral("DMemUnit"));
    ISections = new QListWidget(this);
    ISections->setObjectName(QStringLiteral("ISections"));
    ISections->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LPassword = new QLabel(QStringLiteral("Password"), this);
    LPassword->setObjectName(QStringLiteral("LPassword"));
    TPassword = new QLineEdit(this);
    TPassword->setObjectName(QStringLiteral("TPassword"));
    TPassword->setToolTip(QStringLiteral("Passwords"));
    TPassword->setEchoMode(QLineEdit::Password);
    auto *password = new QHBoxLayout;
    password->addWidget(LPassword);
    password->addWidget(TPassword, 1);
    auto *buttons = new QDialogButtonBox(this);
    BOk = DialogButton(buttons, QDialogButtonBox::Ok, "BOk", "OK");
    QPushButton *cancel = DialogButton(buttons, QDialogButtonBox::Cancel, "BCancel", "Cancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DMemUnit);
    layout->addWidget(ISections, 1);
    layout->addLayout(password);
    layout->addWidget(buttons);

    // Another unit can change the sections, the password box and whether OK is available, so the
    // whole window is refilled; marked sections are lost by that.
    connect(DMemUnit, &QComboBox::activated, this, [this, &m](int index) {
        m.DMemUnit_Click(index);
        Show();
    });
    // Only the tooltip is renewed here. A full Show would clear the list, and with it the
    // selection the user is just making.
    connect(ISections, &QListWidget::itemClicked, this, [this, &m](QListWidgetItem *item) {
        m.ISections_Click(ISections->row(item));
        ISections->setToolTip(m.ISectionsToolTip);
    });
    // The model must follow each edit, because Show writes the model's password back: choosing
    // another unit would otherwise replace what was typed.
    connect(TPassword, &QLineEdit::textEdited, this, [&m](const QString &text) { m.TPassword = text; });
    connect(BOk, &QPushButton::clicked, this, [this, &m] {
        // One flag for each row, in row order: of three rows with the first and last marked, the
        // model gets true, false, true. An empty list gives an empty vector.
        std::vector<bool> selected(size_t(ISections->count()));
        for (int i = 0; i < ISections->count(); ++i)
            selected[size_t(i)] = ISections->item(i)->isSelected();
        // Must come before accept, which emits finished and so runs BCancel_Click; that handler
        // follows OK as well as Cancel.
        m.BOk_Click(selected);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // However the dialog closes, the password goes with it.
    connect(this, &QDialog::finished, this, [this, &m] {
        m.BCancel_Click();
        TPassword->clear();
    });
    // Sets the base size before scaling: with both factors at 1.5, 420 × 320 becomes 630 × 480.
    resize(420, 320);
    TakeAppliedScale(this);
}

void FFlashDialog::Show() {
    const FFlash &m = FFlash::instance();
    setWindowTitle(m.Caption);
    {
        const QSignalBlocker quiet(DMemUnit);
        DMemUnit->clear();
        DMemUnit->addItems(m.DMemUnit);
        DMemUnit->setCurrentIndex(m.DMemUnitIndex);
    }
    ISections->clear();
    ISections->addItems(m.ISections);
    ISections->setToolTip(m.ISectionsToolTip);
    ISections->setVisible(m.ISectionsVisible);
    TPassword->setVisible(m.TPasswordVisible);
    LPassword->setVisible(m.TPasswordVisible);
    // setText moves the cursor to the end and drops the undo history, so an unchanged text is left
    // alone.
    if (TPassword->text() != m.TPassword)
        TPassword->setText(m.TPassword);
    // Without a unit that offers the operation there is nothing to run.
    BOk->setEnabled(m.CanRun());
}

void FFlashDialog::Open(const QString &feature) {
    // Show only reads the model, so the operation must be set first.
    FFlash::instance().setfeature(feature);
    FFlash::instance().Visible = true;
    Show();
    exec();
}
