// The user-script buttons dialog's model: rows from and to the settings, the
// check of the named files, the search that fills a row, and the editor
// started as a program with the path as one argument.
#include "core/MPreferences.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"
#include "ui/FFileLoad.h"
#include "ui/MAssignScript.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace MPreferences;

// Records every start; answers as told.
class RecordingStarter final : public platform::ProcessStarter {
public:
    bool StartDetached(const QString &program, const QStringList &arguments, const QString &) override {
        // Nothing is started. Program and arguments go into one list, so first() is the program
        // and last() the final argument, here the script's path.
        started << (QStringList{program} + arguments);
        return succeeds;
    }
    QList<QStringList> started;
    bool succeeds = true;
};

class AssignScriptRows : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        Clear();
        platform::install(&starter);
    }
    void TearDown() override {
        // starter is a member of the fixture, so the global pointer to it must be withdrawn before
        // it is destroyed.
        platform::install(static_cast<platform::ProcessStarter *>(nullptr));
        Clear();
        TamrikTest::TearDown();
    }
    // The three arrays are global settings. Clearing them before and after each test keeps rows
    // from leaking in either direction.
    static void Clear() {
        UserScriptFile.fill(QString());
        UserScriptName.fill(QString());
        UserScriptAssigned.fill(0);
    }
    AssignScript dialog;
    RecordingStarter starter;
};

TEST_F(AssignScriptRows, OpeningShowsTheAssignedButtonsOnly) {
    UserScriptFile[1] = "a.scm";
    UserScriptName[1] = "Build";
    UserScriptAssigned[1] = 1;
    UserScriptFile[2] = "stale.scm";   // not assigned: not shown
    UserScriptName[2] = "Old";
    // Text left in the dialog itself, with nothing in the settings. get_preferences has to blank
    // such a row, not merely skip it.
    dialog.TName[3] = "typed before";
    dialog.get_preferences();
    EXPECT_EQ(dialog.TName[1], "Build");
    EXPECT_EQ(dialog.TFilename[1], "a.scm");
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(dialog.TName[size_t(i)].isEmpty()) << i;
        EXPECT_TRUE(dialog.TFilename[size_t(i)].isEmpty()) << i;
    }
}

// The typed texts go into the dialog's row 4. The stored texts and the assigned flag are what the
// settings must hold for that row after OK.
struct StoreCase {
    const char *name;
    QString typedName, typedFile;
    QString storedName, storedFile;
    int16_t assigned;
};

// Takes the set-up from AssignScriptRows and the parameter from WithParamInterface, so each case
// starts with cleared settings.
class AssignScriptStore : public AssignScriptRows, public testing::WithParamInterface<StoreCase> {};

TEST_P(AssignScriptStore, OkStoresEachRowByItsFile) {
    const StoreCase &c = GetParam();
    // BOk_Click refuses a named file that does not exist, so the cases that name run.scm need it
    // on disk.
    WriteFile("run.scm", "_delayms 1\r\n");
    // Row 4 starts out assigned, so the cases without a file prove that OK clears the old entry
    // and does not just leave the row alone.
    UserScriptName[4] = "was here";
    UserScriptFile[4] = "run.scm";
    UserScriptAssigned[4] = 1;
    dialog.TName[4] = c.typedName;
    dialog.TFilename[4] = c.typedFile;
    ASSERT_TRUE(dialog.BOk_Click());
    EXPECT_EQ(UserScriptName[4], c.storedName);
    EXPECT_EQ(UserScriptFile[4], c.storedFile);
    EXPECT_EQ(UserScriptAssigned[4], c.assigned);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(view.calls.contains("RefreshFeatureButtons"));
}

// The file decides the outcome: "Run" without a file is stored as an empty name with flag 0, while
// run.scm without a name is kept with flag 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, AssignScriptStore,
    testing::Values(StoreCase{"name and file", "Run", "run.scm", "Run", "run.scm", 1},
                    StoreCase{"file without name", "", "run.scm", "", "run.scm", 1},
                    StoreCase{"name without file drops the name", "Run", "", "", "", 0},
                    StoreCase{"empty row", "", "", "", "", 0}),
    testing_support::CaseName());

// Rows count from 0 and the message from 1, so index 2 is reported as No. 3 and, once that row is
// valid, index 5 as No. 6. Row 0 is valid from the start yet stays unstored, which shows that the
// files are checked before any row is written.
TEST_F(AssignScriptRows, TheFirstMissingFileIsReportedAndNothingIsStored) {
    WriteFile("ok.scm", "");
    dialog.TFilename[0] = "ok.scm";
    dialog.TName[0] = "Fine";
    dialog.TFilename[2] = "missing3.scm";
    dialog.TFilename[5] = "missing6.scm";
    EXPECT_FALSE(dialog.BOk_Click());
    // The text is compared exactly, including the spelling "Skript" and the blank at the end.
    EXPECT_EQ(dialogs.shown, QStringList{"User Skript File No. 3 does not exist "});
    EXPECT_EQ(UserScriptAssigned[0], 0);
    EXPECT_TRUE(UserScriptName[0].isEmpty());
    EXPECT_FALSE(view.calls.contains("RefreshFeatureButtons"));

    dialog.TFilename[2] = "ok.scm";
    EXPECT_FALSE(dialog.BOk_Click());
    EXPECT_EQ(dialogs.shown.last(), "User Skript File No. 6 does not exist ");

    // WriteFile returns the absolute path, so this row covers a file named in full beside the
    // relative ok.scm, and it must be stored unchanged.
    dialog.TFilename[5] = WriteFile("sub/six.scm", "");   // a full path
    EXPECT_TRUE(dialog.BOk_Click());
    EXPECT_EQ(UserScriptName[0], "Fine");
    EXPECT_EQ(UserScriptAssigned[2], 1);
    EXPECT_EQ(UserScriptFile[5], dialog.TFilename[5]);
}

TEST_F(AssignScriptRows, TheSearchedRowTakesThePathAndItsFileName) {
    // Both fields start with text, so the checks below show that a search replaces a typed name as
    // well as the old path.
    dialog.TName[3] = "typed";
    dialog.TFilename[3] = "old.scm";
    const QString chosen = WriteFile("scripts/flash all.scm", "");
    files.answers = {chosen};
    dialog.BSearch_Click(3);
    EXPECT_EQ(dialog.SearchRow(), 3);
    EXPECT_EQ(dialog.TFilename[3], chosen);
    EXPECT_EQ(dialog.TName[3], "flash all.scm");
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].caption, "Assign script");
    // The scripts to run open where this one was found.
    files.answers = {std::nullopt};
    FFileLoad::Open(FFileLoad::ScriptToRun, [](const QString &) {});
    ASSERT_EQ(files.asked.size(), 2);
    EXPECT_EQ(QDir(files.asked[1].folder), QDir(ProgramDir() + "/scripts"));
    EXPECT_TRUE(dialog.TFilename[0].isEmpty());   // a browse of another kind fills no row

    // Cancelled: the row stays as it was, and no other row changes.
    files.answers = {std::nullopt};
    // Row 1 becomes the search row although the chooser answers Cancel. The AssignNew call at the
    // end of this test depends on that.
    dialog.BSearch_Click(1);
    EXPECT_EQ(dialog.SearchRow(), 1);
    EXPECT_TRUE(dialog.TFilename[1].isEmpty());
    EXPECT_EQ(dialog.TName[3], "flash all.scm");

    // A name after the last backslash, the form stored names keep.
    dialog.AssignNew(QStringLiteral("C:\\scripts\\erase.scm"));
    // AssignNew is given no row. It fills the one of the last BSearch_Click, which is row 1 here
    // even though that search was cancelled.
    EXPECT_EQ(dialog.TName[1], "erase.scm");
}

// The visual and editor values become the VISUAL and EDITOR variables. An empty program list marks
// the case without either, where the expected program is asked from AssignScript.
struct EditorCase {
    const char *name;
    const char *visual, *editor;    // nullptr: not set
    QStringList program;            // what comes before the path
};

class EditorChoice : public AssignScriptRows, public testing::WithParamInterface<EditorCase> {
protected:
    void SetUp() override {
        AssignScriptRows::SetUp();
        // Environment variables belong to the whole process, so the values found here are kept and
        // put back in TearDown.
        keep_[0] = qgetenv("VISUAL");
        keep_[1] = qgetenv("EDITOR");
    }
    void TearDown() override {
        Put("VISUAL", keep_[0]);
        Put("EDITOR", keep_[1]);
        AssignScriptRows::TearDown();
    }
    static void Put(const char *variable, const QByteArray &value) {
        // A null array unsets the variable, while an empty one that is not null sets it to an
        // empty string. The cases need both: nullptr for VISUAL becomes the first, "" the second.
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }
    QByteArray keep_[2];
};

TEST_P(EditorChoice, StartsTheEditorWithThePathAsOneArgument) {
    const EditorCase &c = GetParam();
    Put("VISUAL", c.visual ? QByteArray(c.visual) : QByteArray());
    Put("EDITOR", c.editor ? QByteArray(c.editor) : QByteArray());
    // The folder has a blank and the file name holds a semicolon and more blanks. The path equals
    // one list element only if it was neither split nor quoted on the way.
    const QString path = WriteFile("my scripts/a; rm -rf x.scm", "");
    dialog.TFilename[6] = path;
    dialog.BEdit_Click(6);
    ASSERT_EQ(starter.started.size(), 1);
    // The desktop handler's name is taken from EditorCommand itself, so the test does not tie it
    // to one platform. The other cases compare with the literal words from the table.
    QStringList expected = c.program;
    if (expected.isEmpty())
        expected = QStringList{AssignScript::EditorCommand(QString()).first()};
    // Compares the whole list, so an extra argument fails too: "code -w" must give code, -w and
    // the path, in that order.
    EXPECT_EQ(starter.started[0], expected << path);
}

// "code -w" splits at the blank into program and option, whereas the quotes keep /opt/my editor/ed
// together as one program. With VISUAL empty or unset the choice passes to EDITOR.
INSTANTIATE_TEST_SUITE_P(
    Editors, EditorChoice,
    testing::Values(EditorCase{"visual first", "code -w", "vi", {"code", "-w"}},
                    EditorCase{"editor without visual", nullptr, "nano", {"nano"}},
                    EditorCase{"empty visual counts as unset", "", "nano", {"nano"}},
                    EditorCase{"quoted program with a blank", "\"/opt/my editor/ed\"", nullptr, {"/opt/my editor/ed"}},
                    EditorCase{"desktop handler", nullptr, nullptr, {}}),
    testing_support::CaseName());

TEST_F(AssignScriptRows, EditOnAnEmptyRowDoesNothingAndAFailedStartIsReported) {
    // No row has been filled yet, so the click must neither start a program nor write to the
    // terminal.
    dialog.BEdit_Click(0);
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_TRUE(Terminal().isEmpty());

    starter.succeeds = false;
    dialog.TFilename[0] = "run.scm";   // relative: in the program folder
    dialog.BEdit_Click(0);
    ASSERT_EQ(starter.started.size(), 1);
    // The starter records the attempt before it answers false. Path and program are read from that
    // record, because this test leaves VISUAL and EDITOR as the machine has them.
    const QString path = starter.started[0].last();
    EXPECT_EQ(path, ProgramDir() + "/run.scm");
    EXPECT_EQ(Terminal(), "*ERROR: The editor " + starter.started[0].first() + " could not be started for " +
                              path + "\r\n");
}

} // namespace
