// The debug window against the simulated board, which follows the code and
// stops at the break patches: STEP and GO clicked, the breakpoint column
// clicked, the double-click jump, Ctrl+C, Cancel and closing.
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "sim/CodeFollower.h"
#include "tests/debug/DebugFixture.h"
#include "ui/widgets/DebugWindow.h"

#include <QListWidget>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <utility>

using namespace testing_support;
using MRunState::Connected;

namespace {

// 8000 MOV R1,#1234h   8004 ATOMIC #2   8006 MOV R1,R2   8008 MOV R2,R3
// 800A JMPR cc_UC,8010h   800C RET   800E MOV R3,R4 (not reached)
// 8010 CALLR 800Ch   8012 MOV R3,R4   8014 RET
constexpr const char *Program = "e6f13412d110f012f0230d02cb00f034bbfdf034cb00";

class DebugWindow : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        Begin(Board());
    }
    void Begin(const sim::SimOptions &board) {
        Start(board);
        follower_.install(link_->target());
        PlaceCode(0x8000, Program);
        MRunState::SetTargetState(Connected);
        MSelections::ClearSelections();
        MSelections::AddSelection(0x8000, 0x8015);
        w.Open();
        ASSERT_TRUE(w.isVisible());
        TerminalLog::instance().ClearTerminal();
        link_->target().clearFrames();
    }
    void TearDown() override {
        MRunState::SetTargetState(Connected);
        w.close();
        DebugTest::TearDown();
    }
    int Row(int32_t address) const {
        const QString prefix = MMisc::HexPad(address, 6) + QLatin1Char(':');
        for (int row = 0; row < w.IDisassemble->count(); ++row)
            if (w.IDisassemble->item(row)->text().startsWith(prefix))
                return row;
        return -1;
    }
    QPoint At(QListWidget *list, int row) const { return list->visualItemRect(list->item(row)).center(); }
    void ClickColumn(int32_t address) {
        QTest::mouseClick(w.IBreakpoints->viewport(), Qt::LeftButton, {}, At(w.IBreakpoints, Row(address)));
    }
    // Clicks the button and waits for the stop.
    void RunWith(QPushButton *button) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == Connected && !FComPort::instance().ExchangeRunning(); }))
            << Terminal().toStdString();
    }
    // The lines the window marks as selected.
    QStringList Marked() const {
        QStringList lines;
        for (const QListWidgetItem *item : w.IDisassemble->selectedItems())
            lines << item->text().left(6);
        return lines;
    }

    // From now on the board's answer to a jump reaches the PC in one read
    // with what the board sends next (the stop of a run that stops at once).
    void DeliverStopsWithTheJumpAcknowledge() {
        QObject::disconnect(&link_->target(), &sim::SimTarget::toHost, &link_->pipe(), &platform::SerialPipe::deliver);
        QObject::connect(&link_->pipe(), &platform::SerialPipe::written, &link_->target(), [this](const QByteArray &b) {
            if (b == QByteArray(1, char(MPreferences::MessageBytes.C_GO)))
                jumpAnswers_ = 0;
        });
        QObject::connect(&link_->target(), &sim::SimTarget::toHost, &link_->pipe(), [this](const QByteArray &b) {
            const auto &bytes = MPreferences::MessageBytes;
            // ACK1 for the command, ACK2 for the address: held for what follows.
            if (jumpAnswers_ >= 0 && ++jumpAnswers_ == 2 && b == QByteArray(1, char(bytes.A_ACK2))) {
                held_ = b;
                return;
            }
            if (!held_.isEmpty()) {
                jumpAnswers_ = -1;
                merged_ += b.startsWith(char(bytes.A_APPLICATION_STARTED)) ? 1 : 0;
            }
            link_->pipe().deliver(std::exchange(held_, {}) + b);
        });
    }

    FDisassembleWindow &w = FDisassembleWindow::instance();
    sim::CodeFollower follower_;
    int jumpAnswers_ = -1;   // answers since the last jump command
    QByteArray held_;
    int merged_ = 0;
};

TEST_F(DebugWindow, StepRunsOneInstructionOrSequenceFromWhereTheTargetStands) {
    struct Case {
        const char *name;
        int32_t from, stop;
    };
    const Case steps[] = {
        {"a plain instruction", 0x8000, 0x8004},
        {"an ATOMIC sequence, whole", 0x8004, 0x800A},
        {"a jump", 0x800A, 0x8010},
        {"a call", 0x8010, 0x800C},
        {"a return", 0x800C, 0x8012},
    };
    EXPECT_EQ(Marked(), QStringList{"008000"});
    // Another line selected by hand does not move where the step starts.
    QTest::mouseClick(w.IDisassemble->viewport(), Qt::LeftButton, {}, At(w.IDisassemble, Row(0x800E)));
    EXPECT_EQ(Marked(), QStringList{"00800E"});
    for (const Case &c : steps) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MBreakpoints::CurrentPC(), c.from);
        RunWith(w.BStep);
        EXPECT_EQ(MBreakpoints::CurrentPC(), c.stop);
        EXPECT_EQ(Marked(), QStringList{MMisc::HexPad(c.stop, 6)});
        EXPECT_EQ(MBreakpoints::BreakpointCount(), 0);
    }
    EXPECT_EQ(link_->target().word(0xFE12), StackTop);
    EXPECT_EQ(TargetBytes(0x8000, 22), QByteArray::fromHex(Program));
    EXPECT_TRUE(follower_.faults().isEmpty()) << follower_.faults().join("; ").toStdString();
}

TEST_F(DebugWindow, GoFromABreakpointStopsAtTheNextAndKeepsBoth) {
    DeliverStopsWithTheJumpAcknowledge();
    ClickColumn(0x8000);
    ClickColumn(0x8012);
    ASSERT_EQ(w.IBreakpoints->item(Row(0x8000))->text(), "O");
    RunWith(w.BGo);
    EXPECT_EQ(MBreakpoints::CurrentPC(), 0x8012);
    EXPECT_EQ(Marked(), QStringList{"008012"});
    EXPECT_EQ(w.IBreakpoints->item(Row(0x8000))->text(), "O");
    EXPECT_EQ(w.IBreakpoints->item(Row(0x8012))->text(), "O");
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 2);
    EXPECT_EQ(TargetBytes(0x8000, 4), Patch());
    EXPECT_EQ(TargetBytes(0x8012, 4), Patch());
    // The pass behind the breakpoint and the run on to the next.
    EXPECT_EQ(merged_, 2);
    EXPECT_FALSE(Terminal().contains("*ERROR")) << Terminal().toStdString();
}

TEST_F(DebugWindow, CopyCancelAndCloseKeepOrRemoveTheBreakpoints) {
    for (int row : {Row(0x8004), Row(0x8000), Row(0x800A)})
        w.IDisassemble->item(row)->setSelected(true);
    QTest::keyClick(w.IDisassemble, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::clipboard().GetText(),
              "008000: MOV     R1,#1234h\r\n008004: ATOMIC  #2\r\n00800A: JMPR    cc_UC,8010h\r\n");

    ClickColumn(0x8006);
    QTest::mouseClick(w.BCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(TargetBytes(0x8006, 4), Patch());
    w.Open();
    EXPECT_EQ(w.IBreakpoints->item(Row(0x8006))->text(), "O");

    // Closed while the target runs: the breakpoints stay.
    MRunState::SetTargetState(MRunState::RunningAfterGo);
    w.close();
    EXPECT_TRUE(Terminal().contains("*WARNING: The target is not stopped: its breakpoints stay set")) << Terminal().toStdString();
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 1);
    MRunState::SetTargetState(Connected);
    w.Open();
    w.close();
    EXPECT_EQ(MBreakpoints::BreakpointCount(), 0);
    EXPECT_EQ(TargetBytes(0x8006, 4), QByteArray::fromHex(Program).mid(6, 4));
}

TEST_F(DebugWindow, TheColumnScrollsWithTheListingRowForRow) {
    PlaceCode(0x9000, QByteArray("f012").repeated(200));
    MSelections::AddSelection(0x9000, 0x918F);
    w.Open();
    // Scaled up beyond its width: the listing gets a horizontal scroll bar.
    const QFont font = w.IDisassemble->font();
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * 3);
    w.IDisassemble->setFont(scaled);
    w.IBreakpoints->setFont(scaled);
    // Whatever the height, the last row shown is the same in both.
    for (int height = 300; height < 360; height += 2) {
        w.resize(w.minimumSizeHint().width(), height);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.IDisassemble->horizontalScrollBar()->isVisible());
        w.IDisassemble->verticalScrollBar()->setValue(w.IDisassemble->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const auto row = [](QListWidget *list, int y) { return list->indexAt(QPoint(2, y)).row(); };
        const int bottom = w.IDisassemble->viewport()->height() - 2;
        EXPECT_EQ(row(w.IBreakpoints, 2), row(w.IDisassemble, 2)) << height;
        EXPECT_EQ(row(w.IBreakpoints, bottom), row(w.IDisassemble, bottom)) << height;
    }
    w.IDisassemble->setFont(font);
    w.IBreakpoints->setFont(font);
}

TEST_F(DebugWindow, ADoubleClickStartsTheTargetAtTheLine) {
    // The program there returns to the monitor after a while.
    link_->target().setRoutine(0x8012, [](sim::SimTarget &, quint32, const sim::Registers &r) {
        return sim::RoutineResult{r, 20, true};
    });
    const QPoint line = At(w.IDisassemble, Row(0x8012));
    QTest::mousePress(w.IDisassemble->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseRelease(w.IDisassemble->viewport(), Qt::LeftButton, {}, line);
    QTest::mouseDClick(w.IDisassemble->viewport(), Qt::LeftButton, {}, line);
    EXPECT_EQ(MRunState::TargetState(), MRunState::UserProgramRunning) << Terminal().toStdString();
    ASSERT_EQ(link_->target().frames().size(), 1);
    EXPECT_EQ(link_->target().frames()[0].command, MPreferences::MessageBytes.C_GO);
    EXPECT_EQ(link_->target().frames()[0].address, 0x8012u);
    ASSERT_TRUE(WaitUntil([] { return MRunState::TargetState() == Connected; }));
    EXPECT_TRUE(Terminal().contains("*Call: Successful returned to monitor"));
}

} // namespace
