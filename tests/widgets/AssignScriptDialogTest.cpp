// The user-script dialog on screen: opened from the script menu, rows typed
// and searched, OK stores them and the main window's button runs its script.
#include "core/MPreferences.h"
#include "core/TerminalLog.h"
#include "shell/MShellcommands.h"
#include "tests/support/TestSupport.h"
#include "ui/widgets/AssignScriptDialog.h"
#include "ui/widgets/FTamrik.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using namespace MPreferences;

class AssignScriptWindow : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MShellcommands::InitShellCommands();
        // The script settings are global. They are emptied before and after each test, so that no
        // assignment reaches the next one.
        UserScriptFile.fill(QString());
        UserScriptName.fill(QString());
        UserScriptAssigned.fill(0);
        w = &FTamrik::instance();
        installMainView(w);
        // The main window is shared by the tests, so its buttons must be brought in line with the
        // emptied settings.
        w->RefreshFeatureButtons();
    }
    void TearDown() override {
        UserScriptFile.fill(QString());
        UserScriptName.fill(QString());
        UserScriptAssigned.fill(0);
        // Detaches the window from the program before the base class cleans up.
        installMainView(nullptr);
        TamrikTest::TearDown();
    }
    // Opens the dialog from the script menu and works in it while it runs.
    void InDialog(const std::function<void(FAssignScript &)> &work) {
        // Set only when the work has really begun. Without it a dialog that never opened would let
        // the test pass with its checks not run.
        bool ran = false;
        // Triggering the action blocks until the modal dialog closes, so the work is queued
        // beforehand and runs inside the dialog's own event loop.
        QTimer::singleShot(0, w, [&] {
            auto *d = qobject_cast<FAssignScript *>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda; ran then stays false and the check
            // at the end fails as well.
            ASSERT_NE(d, nullptr);
            ran = true;
            work(*d);
            // Closes a dialog that the work left open, since trigger() would otherwise not return.
            if (d->isVisible())
                d->reject();
        });
        w->findChild<QAction *>("UScriptSelectUserScript")->trigger();
        EXPECT_TRUE(ran);
    }
    FTamrik *w = nullptr;
};

TEST_F(AssignScriptWindow, OkStoresTheRowsAndTheButtonRunsItsScript) {
    WriteFile("hello.scm", "_delayms 1\r\n");
    EXPECT_FALSE(w->BFunc[1]->isVisible());
    InDialog([](FAssignScript &d) {
        EXPECT_EQ(d.windowTitle(), "Assign User Scripts");
        QTest::keyClicks(d.TName[1], "Hello");
        QTest::keyClicks(d.TFilename[1], "hello.scm");
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(UserScriptAssigned[1], 1);
    EXPECT_EQ(UserScriptName[1], "Hello");
    EXPECT_EQ(w->BFunc[1]->toolTip(), "Hello");
    // isHidden looks at the button's own state. isVisible would also be false while the window
    // around it is not shown.
    EXPECT_FALSE(w->BFunc[1]->isHidden());
    // Empties the terminal so that the echoed command can only come from the click.
    TerminalLog::instance().ClearTerminal();
    w->BFunc[1]->click();
    EXPECT_TRUE(Terminal().contains(">_delayms 1")) << Terminal().toStdString();
}

TEST_F(AssignScriptWindow, AMissingFileKeepsTheDialogOpenAndCancelStoresNothing) {
    InDialog([this](FAssignScript &d) {
        // Row 0 is the first row, but the message counts from 1 and so names file No. 1.
        QTest::keyClicks(d.TFilename[0], "none.scm");
        QTest::mouseClick(d.BOk, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs.shown, QStringList{"User Skript File No. 1 does not exist "});
        QTest::mouseClick(d.BCancel, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(UserScriptAssigned[0], 0);
    EXPECT_TRUE(UserScriptFile[0].isEmpty());
    // The next opening shows the settings again, not what was typed.
    InDialog([](FAssignScript &d) { EXPECT_TRUE(d.TFilename[0]->text().isEmpty()); });
}

TEST_F(AssignScriptWindow, TheSearchButtonFillsItsRow) {
    const QString chosen = WriteFile("scripts/erase.scm", "");
    // The path that the simulated file chooser will return when the search button asks for one.
    files.answers = {chosen};
    InDialog([&](FAssignScript &d) {
        // A name typed earlier is overwritten by the search, which puts the file's name without
        // its folder there. The file box receives the whole path, and OK stores both as shown.
        QTest::keyClicks(d.TName[5], "typed");
        QTest::mouseClick(d.BSearch[5], Qt::LeftButton);
        EXPECT_EQ(d.TFilename[5]->text(), chosen);
        EXPECT_EQ(d.TName[5]->text(), "erase.scm");
        QTest::mouseClick(d.BOk, Qt::LeftButton);
    });
    EXPECT_EQ(UserScriptFile[5], chosen);
    EXPECT_EQ(UserScriptName[5], "erase.scm");
}

} // namespace
