/*
 * Implements the base fixture that returns the program's global state to defaults before each test
 * and replaces its dialogs, file chooser and main view with recording ones. Layers above core hook
 * in through two registrations: a single port set-up, where a later one replaces the earlier, and
 * a list of resets that grows with each call. SetUp runs the core resets, then the port set-up,
 * then the layer resets. The scripted boxes note each request and then answer from queues the test
 * fills.
 */
#include "tests/support/TestSupport.h"

#include "core/MExit.h"
#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MSelections.h"
#include "core/MSfr.h"
#include "core/TerminalLog.h"
#include "platform/PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

namespace testing_support {

namespace {
std::function<platform::SerialPipe *()> portSetUp;
std::vector<std::function<void()>> layerResets;
} // namespace

void InstallPortSetUp(std::function<platform::SerialPipe *()> setUp) { portSetUp = std::move(setUp); }
void InstallLayerReset(std::function<void()> reset) { layerResets.push_back(std::move(reset)); }

platform::MsgResult ScriptedDialogs::MsgBox(const QString &text, platform::MsgButtons buttons,
                                            platform::MsgIcon, const QString &) {
    shown << text;
    if (!msgAnswers.empty()) {
        const auto r = msgAnswers.front();
        msgAnswers.pop_front();
        return r;
    }
    return (buttons == platform::MsgButtons::YesNo || buttons == platform::MsgButtons::YesNoCancel)
               ? platform::MsgResult::Yes
               : platform::MsgResult::Ok;
}

QString ScriptedDialogs::InputBox(const QString &prompt, const QString &, const QString &defaultAnswer,
                                  bool hidden) {
    shown << prompt;
    hiddenInputs << hidden;
    if (!inputAnswers.empty()) {
        const QString r = inputAnswers.front();
        inputAnswers.pop_front();
        return r;
    }
    return defaultAnswer;
}

bool ScriptedFileChooser::Answer(platform::FileChoice &choice) {
    // Stored before fileName is overwritten below, so asked shows the request as the dialog
    // received it, not the answer.
    asked << choice;
    if (answers.empty())
        return false;
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    if (!answer)
        return false;
    choice.fileName = *answer;
    return true;
}

void TamrikTest::SetUp() {
    // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test runs
    // without its temporary folder.
    ASSERT_TRUE(dir_.isValid());
    MMisc::SetProgramFolder(dir_.path());
    // Installed ahead of the resets, so a box or redraw they might raise goes to the scripted
    // objects.
    platform::install(&dialogs);
    platform::install(&files);
    installMainView(&view);
    MPreferences::InitSettings();
    MPreferences::ResetSettings();
    MInitRegs::ClearInitRegs();
    MInitRegs::KeptRegisterLines.clear();
    MMemory::InitMemory();
    MPreferences::ResetMcTypes();
    MKernel::ResetKernels();
    MSfr::InitSfrSets();
    MExit::Reset();
    MSelections::ClearSelections();
    TerminalLog::instance().ClearTerminal();
    MPreferences::SetPreferencesApplied(nullptr);
    // No test sees the machine's serial devices or an earlier test's mapping.
    platform::ports::ClearMap();
    platform::ports::SetDeviceSource([] { return QList<platform::ports::SerialDevice>{}; });
    // Runs after the preferences are reset, because the link's set-up reads the port number from
    // them. Without an installed set-up pipe_ is null, and Pipe() must not be called.
    pipe_ = portSetUp ? portSetUp() : nullptr;
    for (const auto &reset : layerResets)
        reset();
    // Comes last, so that calls recorded during the set-up are not mistaken for the test's own.
    view.calls.clear();
}

void TamrikTest::TearDown() {
    // The boxes and the view are members of this fixture and die with it, so the global pointers
    // to them are withdrawn here. The casts choose between the overloads of install, which a bare
    // nullptr would leave ambiguous.
    platform::install(static_cast<platform::Dialogs *>(nullptr));
    platform::install(static_cast<platform::FileChooser *>(nullptr));
    installMainView(nullptr);
    MPreferences::LogFile = 0;
    MMisc::SetProgramFolder(QString());
}

QString TamrikTest::WriteFile(const QString &relative, const QByteArray &content) const {
    const QString path = dir_.path() + QLatin1Char('/') + relative;
    // Creates missing parent folders, so relative may be a path such as sub/six.scm.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return path;
}

QByteArray TamrikTest::ReadFile(const QString &relative) const {
    QFile f(dir_.path() + QLatin1Char('/') + relative);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString &TamrikTest::Terminal() const { return TerminalLog::instance().TerminalBuffer(); }

QString TamrikTest::TerminalBesidesPortOpens() const {
    // With the multiline option ^ matches at each line start, and the pattern takes in the CR LF,
    // so a removed line leaves no blank one behind.
    static const QRegularExpression opened(QStringLiteral("^\\*Serial port .* opened \\(port .*\\)\r\n"),
                                           QRegularExpression::MultilineOption);
    // A copy, so the terminal's own buffer keeps the lines.
    QString rest = Terminal();
    rest.remove(opened);
    return rest;
}

} // namespace testing_support
