/*
 * Shows the user-script rows in a modal dialog, one grid row of widgets for each row of the model.
 * Open loads the model and copies it into the boxes. After that the text boxes hold the newest
 * state, so each button handler first copies them back with TakeRows before it calls the model.
 * Typing alone does not touch the model. Adding a per-row field means extending both ShowRows and
 * TakeRows.
 */
#include "ui/widgets/AssignScriptDialog.h"

#include "ui/widgets/FormScale.h"
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/ToolbarIcons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The initializer runs during static initialization, so the form is registered before any instance
// exists; the bool only gives the lambda a variable to initialize.
const bool registered = [] {
    RegisterScaledForm<FAssignScript>("FAssignScript");
    return true;
}();
} // namespace

FAssignScript &FAssignScript::instance() {
    // Built on first use with the main window as its parent, so Qt's parent ownership deletes it
    // and no static destructor does.
    static FAssignScript *w = new FAssignScript;
    return *w;
}

FAssignScript::FAssignScript() : QDialog(&FTamrik::instance()) {
    setObjectName(QStringLiteral("FAssignScript"));
    setWindowTitle(QStringLiteral("Assign User Scripts"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("File"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Button"), this), 0, 5);
    // Rows count from 0 in arrays and object names but from 1 on screen: row 0 is labelled 1, has
    // the box TName0 and sits in grid row 1, below the headings.
    for (int i = 0; i < AssignScript::Rows; ++i) {
        const size_t r = size_t(i);
        const QString n = QString::number(i);
        grid->addWidget(new QLabel(QString::number(i + 1), this), i + 1, 0);
        TName[r] = new QLineEdit(this);
        TName[r]->setObjectName(QStringLiteral("TName") + n);
        TFilename[r] = new QLineEdit(this);
        TFilename[r]->setObjectName(QStringLiteral("TFilename") + n);
        TFilename[r]->setMinimumWidth(260);
        BSearch[r] = new QPushButton(QStringLiteral("..."), this);
        BSearch[r]->setObjectName(QStringLiteral("BSearch") + n);
        BSearch[r]->setToolTip(QStringLiteral("Choose the script file"));
        // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in
        // a text box could press a row's button.
        BSearch[r]->setAutoDefault(false);
        BSearch[r]->setMaximumWidth(BSearch[r]->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        BEdit[r] = new QPushButton(QStringLiteral("EDIT"), this);
        BEdit[r]->setObjectName(QStringLiteral("BEdit") + n);
        BEdit[r]->setAutoDefault(false);
        // What the main window's button of this row looks like; it runs
        // nothing here.
        BFunc[r] = new QToolButton(this);
        BFunc[r]->setObjectName(QStringLiteral("BFunc") + n);
        BFunc[r]->setIcon(ToolbarIcon(QStringLiteral("BFunc") + n));
        BFunc[r]->setAutoRaise(true);
        BFunc[r]->setFocusPolicy(Qt::NoFocus);
        BFunc[r]->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(TName[r], i + 1, 1);
        grid->addWidget(TFilename[r], i + 1, 2);
        grid->addWidget(BSearch[r], i + 1, 3);
        grid->addWidget(BEdit[r], i + 1, 4);
        grid->addWidget(BFunc[r], i + 1, 5, Qt::AlignCenter);
        connect(BSearch[r], &QPushButton::clicked, this, [this, i] {
            // Take the typed text first: ShowRows rewrites every row from the model afterwards, so
            // edits not yet taken would be lost, in the other rows too.
            TakeRows();
            Model.BSearch_Click(i);
            ShowRows();
        });
        connect(BEdit[r], &QPushButton::clicked, this, [this, i] {
            // The model sees the file name as it stands in the box now, even if it was typed a
            // moment ago and not stored.
            TakeRows();
            Model.BEdit_Click(i);
        });
        connect(TName[r], &QLineEdit::textChanged, BFunc[r], &QToolButton::setToolTip);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(this);
    BOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setAutoDefault(false);
    BCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] {
        // The dialog closes only when the model reports success; otherwise it stays open with the
        // user's text still in the boxes.
        TakeRows();
        if (Model.BOk_Click())
            accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    TakeAppliedScale(this);
}

void FAssignScript::Open() {
    // Reloading on each opening discards what a cancelled session left in Model, since the button
    // handlers write there before OK is pressed.
    Model.get_preferences();
    ShowRows();
    exec();
}

void FAssignScript::ShowRows() {
    for (size_t r = 0; r < AssignScript::Rows; ++r) {
        TName[r]->setText(Model.TName[r]);
        TFilename[r]->setText(Model.TFilename[r]);
    }
}

void FAssignScript::TakeRows() {
    for (size_t r = 0; r < AssignScript::Rows; ++r) {
        Model.TName[r] = TName[r]->text();
        Model.TFilename[r] = TFilename[r]->text();
    }
}
