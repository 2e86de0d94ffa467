/*
 * Shows the disassembly listing and its breakpoint column as two lists that behave like one.
 * Clicks, double-clicks, GO, STEP and Ctrl+C go straight to the FDisassemble model as row numbers
 * or plain calls; nothing is decided here. The model answers through the View interface:
 * ShowWindow brings the window up and ListingChanged copies the model's rows into the lists. Row
 * numbers are the link between both sides, so the two lists must hold the same rows in the same
 * order as the model.
 */
#include "ui/widgets/DebugWindow.h"

#include "ui/widgets/FormScale.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Runs during static initialization, so the form is registered under its name before main starts;
// the bool only gives the lambda a place to run.
const bool registered = [] {
    RegisterScaledForm<FDisassembleWindow>("FDisassemble");
    return true;
}();

// Scrolling per item makes a scroll bar value a row number, so the value of one list can be handed
// to the other unchanged.
QListWidget *List(QWidget *parent, const char *name, const QFont &font) {
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    return list;
}

} // namespace

// The object is held by pointer and not deleted, so no widget destructor runs after the
// application object is gone.
FDisassembleWindow &FDisassembleWindow::instance() {
    static FDisassembleWindow *w = new FDisassembleWindow;
    return *w;
}

FDisassembleWindow::FDisassembleWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("FDisassemble"));
    setWindowTitle(QStringLiteral("Disassemble"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);

    // Both lists show the same rows: same font, same row height, one scroll.
    IBreakpoints = List(this, "IBreakpoints", font);
    IBreakpoints->setSelectionMode(QAbstractItemView::NoSelection);
    IBreakpoints->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    IBreakpoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for two letters, the frame on both sides and 4 spare pixels: with 8-pixel letters and a
    // 1-pixel frame that is 16 + 2 + 4 = 22.
    IBreakpoints->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("OO")) + 2 * IBreakpoints->frameWidth() + 4);
    IBreakpoints->setFocusPolicy(Qt::NoFocus);
    IDisassemble = List(this, "IDisassemble", font);
    IDisassemble->setSelectionMode(QAbstractItemView::ExtendedSelection);
    IDisassemble->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QString(52, QLatin1Char('0'))));
    // The list has the focus and gets the keys first; without the filter its own copy would take
    // only the current item's text.
    IDisassemble->installEventFilter(this);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(0);
    lists->addWidget(IBreakpoints);
    lists->addWidget(IDisassemble, 1);

    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BGo = button("BGo", "GO");
    BStep = button("BStep", "STEP");
    BCancel = button("BCancel", "Cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BGo);
    buttons->addWidget(BStep);
    buttons->addStretch(1);
    buttons->addWidget(BCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    FDisassemble &m = FDisassemble::instance();
    // The two connections do not chase each other: setValue emits nothing when the value is
    // already the one asked for.
    connect(IDisassemble->verticalScrollBar(), &QScrollBar::valueChanged, IBreakpoints->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(IBreakpoints->verticalScrollBar(), &QScrollBar::valueChanged, IDisassemble->verticalScrollBar(),
            &QScrollBar::setValue);
    // A listing wider than its box gets a scroll bar below: the column gets
    // one too, so both show as many rows.
    connect(IDisassemble->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int min, int max) {
        IBreakpoints->setHorizontalScrollBarPolicy(max > min ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    });
    connect(IBreakpoints, &QListWidget::itemClicked, this,
            [this, &m](QListWidgetItem *item) { m.IBreakpoints_Click(IBreakpoints->row(item)); });
    connect(IDisassemble, &QListWidget::itemDoubleClicked, this,
            [this, &m](QListWidgetItem *item) { m.IDisassemble_DblClick(IDisassemble->row(item)); });
    connect(BGo, &QPushButton::clicked, this, [&m] { m.BGo_Click(); });
    connect(BStep, &QPushButton::clicked, this, [&m] { m.BStep_Click(); });
    connect(BCancel, &QPushButton::clicked, this, &QWidget::hide);

    resize(480, 420);
    TakeAppliedScale(this);
    // Comes last, because ListingChanged uses both lists and the model may call it once it has the
    // view.
    m.SetView(this);
}

void FDisassembleWindow::Open() { MCommands::DisassembleSelection(); }

void FDisassembleWindow::ShowWindow() {
    show();
    raise();
    activateWindow();
}

// Refills the lists only when the listing text differs. A changed breakpoint or a step in the same
// listing leaves the rows in place, so the scroll position survives.
void FDisassembleWindow::ListingChanged() {
    const FDisassemble &m = FDisassemble::instance();
    bool same = IDisassemble->count() == m.IDisassemble.size();
    for (int row = 0; same && row < m.IDisassemble.size(); ++row)
        same = IDisassemble->item(row)->text() == m.IDisassemble[row];
    if (!same) {
        IDisassemble->clear();
        IDisassemble->addItems(m.IDisassemble);
        IBreakpoints->clear();
        IBreakpoints->addItems(m.IBreakpoints);
    }
    // Rewrites only the marks that changed. It relies on the model holding one breakpoint entry
    // per listing row, since the column is not refilled when the listing is the same.
    for (int row = 0; row < m.IBreakpoints.size(); ++row)
        if (IBreakpoints->item(row)->text() != m.IBreakpoints[row])
            IBreakpoints->item(row)->setText(m.IBreakpoints[row]);
    // A negative row means there is no current line: the old highlight goes and the list does not
    // scroll.
    const int current = m.CurrentRow();
    if (current < 0) {
        IDisassemble->clearSelection();
        return;
    }
    // ClearAndSelect drops rows the user had marked in the extended selection, leaving the current
    // line alone.
    IDisassemble->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
    IDisassemble->scrollToItem(IDisassemble->item(current));
}

// Returning true ends the key press here, so the list's own copy cannot overwrite the clipboard
// afterwards. The rows come in the selection model's order, which need not be ascending.
bool FDisassembleWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == IDisassemble && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        QList<int> rows;
        for (const QModelIndex &index : IDisassemble->selectionModel()->selectedIndexes())
            rows << index.row();
        FDisassemble::instance().IDisassemble_Copy2Clipboard(rows);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reached by closing the window but not by Cancel, since hide() sends no close event. The object
// itself survives, so instance() stays valid and the window can be shown again.
void FDisassembleWindow::closeEvent(QCloseEvent *event) {
    FDisassemble::instance().Form_Unload();
    event->accept();
}
