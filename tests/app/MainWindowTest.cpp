/*
 * Drives the main window from outside: text goes in through Text2Buffer, keys and double clicks
 * through QTest, and the checks read the pane, the command box, the clipboard and the terminal
 * log. Buffered text reaches the pane in one of two ways, by the timer's signal, awaited with
 * WaitForRefresh, or at once by RefreshTerminalWindow. The window is a singleton shared by the
 * tests, so SetUp empties what an earlier one may have left. Tests in which start-up or the
 * preferences must reach the window install it as the main view first.
 */
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MPreferencesFile.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "ui/BatchDialogs.h"
#include "ui/MScaleForms.h"
#include "ui/widgets/FInfo.h"
#include "ui/widgets/FTamrik.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

class MainWindow : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        w = &FTamrik::instance();
        w->TCommand->setEditText(QString());
        platform::clipboard().Clear();
    }
    // Waits for the terminal timer, as the window does.
    void WaitForRefresh() {
        // The spy must exist before the signal fires. That holds because the signal comes from the
        // event loop, which does not run between Text2Buffer and this line.
        QSignalSpy spy(&TerminalLog::instance(), &TerminalLog::refreshTerminalWindow);
        ASSERT_TRUE(spy.wait(1000));
    }
    // Double-clicks the pane at the start of the first line that holds `text`.
    void DoubleClickLine(const QString &text, int offset) {
        // A search without a match gives a null cursor, whose block is invalid, so the check stops
        // the helper before it clicks at a meaningless place.
        const QTextBlock block = w->TTerminal->document()->find(text).block();
        ASSERT_TRUE(block.isValid());
        QTextCursor c(block);
        c.setPosition(block.position() + offset);
        // cursorRect answers in viewport coordinates, so the double click has to go to the
        // viewport and not to the text widget around it.
        const QPoint at = w->TTerminal->cursorRect(c).center();
        QTest::mouseDClick(w->TTerminal->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    FTamrik *w = nullptr;
};

TEST_F(MainWindow, PaneShowsTheBufferOnlyAfterTheTimerOfTheBurst) {
    w->Text2Buffer("abc");
    // The first text has no line end, so both calls join to "abcdef". A "\r\n" becomes one block
    // break, which toPlainText gives back as "\n".
    w->Text2Buffer("def\r\n>_connect\r\n");
    EXPECT_TRUE(w->TTerminal->toPlainText().isEmpty());
    WaitForRefresh();
    EXPECT_EQ(w->TTerminal->toPlainText(), "abcdef\n>_connect\n");
    w->Text2Buffer("more\r\n");
    // The refresh for "more" is still waiting here. Clearing has to drop it as well, or the text
    // would turn up later in the emptied pane.
    w->ClearTerminal();
    EXPECT_TRUE(w->TTerminal->toPlainText().isEmpty());
    EXPECT_FALSE(TerminalLog::instance().RefreshPending());
}

TEST_F(MainWindow, DoubleClickOnAnEchoTakesTheCommandBack) {
    w->Text2Buffer(">_connect\r\n*ERROR: Not Connected to Target\r\n");
    w->RefreshTerminalWindow();
    // A line without the leading ">" is no echo: the double click selects the whole line and
    // leaves the command box empty.
    DoubleClickLine("*ERROR", 3);
    EXPECT_TRUE(w->TCommand->currentText().isEmpty());
    EXPECT_EQ(w->TTerminal->textCursor().selectedText(), "*ERROR: Not Connected to Target");
    // On an echo the ">" is left out, both of the selection and of the command taken back.
    DoubleClickLine(">_connect", 4);
    EXPECT_EQ(w->TCommand->currentText(), "_connect");
    EXPECT_EQ(w->TTerminal->textCursor().selectedText(), "_connect");
    // Taken back, not run: nothing new in the terminal.
    EXPECT_EQ(Terminal(), ">_connect\r\n*ERROR: Not Connected to Target\r\n");
}

TEST_F(MainWindow, CtrlCCopiesTheSelectionWithItsLineEnds) {
    w->Text2Buffer("one\r\ntwo\r\nthree\r\n");
    w->RefreshTerminalWindow();
    QTest::keyClick(w->TTerminal, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(platform::clipboard().GetText().isEmpty()); // nothing selected: unchanged
    QTextCursor c = w->TTerminal->textCursor();
    c.setPosition(0);
    // "one" takes positions 0 to 2, the line end 3 and "two" 4 to 6, so 7 lies just behind "two".
    // The one position of the line end becomes the two characters "\r\n" on the clipboard.
    c.setPosition(7, QTextCursor::KeepAnchor); // "one", line end, "two"
    w->TTerminal->setTextCursor(c);
    QTest::keyClick(w->TTerminal, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::clipboard().GetText(), "one\r\ntwo");
}

TEST_F(MainWindow, ClosingAsksForTheExitAndCannotBeCancelled) {
    QList<int> ends;
    // The hook refers to the local list, so it has to be taken out again before the test returns.
    MMain::SetEndProgram([&](int status) { ends << status; });
    w->show();
    EXPECT_FALSE(w->close()); // the window stays until the exit is carried out
    EXPECT_TRUE(MExit::ExitRequested());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, 1000));
    EXPECT_EQ(ends, QList<int>({0}));
    MMain::SetEndProgram(nullptr);
    w->hide();
}

TEST_F(MainWindow, StartupFillsTheWindowsBeforeShowingTheMainWindow) {
    installMainView(w);
    WriteFile("mctypes.dat", "");
    w->hide();
    MMain::Main();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(FInfo::instance().isVisible());
    EXPECT_EQ(w->TController->text(), "MKARDU_BB");
    EXPECT_TRUE(w->HelpFile().endsWith("/tamrik.html"));
    EXPECT_EQ(FInfo::instance().windowTitle(), "Launching Tamrik");
    EXPECT_TRUE(MScaleForms::IsRegistered("FTamrik") && MScaleForms::IsRegistered("FInfo"));
    w->hide();
}

TEST_F(MainWindow, TheControllerTypeOfAPreferencesFileReachesTheWindow) {
    installMainView(w);
    // Emptied first, so that the name checked below can come from nothing but the reading of the
    // file.
    w->TController->clear();
    WriteFile("default.ini", "[Controller]\r\nMCTYPE=MQZ_E1\r\n");
    MPreferences::ReadPreferences("default.ini");
    EXPECT_EQ(w->TController->text(), "MQZ_E1");
}

TEST_F(MainWindow, ScalingIsRelativeAndFollowsTheFonts) {
    const QSize size = w->size();
    const double font = w->TTerminal->font().pointSizeF();
    MScaleForms::ScaleForms(1.25, 1.5);
    EXPECT_EQ(w->size(), QSize(qRound(size.width() * 1.25), qRound(size.height() * 1.5)));
    EXPECT_DOUBLE_EQ(w->TTerminal->font().pointSizeF(), font * 1.5);
    // The factors apply to the present size, so the inverse ones lead back. Rounding does no harm:
    // a width of 801 becomes 1001.25, rounded 1001, and 1001 / 1.25 = 800.8 rounds to 801 again.
    // This also leaves the shared window as the other tests expect it.
    MScaleForms::ScaleForms(1 / 1.25, 1 / 1.5);
    EXPECT_EQ(w->size(), size);
    EXPECT_DOUBLE_EQ(w->TTerminal->font().pointSizeF(), font);
}

TEST_F(MainWindow, BatchBoxesAnswerTheirDefaultAndShowTheirText) {
    BatchDialogs batch;
    EXPECT_EQ(batch.MsgBox("Overwrite ?", platform::MsgButtons::YesNo, platform::MsgIcon::Question, ""),
              platform::MsgResult::Yes);
    EXPECT_EQ(batch.MsgBox("Done", platform::MsgButtons::OkCancel, platform::MsgIcon::None, ""),
              platform::MsgResult::Ok);
    // The answer is the default passed in; the terminal gets the prompt but not the "secret".
    EXPECT_EQ(batch.InputBox("Password:", "", "secret", true), "secret");
    EXPECT_EQ(Terminal(), "Overwrite ?\r\nDone\r\nPassword:\r\n");
}

} // namespace
