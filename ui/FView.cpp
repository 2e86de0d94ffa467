#include "ui/FView.h"

#include "core/MMisc.h"
#include "core/MSelections.h"
#include "platform/Platform.h"
#include "ui/MListings.h"

#include <algorithm>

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
        for (int32_t a = list.SelectionStart[size_t(i)]; a <= list.SelectionEnd[size_t(i)]; a += step)
            IView << MMisc::HexPad(a, 6) + QStringLiteral(": ") + MCommands::ValueText(a, step);
        IView << QString(37, QLatin1Char('*'));
    }
}

void FView::IView_Copy2Clipboard(const QList<int> &selectedRows) const {
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    QString text;
    for (int row : rows)
        if (row >= 0 && row < IView.size())
            text += IView[row] + MMisc::NewLine();
    platform::clipboard().Clear();
    platform::clipboard().SetText(text);
}
