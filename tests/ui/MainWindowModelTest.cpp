// What the main window shows and decides, without a window: the status-bar
// texts and lights, the port text, which configurable buttons show, the
// recent-script list, the flash guard and the two input loops.
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/MFeatureButtons.h"
#include "ui/MMenuOps.h"
#include "ui/MScriptLists.h"
#include "ui/MStatusBar.h"

using MStatusBar::Light;
using testing_support::TamrikTest;

namespace {

// Checks what the main window would show or decide by calling the modules behind it, without
// building the window. Most tests set global preferences, memory units, kernels or the target
// state, call one function and compare the returned value, the terminal text or the calls noted by
// the view. That state is shared by the whole program, so tests and table rows set or clear what
// they depend on first. The input loops take queued answers, and a queue that ends up empty shows
// that the loop asked for every one of them.
struct StateCase {
    const char *name;
    int16_t state;
    const char *text;   // nullptr: the panel keeps its text
    Light light;
};

class StatusBarState : public ::testing::TestWithParam<StateCase> {};

// A state without a text of its own returns no value, which differs from an empty text: the panel
// then keeps what it showed.
TEST_P(StatusBarState, TextAndLight) {
    const StateCase &c = GetParam();
    const auto text = MStatusBar::StateText(c.state);
    if (c.text)
        EXPECT_EQ(text, std::optional<QString>(QString::fromLatin1(c.text)));
    else
        EXPECT_FALSE(text.has_value());
    EXPECT_EQ(MStatusBar::StateLight(c.state), c.light);
}

// Red stands for 0 and green for 1, and the other codes give yellow, even the unknown 8 and -1.
// Some texts end in a blank, and the comparison is exact: state 4 gives STEP MODE without one,
// state 6 with one.
INSTANTIATE_TEST_SUITE_P(
    States, StatusBarState,
    ::testing::Values(StateCase{"not connected", 0, "NOT CONNECTED", Light::Red},
                      StateCase{"connected", 1, "CONNECTED AND READY", Light::Green},
                      StateCase{"user program", 2, "USER PROGRAM RUNNING", Light::Yellow},
                      StateCase{"go", 3, "DEBUGGING ", Light::Yellow},
                      StateCase{"step", 4, "STEP MODE", Light::Yellow},
                      StateCase{"passing a breakpoint", 5, "DEBUGGING ", Light::Yellow},
                      StateCase{"step from a breakpoint", 6, "STEP MODE ", Light::Yellow},
                      StateCase{"driver", 7, "DRIVER RUNNING", Light::Yellow},
                      StateCase{"eight", 8, nullptr, Light::Yellow},
                      StateCase{"negative", -1, nullptr, Light::Yellow}),
    testing_support::CaseName());

class MainWindowModel : public TamrikTest {};

// Parity 0 gives n, 1 gives o, and both 2 and 7 give e, so e also covers values outside the usual
// range. The K-line suffix is added behind the line settings and ends in a blank.
TEST_F(MainWindowModel, PortTextNamesEveryLineSetting) {
    struct Case {
        int16_t port;
        int32_t baud;
        int16_t parity, data, stop, kline;
        const char *text;
    };
    const Case cases[] = {
        {1, 9600, 0, 8, 1, 0, "COM1-9600,n,8,1"},
        {12, 115200, 1, 7, 2, 0, "COM12-115200,o,7,2"},
        {3, 57600, 2, 8, 1, 0, "COM3-57600,e,8,1"},
        {3, 57600, 7, 8, 1, 0, "COM3-57600,e,8,1"},
        {2, 19200, 0, 8, 1, 1, "COM2-19200,n,8,1 (K-LINE) "},
    };
    for (const Case &c : cases) {
        MPreferences::Port = c.port;
        MPreferences::Baudrate = c.baud;
        MPreferences::Parity = c.parity;
        MPreferences::DataBits = c.data;
        MPreferences::StopBits = c.stop;
        MPreferences::KLine = c.kline;
        EXPECT_EQ(MStatusBar::GetComState(), QString::fromLatin1(c.text));
    }
}

// Appends a unit behind the existing ones, so a test that needs an empty table sets MemUnitCount
// to 0 first.
void AddUnit(std::initializer_list<const char *> features, bool activated = false) {
    using namespace MPreferences;
    MemUnit &u = MemUnits[size_t(MemUnitCount++)];
    // The slot may still hold a unit from before the count was reset. Without this, new features
    // would be added behind the old ones.
    u = MemUnit{};
    u.Activated = activated;
    for (const char *f : features)
        u.Features[size_t(u.FeatureCount++)] = QString::fromLatin1(f);
}

// Collects the names in the order of the button table, whatever order the units list their
// features in.
std::vector<std::string> ShownFlashButtons() {
    const auto v = MFeatureButtons::Compute();
    std::vector<std::string> shown;
    for (int i = 0; i < MFeatureButtons::FlashButtonCount; ++i)
        if (v.flash[size_t(i)])
            shown.emplace_back(MFeatureButtons::FlashButtons()[size_t(i)].name);
    return shown;
}

TEST_F(MainWindowModel, FlashButtonsFollowTheUnitsDriverFeaturesExactly) {
    MPreferences::MemUnitCount = 0;
    EXPECT_TRUE(ShownFlashButtons().empty());

    // Any unit counts, activated or not; a feature shared by two units shows
    // its button once; lower case is another name.
    AddUnit({"ERASE", "program", "CHECKSUM"});
    AddUnit({"LOCK", "ERASE"}, true);
    AddUnit({"Unlock", "STATUS", "PROTECT "});
    // Three buttons remain from three units. ERASE occurs twice but counts once, while program,
    // Unlock and PROTECT with a trailing blank match no feature. CHECKSUM brings no button at all.
    EXPECT_EQ(ShownFlashButtons(), (std::vector<std::string>{"BErase", "BStatus", "BLock"}));

    AddUnit({"PROGRAM", "PROTECT", "UNPROTECT", "UNLOCK"});
    // The fourth unit supplies the exact spellings that were missing, which brings in the four
    // remaining buttons.
    EXPECT_EQ(ShownFlashButtons().size(), 7u);
    MPreferences::MemUnitCount = 0;
}

TEST_F(MainWindowModel, UserScriptButtonsFollowTheirAssignedFlag) {
    using namespace MPreferences;
    for (int i = 0; i < UserScriptCount; ++i) {
        // Every place gets a file and a name, so only the assigned flag can decide which buttons
        // show.
        UserScriptFile[size_t(i)] = QStringLiteral("s%1.scm").arg(i);
        UserScriptName[size_t(i)] = QStringLiteral("Script %1").arg(i);
        UserScriptAssigned[size_t(i)] = i == 2 || i == 7 ? 1 : 0;
    }
    const auto v = MFeatureButtons::Compute();
    for (int i = 0; i < UserScriptCount; ++i)
        EXPECT_EQ(v.userScript[size_t(i)], i == 2 || i == 7) << i;
    EXPECT_EQ(v.userScriptTooltip[7], "Script 7");
}

// The same kernel setup is tried without and with ASC02ASC1, so that one feature makes the
// difference.
TEST_F(MainWindowModel, ChannelSwitchButtonFollowsTheActiveKernel) {
    testing_support::OneKernel({"WRITEBLOCK"});
    EXPECT_FALSE(MFeatureButtons::Compute().asc02asc1);
    testing_support::OneKernel({"WRITEBLOCK", "ASC02ASC1"});
    EXPECT_TRUE(MFeatureButtons::Compute().asc02asc1);
}

// Copies every place, empty ones included, so that the comparisons also cover the unused end of
// the list.
QStringList RecentList() {
    QStringList l;
    for (const QString &f : MPreferences::LastScriptFile)
        l << f;
    return l;
}

TEST_F(MainWindowModel, RecentScriptListMovesAKnownNameToTheHead) {
    using MPreferences::LastScriptFile;
    // Fills 16 of the 17 places. The last one stays empty and is expected to be empty afterwards.
    for (int i = 0; i < 16; ++i)
        LastScriptFile[size_t(i)] = QStringLiteral("f%1.scm").arg(i);
    view.calls.clear();

    // The name moves from place 5 to the head. Places 0 to 4 shift down by one, and everything
    // from place 6 on stays where it was.
    MScriptLists::SetLastScriptFile(QStringLiteral("f5.scm"));
    QStringList expected{"f5.scm", "f0.scm", "f1.scm", "f2.scm", "f3.scm", "f4.scm"};
    for (int i = 6; i < 16; ++i)
        expected << QStringLiteral("f%1.scm").arg(i);
    expected << QString();
    EXPECT_EQ(RecentList(), expected);
    EXPECT_EQ(view.calls.first(), "ShowRecentScriptItem 0 f5.scm");
    // All 16 filled places are reported to the view, although only the first six changed.
    EXPECT_EQ(view.calls.size(), 16);

    // A 17th name drops the oldest; the comparison counts case; the 17th
    // place is never used.
    MScriptLists::SetLastScriptFile(QStringLiteral("F0.scm"));
    EXPECT_EQ(LastScriptFile[0], "F0.scm");
    EXPECT_EQ(LastScriptFile[1], "f5.scm");
    EXPECT_EQ(LastScriptFile[15], "f14.scm");
    EXPECT_TRUE(LastScriptFile[16].isEmpty());
}

TEST_F(MainWindowModel, RecentScriptListFillsFromEmptyAndShowsOnlyFilledPlaces) {
    MPreferences::LastScriptFile.fill(QString());
    view.calls.clear();
    MScriptLists::SetLastScriptFile(QStringLiteral("a.scm"));
    MScriptLists::SetLastScriptFile(QStringLiteral("b.scm"));
    MScriptLists::SetLastScriptFile(QStringLiteral("a.scm"));
    EXPECT_EQ(RecentList().mid(0, 3), (QStringList{"a.scm", "b.scm", QString()}));
    // The first call reports one place and the second two, so the first three entries are skipped.
    // The third call finds a.scm already known and again reports only two.
    EXPECT_EQ(view.calls.mid(3), (QStringList{"ShowRecentScriptItem 0 a.scm", "ShowRecentScriptItem 1 b.scm"}));
}

TEST_F(MainWindowModel, ScriptToRunNeedsTheFileAndForButtonsTheFlag) {
    using namespace MPreferences;
    WriteFile("here.scm", "_delayms 1\r\n");
    UserScriptFile[0] = QStringLiteral("here.scm");
    UserScriptAssigned[0] = 1;
    // The file exists here and only the flag is missing, so the refusal cannot come from the file
    // check.
    UserScriptFile[1] = QStringLiteral("here.scm");
    UserScriptAssigned[1] = 0;
    UserScriptFile[2] = QStringLiteral("gone.scm");
    UserScriptAssigned[2] = 1;
    LastScriptFile.fill(QString());
    LastScriptFile[0] = QStringLiteral("gone.scm");
    LastScriptFile[1] = ProgramDir() + QStringLiteral("/here.scm");

    // The name comes back as it was stored, not as a full path.
    EXPECT_EQ(MScriptLists::UserScriptToRun(0), std::optional<QString>("here.scm"));
    EXPECT_FALSE(MScriptLists::UserScriptToRun(1));
    EXPECT_TRUE(Terminal().isEmpty());   // not assigned: not even an error
    EXPECT_FALSE(MScriptLists::UserScriptToRun(2));
    EXPECT_EQ(Terminal(), "*ERROR: Script File not found\r\n");

    TerminalLog::instance().ClearTerminal();
    // Recent entries have no assigned flag, so only the file's existence counts.
    EXPECT_FALSE(MScriptLists::RecentScriptToRun(0));
    EXPECT_EQ(Terminal(), "*ERROR: Script File not found\r\n");
    EXPECT_EQ(LastScriptFile[0], "gone.scm");   // the entry stays
    EXPECT_EQ(MScriptLists::RecentScriptToRun(1), std::optional<QString>(LastScriptFile[1]));
}

TEST_F(MainWindowModel, FlashGuardRefusesUnlessConnectedAndReady) {
    // Not connected, user program running and driver running: a target that is busy is refused
    // with the same line as one that is not there.
    for (int16_t state : {0, 2, 7}) {
        TerminalLog::instance().ClearTerminal();
        MRunState::SetTargetState(state);
        EXPECT_FALSE(MMenuOps::FlashGuard());
        EXPECT_EQ(Terminal(), "*ERROR: Not connected to Monitor\r\n");
    }
    TerminalLog::instance().ClearTerminal();
    MRunState::SetTargetState(MRunState::Connected);
    EXPECT_TRUE(MMenuOps::FlashGuard());
    EXPECT_TRUE(Terminal().isEmpty());
}

// Reads n bytes from the image, starting at the given address.
QByteArray ImageBytes(int32_t from, int n) {
    QByteArray b;
    for (int32_t a = from; a < from + n; ++a)
        b += char(MMemory::GetByte(a));
    return b;
}

// The number of digits typed, not the value, chooses between bytes and words: 7 fills every byte
// with 07, while 007 is the word 0007 and is stored low byte first as 07 00. In the same way a1B2
// gives B2 A1.
TEST_F(MainWindowModel, FillAsksUntilTheValueIsAtMostFourHexDigits) {
    struct Case {
        const char *name;
        std::vector<QString> answers;   // the input box's answers, in order
        int rejections;                 // "No valid hexadecimal number !" boxes
        QByteArray bytes;               // 1000..1003 afterwards
    };
    const QByteArray untouched(4, char(0));
    // The byte strings carry an explicit length because some contain zero bytes, at which a plain
    // literal would end.
    const std::vector<Case> cases{
        {"one digit fills bytes", {"7"}, 0, QByteArray("\x07\x07\x07\x07", 4)},
        {"three digits fill words", {"007"}, 0, QByteArray("\x07\x00\x07\x00", 4)},
        {"four digits fill words", {"a1B2"}, 0, QByteArray("\xB2\xA1\xB2\xA1", 4)},
        {"five digits are refused", {"12345", "5"}, 1, QByteArray("\x05\x05\x05\x05", 4)},
        {"no number is refused", {"xy", "-1", "C"}, 2, QByteArray("\x0C\x0C\x0C\x0C", 4)},
        {"cancel fills nothing", {""}, 0, untouched},
    };
    for (const Case &c : cases) {
        // Clears what the row before filled in. Otherwise the cancel row would find old bytes
        // instead of zeros.
        MMemory::InitMemory();
        MSelections::ClearSelections();
        MSelections::AddSelection(0x1000, 0x1003);
        dialogs.shown.clear();
        dialogs.inputAnswers.assign(c.answers.begin(), c.answers.end());
        MMenuOps::FillInputLoop();
        // Nothing left over means that the loop went on after each refused answer. The rejection
        // count below shows that it complained once for each of them.
        EXPECT_TRUE(dialogs.inputAnswers.empty()) << c.name;
        EXPECT_EQ(dialogs.shown.count("No valid hexadecimal number !"), c.rejections) << c.name;
        // The prompt is recorded in the same list as the message boxes and has to come first.
        EXPECT_EQ(dialogs.shown.first(), "Fill Value:") << c.name;
        EXPECT_EQ(ImageBytes(0x1000, 4), c.bytes) << c.name;
    }
}

// Seven digits and G1 are refused and asked for again, and an empty answer ends the loop without a
// relocation.
TEST_F(MainWindowModel, RelocationAsksUntilTheAddressIsAtMostSixHexDigits) {
    // Not connected: every relocation that is asked for refuses with the
    // not-connected line, which shows that it was asked for.
    struct Case {
        const char *name;
        std::vector<QString> answers;
        int rejections;   // "No 6-digit hexadecimal number !" boxes
        bool relocated;
    };
    const std::vector<Case> cases{
        {"lower case digits", {"fc00"}, 0, true},
        {"seven digits are refused", {"1234567", "FC00"}, 1, true},
        {"no number is refused", {"G1", "FC00"}, 1, true},
        {"cancel does nothing", {""}, 0, false},
    };
    MRunState::SetTargetState(MRunState::NotConnected);
    for (const Case &c : cases) {
        TerminalLog::instance().ClearTerminal();
        dialogs.shown.clear();
        dialogs.inputAnswers.assign(c.answers.begin(), c.answers.end());
        MMenuOps::RelocateInputLoop();
        EXPECT_TRUE(dialogs.inputAnswers.empty()) << c.name;
        EXPECT_EQ(dialogs.shown.first(), "Relocate Monitor to Address:") << c.name;
        EXPECT_EQ(dialogs.shown.count("No 6-digit hexadecimal number !"), c.rejections) << c.name;
        // The relocation's own refusal is the trace to look for: it appears once an address was
        // accepted and is missing after a cancel.
        EXPECT_EQ(Terminal().contains("*ERROR: Not Connected to Target"), c.relocated) << c.name;
    }
}

} // namespace
