// The painted memory view: keys, mouse, scroll bar and address box reach the
// view's rules, and the colour settings reach the screen in their byte order.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "tests/support/TestSupport.h"
#include "ui/widgets/FormScale.h"
#include "ui/widgets/TMemView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using MSelections::SelectionList;

namespace {

// The panel owns the grid, and both are built anew for each test. SetUp leaves the view at address
// 0x1000 with the focus on the first cell, and the tests' numbers start from there.
class MemViewWidget : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MRunState::UserAbort = 0;
        panel = std::make_unique<MemoryViewPanel>();
        panel->show();
        panel->activateWindow();
        // Key events and focus need an active window, so the wait comes before anything is sent.
        // If it times out, the assertion leaves SetUp and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        grid = panel->Grid();
        view().GotoPage(0x100);
        view().RefreshMemory();
        panel->FocusFirstCell();
    }
    MemView &view() { return panel->View(); }
    // Delivers one event at once and leaves the key's state alone, so a key can stay held over
    // several calls. sendEvent does not take ownership, which is why the event may live on the
    // stack.
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false) {
        QKeyEvent e(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(grid, &e);
    }
    QPoint CellCentre(int cell) const { return grid->CellRect(cell).center(); }

    std::unique_ptr<MemoryViewPanel> panel;
    // Belongs to the panel and is valid only as long as the panel lives.
    TMemView *grid = nullptr;
};

TEST_F(MemViewWidget, KeysReachTheView) {
    // Two digits make one byte, high half first. The cursor moves on only to the next byte,
    // 0x1001, where the Shift range below begins.
    QTest::keyClicks(grid, "12");
    EXPECT_EQ(MMemory::GetByte(0x1000), 0x12);
    EXPECT_EQ(view().getcursoraddress(), 0x1001);

    // Shift held down over two presses of Right (QTest would release it
    // after each click).
    Send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    for (int i = 0; i < 2; ++i) {
        Send(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        Send(QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier);
        // The held key's repeats do not start the range anew.
        Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, true);
    }
    Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    // The range runs from the cursor at 0x1001 over two steps to 0x1003, and both ends belong to
    // it.
    ASSERT_EQ(SelectionList.SelectionCount, 1);
    EXPECT_EQ(SelectionList.SelectionStart[0], 0x1001);
    EXPECT_EQ(SelectionList.SelectionEnd[0], 0x1003);

    // The grid shows 16 lines, so a page down goes from 0x100 to 0x110. Without Shift the movement
    // also drops the selection.
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(view().FirstLine, 0x110);
    EXPECT_EQ(panel->SMemPage->value(), 0x110);
    EXPECT_EQ(SelectionList.SelectionCount, 0);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(MRunState::UserAbort, 1);
}

TEST_F(MemViewWidget, MouseDragSelectsAndCtrlAdds) {
    // The drag runs backwards, from 0x50 by way of 0x30 to 0x10. The cell of the release sets the
    // far end, and the range is stored with the lower address first.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, CellCentre(0x50));
    QTest::mouseMove(grid, CellCentre(0x30));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, CellCentre(0x10));
    QTest::keyPress(grid, Qt::Key_Control);
    // With Ctrl the first range stays and the click adds a range of a single byte, whose start and
    // end are equal.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, CellCentre(0xA0));
    QTest::keyRelease(grid, Qt::Key_Control);
    ASSERT_EQ(SelectionList.SelectionCount, 2);
    EXPECT_EQ(SelectionList.SelectionStart[0], 0x1010);
    EXPECT_EQ(SelectionList.SelectionEnd[0], 0x1050);
    EXPECT_EQ(SelectionList.SelectionStart[1], 0x10A0);
    EXPECT_EQ(SelectionList.SelectionEnd[1], 0x10A0);
    EXPECT_EQ(view().CursorCell(), 0xA0);
}

TEST_F(MemViewWidget, ScrollBarButtonsAndAddressBox) {
    // 4090 becomes 4080, the last start at which 16 lines still end within the first 64 KiB: 4080
    // + 16 = 4096. The bar itself is set back too, so it agrees with the view.
    panel->SMemPage->setValue(4090);
    EXPECT_EQ(view().FirstLine, 4080);
    EXPECT_EQ(panel->SMemPage->value(), 4080);
    // A segment is 64 KiB, or 4096 lines of 16 bytes. The place within the segment is kept, so the
    // opposite button leads back to the same line.
    panel->BSegmentUp->click();
    EXPECT_EQ(view().FirstLine, 4080 + 4096);
    panel->BSegmentDown->click();
    EXPECT_EQ(view().FirstLine, 4080);
    grid->BSelectWindow->click();
    EXPECT_EQ(SelectionList.SelectionStart[0], 4080 * 16);

    QLineEdit *box = grid->TActPage;
    EXPECT_EQ(box->text(), "00FF00");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "12345");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(view().FirstLine, 0x1234);
    EXPECT_EQ(box->text(), "012340");
    EXPECT_EQ(view().CursorCell(), 0);

    box->setFocus();
    box->selectAll();
    // The seventh digit is refused while typing, without Return, and the box falls back to the
    // address of the line shown.
    QTest::keyClicks(box, "1234567");
    EXPECT_EQ(dialogs.shown, QStringList{"No 6-digit hexadecimal number!"});
    EXPECT_EQ(box->text(), "012340");
}

TEST_F(MemViewWidget, ColourSettingsAreRedInTheLowByte) {
    MPreferences::ColorBgMarked = 0x0000FF;
    MPreferences::ColorBgNormal = 0xFF0000;
    // Only cell 0x11 is marked. Its neighbour 0x12 keeps the normal colour, so one picture shows
    // both settings.
    MSelections::AddSelection(0x1011, 0x1011);
    view().RefreshMemory();
    const QImage shot = grid->grab().toImage();
    const QRect marked = grid->CellRect(0x11), normal = grid->CellRect(0x12);
    // The point just inside the corner shows background and not the strokes of a digit. 0x0000FF
    // comes out red here, whereas Qt's own 0xRRGGBB order would make it blue.
    EXPECT_EQ(shot.pixelColor(marked.topLeft() + QPoint(1, 1)), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(normal.topLeft() + QPoint(1, 1)), QColor(0, 0, 255));
}

TEST_F(MemViewWidget, ScalesWithTheFormScaling) {
    const QSize before = grid->sizeHint();
    ScaleWidget(panel.get(), 2.0, 2.0);
    const QSize after = grid->sizeHint();
    // Font sizes do not scale their pixels exactly.
    EXPECT_GT(after.width(), before.width() * 3 / 2);
    EXPECT_GT(after.height(), before.height() * 3 / 2);
    // The address box stays on row 0's address: it follows the grid's font
    // and is not moved a second time.
    EXPECT_EQ(grid->TActPage->geometry(), grid->RowAddressRect(0).adjusted(-2, 0, 2, 0));
    // The mouse must be mapped to cells with the scaled sizes; with the old ones this point would
    // fall on another cell.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->CellRect(0x37).center());
    EXPECT_EQ(view().CursorCell(), 0x37);
}

} // namespace
