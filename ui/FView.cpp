/*
 * Renders the selection list as text lines, one block per range closed by a row of asterisks. The
 * lines are rebuilt from scratch, so later changes show only after another refresh.
 */
#include "ui/FView.h"

#include "core/MMisc.h"
#include "core/MSelections.h"
#include "ui/MListings.h"

FView &FView::instance() {
    static FView view;
    return view;
}

void FView::setmode(int16_t mode) {
    Mode = mode;
    Caption = mode == 0 ? QStringLiteral("View Word") : QStringLiteral("View Long");
    refreshview();
}

void FView::refreshview() {
    IView.clear();
    const int step = Mode == 0 ? 2 : 4;
    const MSelections::Selections &list = MSelections::SelectionList;
    for (int i = 0; i < list.SelectionCount; ++i) {
        // The end is inclusive: longs over 001000 to 001004 give two lines, at 001000 and 001004.
        for (int32_t a = list.SelectionStart[size_t(i)]; a <= list.SelectionEnd[size_t(i)]; a += step)
            IView << MMisc::HexPad(a, 6) + QStringLiteral(": ") + MCommands::ValueText(a, step);
        IView << QString(37, QLatin1Char('*'));
    }
}

void FView::IView_Copy2Clipboard(const QList<int> &selectedRows) const {
    MCommands::CopyLinesToClipboard(IView, selectedRows);
}
