/*
 * Runs the Qt versions of the platform services against real modal boxes and the real override
 * cursor. A modal call blocks until its box closes, so each test first queues an action with
 * WhenModal and then makes the call. The action runs inside the box's own event loop, notes what
 * the box shows and closes it. Only then does the call return, and the test compares the result
 * with the notes.
 */
#include "platform/Platform.h"
#include "platform/widgets/QtPlatform.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the modal box as soon as it is up, from inside its own loop.
void WhenModal(std::function<void(QWidget *)> act) {
    // The timer has no parent and must outlive this function, so it frees itself once it has found
    // a box. Until then it looks again every 5 ms.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            // Stopped before acting, so that a further tick cannot act on the box again if the
            // action runs an event loop. deleteLater is needed because this code is itself running
            // from the timer's signal.
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(5);
}

class QtServices : public ::testing::Test {
protected:
    void SetUp() override { platform::InstallQtServices(); }
    void TearDown() override {
        // The cast picks the overload, as a bare nullptr would fit more than one. Clearing the
        // services keeps the Qt ones from staying installed after the test.
        platform::install(static_cast<platform::Dialogs *>(nullptr));
        platform::install(static_cast<platform::FileChooser *>(nullptr));
        platform::install(static_cast<platform::Clipboard *>(nullptr));
        platform::install(static_cast<platform::WaitCursor *>(nullptr));
    }
};

TEST_F(QtServices, MessageBoxShowsTheTextAndGivesTheButtonPressed) {
    QString text, title;
    // Capturing locals by reference works because MsgBox does not return before the action has
    // run.
    WhenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        // Clicking ends the box, so its text and title are read first.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(platform::dialogs().MsgBox("File allready exists ! Overwrite ?", platform::MsgButtons::YesNo,
                                         platform::MsgIcon::Question),
              platform::MsgResult::No);
    EXPECT_EQ(text, "File allready exists ! Overwrite ?");
    EXPECT_EQ(title, "Tamrik");
}

TEST_F(QtServices, InputBoxHidesPasswordsAndGivesEmptyTextOnCancel) {
    for (bool hidden : {true, false}) {
        // NoEcho is neither of the two expected modes, so the check below fails if the action
        // never set it.
        QLineEdit::EchoMode mode = QLineEdit::NoEcho;
        WhenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            mode = dialog->findChild<QLineEdit *>()->echoMode();
            dialog->setTextValue("typed");
            dialog->accept();
        });
        EXPECT_EQ(platform::dialogs().InputBox("Password:", "", "", hidden), "typed");
        EXPECT_EQ(mode, hidden ? QLineEdit::Password : QLineEdit::Normal);
    }
    WhenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    // The preset here is "0", so the empty result shows that cancelling does not hand back the
    // preset text.
    EXPECT_EQ(platform::dialogs().InputBox("Fill Value:", "", "0", false), "");
}

TEST_F(QtServices, FileDialogOpensWhereAskedAndGivesThePathAndFilterChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is never created, so accepting the save dialog raises no question about
    // overwriting.
    const QString chosen = dir.filePath("image.s19");
    QString caption, folder;
    QStringList filters;
    WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        // This is not the filter preset in the request, so finding it in the result shows that the
        // user's choice came back.
        dialog->selectNameFilter("S-records (*.s19 *.mot)");
        dialog->selectFile(chosen);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    // The structure serves both ways: it carries the caption, folder, filters and presets in, and
    // SaveFile writes the chosen path and filter over the presets.
    platform::FileChoice choice{"Save program", dir.path(), {"Intel HEX (*.hex *.h86)", "S-records (*.s19 *.mot)"},
                                "Intel HEX (*.hex *.h86)", "image.hex"};
    ASSERT_TRUE(platform::fileChooser().SaveFile(choice));
    EXPECT_EQ(caption, "Save program");
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(filters, QStringList({"Intel HEX (*.hex *.h86)", "S-records (*.s19 *.mot)"}));
    EXPECT_EQ(choice.fileName, chosen);
    EXPECT_EQ(choice.selectedFilter, "S-records (*.s19 *.mot)");

    WhenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    // A cancelled dialog reports false and leaves the caller's file name as it was.
    platform::FileChoice cancelled{"Open", dir.path(), {}, {}, "kept.hex"};
    EXPECT_FALSE(platform::fileChooser().OpenFile(cancelled));
    EXPECT_EQ(cancelled.fileName, "kept.hex");
}

TEST_F(QtServices, NestedWaitCursorsRestoreOnlyAtTheOutermost) {
    {
        platform::BusyCursor outer;
        {
            platform::BusyCursor inner;
        }
        // Qt keeps override cursors on a stack. The end of the inner scope must not uncover the
        // normal cursor while the outer one is alive.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
