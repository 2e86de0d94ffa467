// The command browser and the message window on screen: clicks and double
// clicks reach the browser's model and the main window's command line, and
// _cmessage shows its window without waiting.
#include "core/TerminalLog.h"
#include "shell/MExecutor.h"
#include "shell/MShellcommands.h"
#include "shell/widgets/ShellWindows.h"
#include "tests/support/TestSupport.h"
#include "ui/widgets/FTamrik.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture for tests that go through real widgets: each test starts with the main window shown and
// installed as the main view, and with the browser opened by its own button. The windows are
// shared instances that outlive a test, so SetUp and TearDown must bring them back to a known
// state.
class ShellWindows : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
        w = &FTamrik::instance();
        installMainView(w);
        w->show();
        // Emptied so that a text found here later can only have come from the test's own steps.
        w->TCommand->setEditText(QString());
        QTest::mouseClick(w->BSelectCommand, Qt::LeftButton);
        // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(browser().isVisible());
    }
    void TearDown() override {
        browser().hide();
        FMessage::instance().hide();
        w->hide();
        installMainView(nullptr);
        TamrikTest::TearDown();
    }
    static FCommandSelection &browser() { return FCommandSelection::instance(); }
    // Finds a line by its whole text; of several equal lines the first is taken, and null means
    // there is none.
    QListWidgetItem *Line(const QString &text) const {
        const auto found = browser().LCommands->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Scrolls first, because the click goes to a point of the viewport and the item's rectangle
    // must lie inside it. A failed assertion leaves only this helper; the calling test goes on.
    void Click(const QString &text) const {
        QListWidgetItem *item = Line(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QListWidget *list = browser().LCommands;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    void DoubleClick(const QString &text) const {
        QListWidgetItem *item = Line(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QListWidget *list = browser().LCommands;
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    FTamrik *w = nullptr;
};

TEST_F(ShellWindows, TheBrowserStaysBesideTheWindowAndShowsTheClickedCommand) {
    EXPECT_FALSE(browser().isModal());
    EXPECT_EQ(browser().windowTitle(), "Shell Commands");
    EXPECT_EQ(browser().LCommands->item(0)->text(), "_help");
    Click("_load");
    EXPECT_EQ(browser().LDescription->text(), "Load an intel hex file");
    EXPECT_EQ(browser().LUsage->text(), "_load <filename>");
    ASSERT_EQ(browser().LParameters->count(), 1);
    EXPECT_EQ(browser().LParameters->item(0)->text(), "<filename>\tName of Intel Hex file to load");
    // A heading is a line without a command behind it: clicking it must empty what _load left in
    // the labels and the parameter list.
    Click("FILE FUNCTIONS");
    EXPECT_TRUE(browser().LDescription->text().isEmpty());
    EXPECT_TRUE(browser().LUsage->text().isEmpty());
    EXPECT_EQ(browser().LParameters->count(), 0);
}

TEST_F(ShellWindows, ADoubleClickPutsTheLineIntoTheCommandLineWithoutRunningIt) {
    TerminalLog::instance().ClearTerminal();
    DoubleClick("_connect");
    EXPECT_FALSE(browser().isVisible());
    EXPECT_EQ(w->TCommand->currentText(), "_connect");
    // The terminal was cleared before the double click, so an empty one shows that _connect was
    // not run.
    EXPECT_TRUE(Terminal().isEmpty()) << Terminal().toStdString();

    QTest::mouseClick(w->BSelectCommand, Qt::LeftButton);
    // The separator row of 58 asterisks can be chosen like a command, and OK hands it over
    // unchanged.
    Click(QString(58, QLatin1Char('*')));
    QTest::mouseClick(browser().BOk, Qt::LeftButton);
    EXPECT_EQ(w->TCommand->currentText(), QString(58, QLatin1Char('*')));

    QTest::mouseClick(w->BSelectCommand, Qt::LeftButton);
    Click("_pause");
    QTest::mouseClick(browser().BCancel, Qt::LeftButton);
    EXPECT_FALSE(browser().isVisible());
    // Cancel drops the selected _pause, so the asterisks from the step before are still there.
    EXPECT_EQ(w->TCommand->currentText(), QString(58, QLatin1Char('*')));
}

TEST_F(ShellWindows, CMessageShowsItsWindowAndReturnsAtOnce) {
    // The comma separates two lines of the message, and the quotes hold the blank inside the
    // second one.
    EXPECT_EQ(MCommands::ExecuteShellCommand("_cmessage Flashing,\"please wait\"", false), 0);
    FMessage &m = FMessage::instance();
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.isModal());
    EXPECT_EQ(m.windowTitle(), "Message");
    EXPECT_EQ(m.LText->text(), "\nFlashing\nplease wait");
    // The second call reuses the same window and replaces its text instead of adding to it.
    EXPECT_EQ(MCommands::ExecuteShellCommand("_cmessage Done", false), 0);
    EXPECT_EQ(m.LText->text(), "\nDone");
}

} // namespace
