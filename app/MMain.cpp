#include "app/MMain.h"

#include "core/MExit.h"
#include "core/MInitRegs.h"
#include "core/MInstructionTable.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSelections.h"
#include "core/MainView.h"
#include "core/TerminalLog.h"
#include "debug/MBreakpoints.h"
#include "link/FComPort.h"
#include "platform/Platform.h"
#include "shell/MScript.h"
#include "shell/MShellcommands.h"
#include "shell/MVariables.h"
#include "ui/FAbout.h"
#include "ui/FDisassemble.h"
#include "ui/FSaveAs.h"
#include "ui/FConfigure.h"
#include "ui/FMemory.h"
#include "ui/FSelectRange.h"
#include "ui/MScaleForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace MMain {
namespace {

std::function<void(const QString &)> stepHook;
QString defaultsOverride;
int scriptStatus = 0;
bool starting = false;
std::function<void(int)> endProgram;

void Step(const QString &name) {
    if (stepHook)
        stepHook(name);
}

void Progress(int value) {
    Step(QStringLiteral("Progress %1").arg(value));
    mainView().SetProgress(value);
}

// First start: the shipped defaults go into the program folder; a file that
// is already there is kept.
void CopyDefaults() {
    const QString from = DefaultsFolder();
    const QString to = MMisc::NativePath(MMisc::ProgramFolder());
    if (!QFileInfo(from).isDir()) {
        Text2Buffer(QStringLiteral("*ERROR: File ") + from + QStringLiteral(" not found") + MMisc::NewLine());
        return;
    }
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            Text2Buffer(QStringLiteral("*ERROR: File ") + target + QStringLiteral(" could not be written") +
                        MMisc::NewLine());
    }
}

// The scripts' own status first; then whether the settings were lost and
// whether a comparison found differences.
int BatchStatus(bool saved) {
    if (scriptStatus != 0)
        return scriptStatus;
    if (!saved)
        return 4;
    return MRunState::ComparisonDifferencesFound ? 3 : 0;
}

void CarryOutExit() {
    // The debug window unloads: the target keeps no break patch in its code.
    Step(QStringLiteral("RemoveBreakpoints"));
    FDisassemble::instance().Form_Unload();
    Step(QStringLiteral("ClosePort"));
    if (FComPort::instance().XSerialInterface.PortOpen())
        FComPort::instance().XSerialInterface.setPortOpen(false);
    Step(QStringLiteral("WriteKernelFile"));
    const bool kernelsSaved = MKernel::WriteKernelFile(QStringLiteral("kernel.dat"));
    Step(QStringLiteral("WritePreferences"));
    const bool settingsSaved = MPreferences::WritePreferences(QStringLiteral("default.ini"));
    Step(QStringLiteral("EndProgram"));
    const int status = BatchMode() ? BatchStatus(kernelsSaved && settingsSaved) : 0;
    if (endProgram)
        endProgram(status);
    else
        QCoreApplication::exit(status);
}

// An exit asked for during start-up waits until start-up has ended.
bool ExitWhenStarted() {
    if (starting)
        return false;
    CarryOutExit();
    return true;
}

} // namespace

void SetStepHook(std::function<void(const QString &)> hook) { stepHook = std::move(hook); }

bool BatchMode() { return qEnvironmentVariable("TAMRIK_BATCH") == QLatin1String("1"); }
int ScriptStatus() { return scriptStatus; }

void ResetExitState() {
    MExit::Reset();
    scriptStatus = 0;
    starting = false;
}

QString DefaultsFolder() {
    if (!defaultsOverride.isEmpty())
        return defaultsOverride;
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return exeDir + QStringLiteral("/defaults");
}
void SetDefaultsFolder(const QString &folder) { defaultsOverride = folder; }

void SetEndProgram(std::function<void(int)> end) {
    endProgram = std::move(end);
    MExit::Reset();
    MExit::InstallCarryOut(ExitWhenStarted);
}

void Main() {
    ResetExitState();
    starting = true;
    MExit::InstallCarryOut(ExitWhenStarted);

    // First run: the shipped files come into the program folder.
    if (!MMisc::FileExists(QStringLiteral("mctypes.dat"), false)) {
        Step(QStringLiteral("CopyDefaults"));
        CopyDefaults();
        platform::dialogs().MsgBox(QStringLiteral("No extracting all additional Tamrik Files...."));
    }

    // The splash window while the tables load.
    Step(QStringLiteral("ShowSplash"));
    mainView().ShowSplash();
    Progress(1);
    Step(QStringLiteral("SetHelpFile"));
    mainView().SetHelpFile(MMisc::NativePath(MMisc::AppPath(QStringLiteral("tamrik.html"))));

    // Tables that the readers fill.
    Step(QStringLiteral("ClearInitRegs"));
    MInitRegs::ClearInitRegs();
    Step(QStringLiteral("InitSettings"));
    MPreferences::InitSettings();
    MPreferences::ResetSettings();
    FComPort::instance().ResetLinkState();
    // The receive event's stops and the frames go through the debugger's table.
    MBreakpoints::Install();
    Step(QStringLiteral("ResetKernels"));
    MKernel::ResetKernels();
    Step(QStringLiteral("InitSfrSets"));
    MSfr::InitSfrSets();
    Step(QStringLiteral("InitVariables"));
    MVariables::InitVariables();
    Progress(20);

    // Catalogues.
    Step(QStringLiteral("ReadMcTypes"));
    // Their missing-file lines name the path looked for; the kernel
    // catalogue's names its file only.
    MPreferences::ReadMcTypes(MMisc::NativePath(MMisc::AppPath(QStringLiteral("mctypes.dat"))));
    Step(QStringLiteral("ReadKernelFile"));
    MKernel::ReadKernelFile(QStringLiteral("kernel.dat"));
    Progress(30);

    // Preferences: every setting gets its default first, also when the file
    // is missing.
    Step(QStringLiteral("ReadPreferences"));
    FComPort::FollowPreferences();
    // The reader leaves the settings alone when the file is missing, so the
    // defaults are set here first.
    MPreferences::SetDefaultPreferences();
    const bool firstStart = !MMisc::FileExists(QStringLiteral("default.ini"), false);
    MPreferences::ReadPreferences(MMisc::NativePath(MMisc::AppPath(QStringLiteral("default.ini"))));
    if (firstStart) {
        // The reader has reported the missing file; the default controller
        // type still needs its SFR table and its default kernel.
        MPreferences::SelectControllerType(MPreferences::McType);
        MKernel::ActivateDefaultKernel();
    }
    Progress(50);

    // The image, the command table and the first dialogs.
    Step(QStringLiteral("InitMemory"));
    MMemory::InitMemory();
    Step(QStringLiteral("InitShellCommands"));
    MShellcommands::InitShellCommands();
    Step(QStringLiteral("FSaveAs.initialize"));
    FSaveAs::instance().initialize();
    Step(QStringLiteral("FConfigure.initialize"));
    FConfigure::instance().initialize();
    Progress(70);

    Step(QStringLiteral("FSelectRange.initialize"));
    FSelectRange::instance().initialize();
    Step(QStringLiteral("FMemory.initialize"));
    FMemory::instance().initialize();
    Step(QStringLiteral("FMemoryFeature.initialize"));
    FMemoryFeature::instance().initialize();
    Progress(80);

    // The instruction table; the target is not connected yet.
    Step(QStringLiteral("ReadInstructionTable"));
    MPreferences::ReadInstructionTable();
    Step(QStringLiteral("RefreshStatus"));
    MRunState::SetTargetState(MRunState::NotConnected);
    Step(QStringLiteral("RefreshFeatureButtons"));
    mainView().RefreshFeatureButtons();
    Progress(90);

    // What the main window shows of the settings.
    Step(QStringLiteral("SetVersionLabel"));
    FAbout::instance().Form_Load();
    Step(QStringLiteral("FConfigure.get_preferences"));
    FConfigure::instance().get_preferences();
    Step(QStringLiteral("ClearSelections"));
    MSelections::ClearSelections();
    Step(QStringLiteral("SetControllerType"));
    mainView().SetControllerType(MPreferences::McType);
    Step(QStringLiteral("RefreshMemory"));
    mainView().SetMemoryPage(0);
    mainView().RefreshMemory();

    if (MPreferences::LogFile == 1) {
        Step(QStringLiteral("CreateLogFile"));
        TerminalLog::instance().CreateLogFile();
    }

    // The main window replaces the splash.
    Step(QStringLiteral("RefreshFeatureButtons"));
    mainView().RefreshFeatureButtons();
    Step(QStringLiteral("HideSplash"));
    mainView().HideSplash();
    Step(QStringLiteral("ShowMainWindow"));
    mainView().ShowMainWindow();

    // Command-line scripts.
    for (int n = 1; n <= MMisc::CommandArgCount(); ++n) {
        const QString word = MMisc::CommandArg(n);
        if (MMisc::FileExists(word, false)) {
            Step(QStringLiteral("ExecuteScript ") + word);
            if (MScript::ExecuteScript(word, 0) != MScript::ScriptCompleted && scriptStatus == 0)
                scriptStatus = 1;
            if (MExit::ExitRequested())
                break;   // "_quit": no later script runs
        } else {
            Step(QStringLiteral("IllegalStartupParameter ") + word);
            platform::dialogs().MsgBox(QStringLiteral("Illegal startup parameters"), platform::MsgButtons::Ok,
                                       platform::MsgIcon::Critical);
            scriptStatus = 2;
        }
    }

    // Every window at the scale factor of the settings.
    Step(QStringLiteral("ScaleForms"));
    const double factor = MPreferences::ScaleFactor / 100.0;
    MScaleForms::ScaleForms(factor, factor);

    starting = false;
    if (BatchMode())
        MCommands::ExitProgram();
}

} // namespace MMain
