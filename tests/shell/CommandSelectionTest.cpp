// The command browser's model over the real command table.
#include "shell/MCommandSelection.h"
#include "shell/MShellcommands.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a freshly built command table and a list of lines made from it.
// InitShellCommands has to run first, because get_commands takes its lines from the table.
class CommandBrowser : public testing::Test {
protected:
    void SetUp() override {
        MShellcommands::InitShellCommands();
        browser.get_commands();
    }
    // Gives -1 for a text that is not listed. For a repeated one, such as the blank line or the
    // asterisks, it gives the first row.
    int RowOf(const QString &text) const { return int(browser.Lines().indexOf(text)); }
    CommandSelection browser;
};

const QString Stars(58, QLatin1Char('*'));

TEST_F(CommandBrowser, ListsTheDocumentedCommandsByGroup) {
    const QStringList &lines = browser.Lines();
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"_help", "_test", "", "FILE FUNCTIONS", Stars, "_load"}));
    // The undocumented group is left out, heading and all.
    const int last = RowOf("_loadasb_word");
    // Stops the test here if the row was not found, since the next check uses it as a starting
    // position.
    ASSERT_GT(last, 0);
    EXPECT_EQ(lines.mid(last, 5), (QStringList{"_loadasb_word", "", "VIEW FUNCTIONS", Stars, "_viewword"}));
    EXPECT_EQ(RowOf("NOT DOCUMENTED FUNCTIONS"), -1);
    for (const char *hidden : {"_idreg", "_xorchecksum", "_addcchecksum", "_initialize"})
        EXPECT_EQ(RowOf(QLatin1String(hidden)), -1) << hidden;

    // Every documented command once, in table order, each group under its heading.
    QStringList commands;
    for (int16_t i = 0; i < MShellcommands::CommandCount; ++i) {
        const auto &e = MShellcommands::CommandTable[size_t(i)];
        if (!e.Documented)
            continue;
        commands << e.Name;
        // Group 1 is skipped because its commands stand at the very top with no heading above
        // them.
        if (e.Group > 1) {
            const int row = RowOf(e.Name);
            // Walks up from the command to the nearest heading. If there is none, the walk ends at
            // row 0 and the comparison fails on that row's text.
            int heading = row;
            while (heading > 0 && !lines[heading].endsWith(" FUNCTIONS"))
                --heading;
            EXPECT_EQ(lines[heading], MShellcommands::GroupHeading[size_t(e.Group)]) << e.Name.toStdString();
        }
    }
    QStringList listed = lines;
    // Only command names begin with an underscore, so this drops headings, asterisks and blank
    // lines. Comparing whole lists then catches a missing, doubled or misplaced command.
    listed.removeIf([](const QString &l) { return !l.startsWith('_'); });
    EXPECT_EQ(listed, commands);

    browser.get_commands();   // a new opening lists the same, once
    EXPECT_EQ(browser.Lines(), lines);
}

// One line to select and the information expected for it. Headings, asterisks and blank lines
// expect no information, yet Takeit still returns their text.
struct InfoCase {
    const char *name;
    QString line;
    QString description, usage;
    QStringList parameters;
};

class BrowserInfo : public CommandBrowser, public testing::WithParamInterface<InfoCase> {};

TEST_P(BrowserInfo, ShowsWhatTheTableSaysOfTheSelectedLine) {
    const InfoCase &c = GetParam();
    browser.Select(RowOf("_load"));   // something shown before
    browser.Select(RowOf(c.line));
    EXPECT_EQ(browser.Description(), c.description);
    EXPECT_EQ(browser.Usage(), c.usage);
    EXPECT_EQ(browser.Parameters(), c.parameters);
    // Whatever line is selected is what goes into the command line.
    EXPECT_EQ(browser.Takeit(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BrowserInfo,
    testing::Values(
        InfoCase{"pause has no parameters", "_pause", "Wait for Keypress", "_pause", {}},
        InfoCase{"load", "_load", "Load an intel hex file", "_load <filename>",
                 {"<filename>\tName of Intel Hex file to load"}},
        InfoCase{"input keeps the blanks of its texts", "_input",
                 "Display message box and wait for input of a 24 bit hex value into a variable",
                 "_input <string>,<variable>[,yesno]",
                 {"<string>\tString  to display", "<variable>\tvariable to set", "yesno\tshow yes / no dialog"}},
        InfoCase{"heading", "FILE FUNCTIONS", "", "", {}},
        InfoCase{"asterisks", Stars, "", "", {}},
        InfoCase{"blank line", "", "", "", {}}),
    testing_support::CaseName());

// The rows just outside the list: with n lines the valid rows are 0 to n-1, so -1 and n both count
// as no selection.
TEST_F(CommandBrowser, NothingSelectedTakesNothing) {
    browser.Select(-1);
    EXPECT_EQ(browser.Takeit(), QString());
    browser.Select(int(browser.Lines().size()));
    EXPECT_EQ(browser.Takeit(), QString());
    EXPECT_TRUE(browser.Description().isEmpty());
}

} // namespace
