/*
 * Runs start-up and exit with two hooks in place, one that records the name of each step and one
 * that records the end status in place of ending the program. MMain::Main returns when start-up is
 * done, while an exit is merely requested and needs the event loop, which RunUntilEnd supplies.
 * Tests therefore check first that nothing has ended, then run the loop, then compare steps and
 * statuses. Files in the program folder, the command line and the TAMRIK_BATCH variable choose the
 * path that start-up takes.
 */
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/TerminalLog.h"
#include "platform/Platform.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/TestSupport.h"
#include "ui/MScaleForms.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Holds the records of a run and the means to interfere with it. The hooks capture this object, so
// TearDown has to remove them before it is destroyed.
class Startup : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // The step is recorded before its action runs, so an action from onStep can change the
        // program's state in the middle of start-up at a known point.
        MMain::SetStepHook([this](const QString &s) {
            steps << s;
            auto it = onStep.find(s);
            if (it != onStep.end())
                it->second();
        });
        MMain::SetEndProgram([this](int status) {
            ends << status;
            // An end may be reported while the loop is not running; then there is nothing to quit
            // and the status alone is recorded.
            if (loop.isRunning())
                loop.quit();
        });
        ASSERT_TRUE(defaults.isValid());
        MMain::SetDefaultsFolder(defaults.path());
        MMisc::SetCommandLine(QString());
        // The variable may be set in the environment that runs the tests, and it would turn an
        // interactive start into a batch run.
        qunsetenv("TAMRIK_BATCH");
    }
    void TearDown() override {
        MMain::SetStepHook(nullptr);
        MMain::SetEndProgram(nullptr);
        MMain::SetDefaultsFolder(QString());
        MMisc::SetCommandLine(QString());
        qunsetenv("TAMRIK_BATCH");
        TamrikTest::TearDown();
    }
    // The steps whose names begin with one of the prefixes, in order.
    QStringList StepsOf(const QStringList &prefixes) const {
        // Going through the steps in the outer loop keeps their order of execution, whatever the
        // order of the prefixes. A step that matched two prefixes would be listed twice.
        QStringList out;
        for (const QString &s : steps)
            for (const QString &p : prefixes)
                if (s.startsWith(p))
                    out << s;
        return out;
    }
    // Runs the event loop until the program ends (or a second has passed).
    void RunUntilEnd() {
        // The timer keeps a test from hanging when no end comes. The list of ends then stays
        // empty, and the caller's comparison fails.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void WriteDefault(const QString &relative, const QByteArray &content) {
        const QString path = defaults.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QStringList steps;
    // Keyed by the full text of a step with its argument, such as "ExecuteScript ok.scm", not by a
    // prefix as in StepsOf.
    std::map<QString, std::function<void()>> onStep;
    QList<int> ends;
    QEventLoop loop;
    QTemporaryDir defaults;
};

TEST_F(Startup, RunsItsStepsInOrder) {
    // With the catalogue present, start-up does not copy the defaults, so "CopyDefaults" and its
    // message box stay out of this run.
    WriteFile("mctypes.dat", "");
    MMain::Main();
    const QStringList expected = {
        "ShowSplash", "Progress 1", "SetHelpFile",
        "ClearInitRegs", "InitSettings", "ResetKernels", "InitSfrSets", "InitVariables", "Progress 20",
        "ReadMcTypes", "ReadKernelFile", "Progress 30",
        "ReadPreferences", "Progress 50",
        "InitMemory", "InitShellCommands", "FSaveAs.initialize", "FConfigure.initialize", "Progress 70",
        "FSelectRange.initialize", "FMemory.initialize", "FMemoryFeature.initialize", "Progress 80",
        "ReadInstructionTable", "RefreshStatus", "RefreshFeatureButtons", "Progress 90",
        "SetVersionLabel", "FConfigure.get_preferences", "ClearSelections", "SetControllerType", "RefreshMemory",
        "RefreshFeatureButtons", "HideSplash", "ShowMainWindow", "ScaleForms"};
    // The whole list is compared, so an added, missing or moved step fails here.
    // RefreshFeatureButtons belongs in it twice, before and after the controller type is set.
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Nothing ends the program after an interactive start.
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_FALSE(MExit::ExitRequested());
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
}

TEST_F(Startup, MissingConfigurationFilesAreLoggedAndDefaultsStay) {
    // A value that is not the default, so that the 9600 below shows a reset and not a setting that
    // was left alone.
    MPreferences::Baudrate = 4711;
    MMain::Main();
    const QString nl = "\r\n";
    // The catalogue of types and the preferences name the path looked for.
    const QString expected = "*ERROR: File " + ProgramDir() + "/mctypes.dat not found" + nl +
                             "*ERROR: File kernel.dat not found" + nl + "*ERROR: File " + ProgramDir() +
                             "/default.ini not found" + nl + "*ERROR: File CMDDEF\\command.cmd not found" + nl;
    // Just the end of the terminal is compared, as other text may come before it. The messages
    // stand in the order in which start-up looks for the files.
    EXPECT_TRUE(Terminal().endsWith(expected)) << Terminal().toStdString();
    EXPECT_EQ(MPreferences::Baudrate, 9600);
}

TEST_F(Startup, LogHeaderOnlyWithTheLogSwitchOn) {
    WriteFile("mctypes.dat", "");
    WriteFile("LOG.TXT", "old run\r\n");
    MMain::Main();
    // With the switch off, an existing log is neither emptied nor extended.
    EXPECT_EQ(ReadFile("LOG.TXT"), "old run\r\n");
    EXPECT_FALSE(steps.contains("CreateLogFile"));

    // The switch comes from "default.ini"; here it is set once that was read.
    steps.clear();
    onStep["InitMemory"] = [] { MPreferences::LogFile = 1; };
    platform::SetFixedNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    MMain::Main();
    platform::SetFixedNow(QDateTime());
    const QStringList lines = QString::fromLatin1(ReadFile("LOG.TXT")).split("\r\n");
    ASSERT_GE(lines.size(), 6);
    // The header stands on the first line, so the text of the old run was not kept in front of it.
    EXPECT_EQ(lines[0], "TAMRIK LOG FILE");
    // "Date: " has 6 characters, so a longer line means that a date follows. Its format is left
    // open; the same goes for the time.
    EXPECT_TRUE(lines[1].startsWith("Date: ") && lines[1].size() > 6);
    EXPECT_TRUE(lines[2].startsWith("Time: ") && lines[2].size() > 6);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(StepsOf({"RefreshMemory", "CreateLogFile", "HideSplash"}),
              QStringList({"RefreshMemory", "CreateLogFile", "HideSplash"}));
}

TEST_F(Startup, FirstRunCopiesTheDefaultsWithoutOverwriting) {
    WriteDefault("mctypes.dat", "shipped types");
    WriteDefault("SFRDEF/KARDU.SFR", "shipped sfr");
    WriteDefault("default.ini", "shipped ini");
    WriteFile("default.ini", "mine");
    MMain::Main();
    EXPECT_EQ(ReadFile("mctypes.dat"), "shipped types");
    EXPECT_EQ(ReadFile("SFRDEF/KARDU.SFR"), "shipped sfr");
    EXPECT_EQ(ReadFile("default.ini"), "mine");
    EXPECT_EQ(dialogs.shown, QStringList({"No extracting all additional Tamrik Files...."}));
    EXPECT_EQ(steps.first(), "CopyDefaults");

    // Once the catalogue is there, a start copies nothing and asks nothing.
    steps.clear();
    dialogs.shown.clear();
    // A shipped file is removed while the catalogue stays. It must not come back, since the
    // catalogue alone decides whether the defaults are copied.
    QFile::remove(ProgramDir() + "/SFRDEF/KARDU.SFR");
    MMain::Main();
    EXPECT_FALSE(QFile::exists(ProgramDir() + "/SFRDEF/KARDU.SFR"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(steps.contains("CopyDefaults"));
}

TEST_F(Startup, CommandLineWordsRunScriptsOrComplain) {
    WriteFile("mctypes.dat", "");
    WriteFile("one.scm", "_delay 1\r\n");
    WriteFile("two.scm", "_delay 1\r\n");
    // The extra blanks at the start, in the middle and at the end must not count as empty words.
    MMisc::SetCommandLine("  one.scm   nosuch.scm two.scm ");
    MMain::Main();
    // The words are handled in their order once the main window is shown, and the unknown one does
    // not keep "two.scm" from running.
    EXPECT_EQ(StepsOf({"ExecuteScript", "IllegalStartupParameter", "ShowMainWindow", "ScaleForms"}),
              QStringList({"ShowMainWindow", "ExecuteScript one.scm", "IllegalStartupParameter nosuch.scm",
                           "ExecuteScript two.scm", "ScaleForms"}));
    EXPECT_EQ(dialogs.shown, QStringList({"Illegal startup parameters"}));
}

TEST_F(Startup, BatchRunEndsAfterItsScriptsWithTheirStatus) {
    WriteFile("mctypes.dat", "");
    WriteFile("one.scm", "_nosuchcommand\r\n");
    WriteFile("ok.scm", "; runs to its end\r\n");
    qputenv("TAMRIK_BATCH", "1");
    // Where outcomes meet, the cases fix which one counts: an aborted script (1) goes before
    // differences (3) and lost settings (4), and lost settings go before differences. An unknown
    // file followed by an aborting script gives 2.
    struct Case {
        const char *commandLine;
        int status;
        bool differences = false;    // a comparison of ok.scm finds differences
        bool settingsLost = false;   // "default.ini" cannot be written at exit
    } cases[] = {
        {"", 0},                   // nothing to run: ran to the end
        {"ok.scm", 0},             // the script ran to its end
        {"one.scm", 1},            // the script aborted
        {"ok.scm one.scm ok.scm", 1},
        {"nosuch.scm", 2},         // a word that names no file
        {"nosuch.scm one.scm", 2},
        {"ok.scm", 3, true},       // ran to its end, but with differences
        {"one.scm", 1, true},
        {"ok.scm", 4, true, true}, // the settings were lost
        {"one.scm", 1, false, true},
        {"ok.scm", 0},             // a new run starts without differences
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.differences ? ", differences" : "") +
                     (c.settingsLost ? ", settings lost" : ""));
        // Removes the folder that an earlier case put there. On a plain file rmdir fails and
        // changes nothing, so settings written by the last exit stay.
        QDir(ProgramDir()).rmdir("default.ini");
        if (c.settingsLost) {
            // The file has to go first, since mkdir fails while something of that name exists.
            QFile::remove(ProgramDir() + "/default.ini");
            ASSERT_TRUE(QDir(ProgramDir()).mkdir("default.ini"));   // a folder where the file goes
        }
        if (c.differences)
            onStep["ExecuteScript ok.scm"] = [] { MRunState::ComparisonDifferencesFound = true; };
        else
            onStep.erase("ExecuteScript ok.scm");
        ends.clear();
        MMain::SetEndProgram([this](int status) {
            ends << status;
            loop.quit();
        });
        MMisc::SetCommandLine(c.commandLine);
        MMain::Main();
        EXPECT_TRUE(ends.isEmpty()); // the exit waits for the event loop
        RunUntilEnd();
        EXPECT_EQ(ends, QList<int>({c.status}));
    }
}

TEST_F(Startup, SettingsThatCannotBeWrittenAtTheEndOfABatchRunStayAsTheyWere) {
    WriteFile("mctypes.dat", "");
    WriteFile("ok.scm", "; runs to its end\r\n");
    // Differs from what exit would write, which begins with another section, so the comparison at
    // the end would notice even a successful write.
    const QByteArray settings = "[Misc]\r\nSCALEFACTOR=100\r\n";
    WriteFile("default.ini", settings);
    qputenv("TAMRIK_BATCH", "1");
    MMisc::SetCommandLine("ok.scm");
    MMain::Main();
    ASSERT_TRUE(ends.isEmpty());
    // The disk fails after start-up, before the exit writes its files.
    testing_support::FailingDisk disk(testing_support::FailingDisk::NoFileMayGrow, ProgramDir());
    // Start-up has run with a working disk; from here to Heal no file may grow, which covers the
    // exit carried out inside RunUntilEnd.
    disk.Fail();
    RunUntilEnd();
    disk.Heal();
    EXPECT_EQ(ends, QList<int>({4}));
    EXPECT_TRUE(Terminal().contains("*ERROR: File default.ini could not be written")) << Terminal().toStdString();
    EXPECT_EQ(ReadFile("default.ini"), settings);
    // Searches for leftovers named after the two files with something appended, hidden ones
    // included. A failed write must not leave any behind.
    EXPECT_TRUE(QDir(ProgramDir()).entryList({"default.ini.*", "kernel.dat.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Uses the same hooks without a call of Main, so the recorded steps are those of the exit alone.
class Exit : public Startup {};

TEST_F(Exit, ClosesThePortAndWritesBothFilesOnceInOrder) {
    // Two requests before the loop runs and a third after the end must together give one pass
    // through the exit steps and one status.
    MCommands::ExitProgram();
    MCommands::ExitProgram();
    EXPECT_TRUE(MExit::ExitRequested());
    RunUntilEnd();
    MCommands::ExitProgram();
    EXPECT_EQ(steps, QStringList({"RemoveBreakpoints", "ClosePort", "WriteKernelFile", "WritePreferences", "EndProgram"}));
    EXPECT_EQ(ends, QList<int>({0}));
    EXPECT_TRUE(QFile::exists(ProgramDir() + "/kernel.dat"));
}

TEST_F(Exit, RequestDuringAWaitIsCarriedOutAfterTheOperationReturns) {
    // An operation that waits three times; the close arrives during the first
    // wait, a second one during the next.
    QTimer::singleShot(0, [] { MCommands::ExitProgram(); });
    for (int i = 0; i < 3; ++i) {
        // The first wait runs the event loop and so delivers the request made by the timer. The
        // exit must not start inside such a nested wait, or the port would close under an
        // operation still using it.
        platform::WaitForEvents(30);
        if (i == 1)
            MCommands::ExitProgram();
    }
    EXPECT_TRUE(MExit::ExitRequested());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(ends.isEmpty());
    RunUntilEnd();
    EXPECT_EQ(steps, QStringList({"RemoveBreakpoints", "ClosePort", "WriteKernelFile", "WritePreferences", "EndProgram"}));
    EXPECT_EQ(ends.size(), 1);
}

TEST(ScaleForms, LoadsTheRegisteredFormsInTheirOrderAndKeepsTheFactors) {
    // The registry lives as long as the program: what the forms record must too.
    static QStringList scaled;
    QStringList loaded;
    // The hook refers to a local list and is therefore removed right after the forms are scaled.
    MScaleForms::SetLoadHook([&](const QString &name) { loaded << name; });
    // Registered against the expected order: FView comes before FAbout here but loads after it,
    // and ZTestOnly, which is not in the list, has to come last.
    for (const char *name : {"FView", "ZTestOnly", "FAbout"})
        MScaleForms::RegisterForm(name, nullptr, [name](double x, double y) {
            scaled << QStringLiteral("%1 %2 %3").arg(name).arg(x).arg(y);
        });
    // The factors multiply with those already applied, and earlier tests may have scaled the
    // forms. The checks therefore start from the present values: from 1.0 and 1.0 they would end
    // at 1.5 and 2.0.
    const double x0 = MScaleForms::AppliedScaleX(), y0 = MScaleForms::AppliedScaleY();
    MScaleForms::ScaleForms(1.5, 2.0);
    MScaleForms::SetLoadHook(nullptr);
    // The names of the list first, in the list's order, then the others.
    const qsizetype about = loaded.indexOf("FAbout"), view = loaded.indexOf("FView"),
                    other = loaded.indexOf("ZTestOnly");
    EXPECT_TRUE(about >= 0 && about < view && view < other) << loaded.join(',').toStdString();
    EXPECT_TRUE(scaled.contains("FView 1.5 2"));
    EXPECT_DOUBLE_EQ(MScaleForms::AppliedScaleX(), x0 * 1.5);
    EXPECT_DOUBLE_EQ(MScaleForms::AppliedScaleY(), y0 * 2.0);
    EXPECT_EQ(MScaleForms::FormNames().size(), 29);
}

} // namespace
