/*
 * Builds the pane's widgets and keeps them a copy of the state in MSfr. Clicks and keys either
 * call MSfr functions or hand an action name to run_. The way back is Mirror, registered as MSfr's
 * pane observer, which rewrites list, captions and current tab. The row selection lives in the
 * list widget alone and goes to MSfr as one flag per row.
 */
#include "ui/widgets/SfrPane.h"

#include "core/MSfr.h"
#include "platform/Platform.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

SfrPane::SfrPane(QWidget *parent, std::function<void(const QString &)> run) : QWidget(parent), run_(std::move(run)) {
    setObjectName(QStringLiteral("SfrPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    XSFRReg = new QTabBar(this);
    XSFRReg->setObjectName(QStringLiteral("XSFRReg"));
    XSFRReg->setExpanding(true);
    XSFRReg->setDrawBase(false);
    // Added without text, since Mirror writes the captions from TabCaption. The tab index is also
    // the set number given to ClickSfrTab.
    for (int k = 0; k < 8; ++k)
        XSFRReg->addTab(QString());
    layout->addWidget(XSFRReg);

    auto *row = new QHBoxLayout;
    ISfr = new QListWidget(this);
    ISfr->setObjectName(QStringLiteral("ISfr"));
    ISfr->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(8.25);
    ISfr->setFont(f);
    // The filter gets the list's keys first, so Ctrl+Up and Ctrl+Down can move a line instead of
    // just the cursor.
    ISfr->installEventFilter(this);
    row->addWidget(ISfr, 1);

    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char *name, const char *text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        buttons->addWidget(b);
        return b;
    };
    BAdd = button("BAdd", "ADD");
    BChange = button("BChange", "CHANGE");
    BRemove = button("BRemove", "REMOVE");
    BRefresh = button("BRefresh", "REFRESH");
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);

    connect(BAdd, &QToolButton::clicked, this, [this] { run_(QStringLiteral("BAdd")); });
    connect(BChange, &QToolButton::clicked, this, [this] {
        if (CurrentSfrIndex() >= 0)
            run_(QStringLiteral("BChange"));
    });
    connect(ISfr, &QListWidget::itemDoubleClicked, this, [this] {
        if (CurrentSfrIndex() >= 0)
            run_(QStringLiteral("BChange"));
    });
    connect(BRemove, &QToolButton::clicked, this, [this] { BRemove_Click(); });
    connect(BRefresh, &QToolButton::clicked, this, [this] { run_(QStringLiteral("BRefresh")); });
    // The signal also comes when Mirror itself moves the row; mirroring_ keeps that change from
    // being written back to the model.
    connect(ISfr, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!mirroring_)
            MSfr::SetPaneCurrent(row);
    });
    // tabBarClicked also comes for the tab already selected (the title prompt).
    connect(XSFRReg, &QTabBar::tabBarClicked, this, [](int k) {
        if (k >= 0)
            MSfr::ClickSfrTab(k);
    });

    // The observer holds `this`, so the destructor has to take it out again. The direct call gives
    // the new widgets their first content.
    MSfr::SetPaneObserver([this] { Mirror(); });
    Mirror();
}

SfrPane::~SfrPane() { MSfr::SetPaneObserver(nullptr); }

// Reuses the items by row instead of clearing the list, so selection and scrolling survive a
// refresh. With 5 items and 3 lines, rows 4 and 3 go; with 3 items and 5 lines, rows 0 to 2 are
// compared and two are appended.
void SfrPane::Mirror() {
    mirroring_ = true;
    const QStringList &lines = MSfr::PaneLines();
    // takeItem hands the item's ownership to the caller, hence the delete.
    while (ISfr->count() > lines.size())
        delete ISfr->takeItem(ISfr->count() - 1);
    for (int i = 0; i < lines.size(); ++i) {
        if (i < ISfr->count()) {
            if (ISfr->item(i)->text() != lines[i])
                ISfr->item(i)->setText(lines[i]);
        } else {
            ISfr->addItem(lines[i]);
        }
    }
    // NoUpdate moves the current row but leaves the selection alone; the plain call would select
    // the row.
    if (ISfr->currentRow() != MSfr::PaneCurrent())
        ISfr->setCurrentRow(MSfr::PaneCurrent(), QItemSelectionModel::NoUpdate);
    for (int k = 0; k < 8; ++k)
        XSFRReg->setTabText(k, MSfr::TabCaption[size_t(k)]);
    XSFRReg->setCurrentIndex(MSfr::CurrentSfrSet);
    mirroring_ = false;
}

std::vector<bool> SfrPane::Selected() const {
    std::vector<bool> s(size_t(ISfr->count()));
    for (int i = 0; i < ISfr->count(); ++i)
        s[size_t(i)] = ISfr->item(i)->isSelected();
    return s;
}

int16_t SfrPane::CurrentSfrIndex() const {
    const int row = ISfr->currentRow();
    const MSfr::SfrSet &set = MSfr::SfrSets[size_t(MSfr::CurrentSfrSet)];
    // The row is checked against the set's own Count, not the list's length: with Count 3, rows 0
    // to 2 give an index, row 3 and the -1 of an empty list give -1.
    return row >= 0 && row < set.Count ? set.SfrIndex[size_t(row)] : int16_t(-1);
}

void SfrPane::BRemove_Click() {
    MSfr::SetPaneCurrent(ISfr->currentRow());
    MSfr::RemoveSfrLines(Selected());
    ISfr->clearSelection();
}

void SfrPane::ISfr_Copy2Clipboard() { platform::clipboard().SetText(MSfr::SfrLinesText(Selected())); }

bool SfrPane::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ISfr && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const int row = ISfr->currentRow();
        switch (key->key()) {
        case Qt::Key_Delete:
            BRemove_Click();
            return true;
        case Qt::Key_Up:
            // Row 0 has no line above it; there, and without Ctrl, the key goes on to the list's
            // normal handling.
            if (ctrl && row >= 1) {
                MSfr::SwapSfr(row, row - 1);
                // Keeps the cursor on the line that was moved, so that repeated presses carry it
                // further.
                ISfr->setCurrentRow(row - 1);
                return true;
            }
            break;
        case Qt::Key_Down:
            if (ctrl && row >= 0 && row < ISfr->count() - 1) {
                MSfr::SwapSfr(row, row + 1);
                ISfr->setCurrentRow(row + 1);
                return true;
            }
            break;
        case Qt::Key_C:
            if (ctrl) {
                ISfr_Copy2Clipboard();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
