/*
 * Turns two typed hexadecimal addresses, or a start and a block size, into one range for the
 * selection list. Each edit passes through CheckBox, leaving a box rewrites its number with six
 * digits, and a block click computes the end from the start. OK parses both texts again, so it
 * does not rely on the focus events having run.
 */
#include "ui/FSelectRange.h"

#include "core/MEditOps.h"
#include "core/MMisc.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "platform/Platform.h"

#include <utility>

namespace {
// An empty box counts 0.
int32_t BoxValue(const QString &box) { return MMisc::HexToLong(box); }
} // namespace

FSelectRange &FSelectRange::instance() {
    static FSelectRange dialog;
    return dialog;
}

void FSelectRange::initialize() {
    TStartAddress = QStringLiteral("000000");
    TEndAddress.clear();
    IBlocks.clear();
    IBlocks << QStringLiteral("16");
    for (int size = 256; size <= 1048576; size *= 2)
        IBlocks << QString::number(size);
}

void FSelectRange::CheckBox(QString &box, TextSelection &selection) {
    // The length test bounds an accepted value at FFFFFF; an empty box passes as 0.
    if (box.size() <= 6 && BoxValue(box) != -1)
        return;
    platform::dialogs().MsgBox(QStringLiteral("No 6-digit hexadecimal number!"), platform::MsgButtons::Ok);
    box = QStringLiteral("000000");
    selection = {0, 6};
}

void FSelectRange::Rewrite(QString &box) {
    const int32_t v = BoxValue(box);
    if (v >= 0)
        box = MMisc::HexPad(v, 6);
}

void FSelectRange::IBlocks_Click(int index) {
    if (index < 0 || index >= IBlocks.size())
        return;
    // The end is inclusive, hence the minus 1: start 001000 with size 256 gives 0010FF.
    const int64_t end = int64_t(std::max(BoxValue(TStartAddress), 0)) + IBlocks[index].toLongLong() - 1;
    // An end past FFFFFF has seven digits, which the box refuses.
    TEndAddress = QString::number(end, 16).toUpper().rightJustified(6, QLatin1Char('0'));
    TEndAddress_Change();
}

void FSelectRange::BOk_Click() {
    int32_t start = std::max(BoxValue(TStartAddress), 0);
    int32_t end = std::max(BoxValue(TEndAddress), 0);
    // Typing 002000 and 001000 selects 001000 to 002000.
    if (end < start)
        std::swap(start, end);
    if (!MSelections::CanAdd(start, end)) {
        platform::dialogs().MsgBox(QStringLiteral("Selection list full - range not added"), platform::MsgButtons::Ok,
                                   platform::MsgIcon::Warning);
        return;
    }
    MCommands::SelectRange(start, end);
    mainView().RefreshMemory();
    Visible = false;
}
