// The main window's controls against the simulated target: every toolbar
// button and menu item by its object name reaches its procedure, target
// operations are refused while another runs, the status bar and the
// configurable buttons draw what the model decides, and the command line
// hands shell commands to the executor.
#include "core/MKernel.h"
#include "core/MMemUnits.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "shell/MShellcommands.h"
#include "shell/widgets/ShellWindows.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "ui/MMenuOps.h"
#include "ui/MOperationGuard.h"
#include "ui/MStatusBar.h"
#include "ui/widgets/DebugWindow.h"
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/ReportDialogs.h"
#include "ui/widgets/TMemView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <functional>

using testing_support::SimLinkTest;

namespace {

// Presses the main window's controls against a simulated target and checks what each press left
// behind: frames on the link, bytes in memory, selections, boxes shown or terminal text. SetUp
// connects window, shell commands, kernel and link once for a test, while SetUp_Case brings the
// shared state back to a known start and can be called again between presses. Trigger finds a
// control by its object name, and CloseModalSoon, called before it, closes the dialog that the
// press opens and keeps its name. The window and the preferences are global, so some tests put
// back what they change.
class MainWindowActions : public SimLinkTest {
protected:
    // The base class comes first, and the link is started before SetUp_Case, which uses the serial
    // port and clears the target's frames. The unit count goes to 0 and the command box is emptied
    // because both outlive a single test.
    void SetUp() override {
        SimLinkTest::SetUp();
        w = &FTamrik::instance();
        installMainView(w);
        MShellcommands::InitShellCommands();
        testing_support::EmptyKernelFiles(testing_support::OneKernel({"WRITEBLOCK", "READBLOCK", "READWORD"}));
        Start();
        MPreferences::MemUnitCount = 0;
        w->TCommand->setEditText(QString());
        SetUp_Case();
    }
    // Connected, two selected ranges over defined bytes, nothing shown or
    // sent yet.
    void SetUp_Case() {
        // A case may have closed the port, for instance by disconnecting, so it is opened again
        // when needed.
        auto &serial = FComPort::instance().XSerialInterface;
        if (!serial.PortOpen())
            serial.setPortOpen(true);
        MRunState::SetTargetState(MRunState::Connected);
        // Empties the image first, so bytes that an earlier case pasted or filled do not count as
        // defined.
        MMemory::InitMemory();
        for (int32_t a = 0x2000; a < 0x2010; ++a) {
            // Each byte holds the low half of its own address, 0x2009 holds 09, so data that was
            // moved tells where it came from.
            MMemory::PutByte(a, uint8_t(a));
            MMemory::SetDefined(a, true);
        }
        MSelections::ClearSelections();
        // Two ranges with a gap from 0x2004 to 0x2007 that is defined but not selected. Edits must
        // leave the gap alone, and block operations send one frame per range, two in all.
        MSelections::AddSelection(0x2000, 0x2003);
        MSelections::AddSelection(0x2008, 0x200B);
        // Emptied so that a count of 2 after Copy or Cut comes from this case and not from the one
        // before.
        MSelections::SavedSelections = {};
        dialogs.shown.clear();
        // Answers left over from a case would otherwise go to the wrong box in the next.
        dialogs.msgAnswers.clear();
        dialogs.inputAnswers.clear();
        TerminalLog::instance().ClearTerminal();
        // Comes after the steps above so that nothing they may have sent or printed is counted in
        // the checks.
        link_->target().clearFrames();
    }
    // Clicks the toolbar button or triggers the menu item.
    void Trigger(const QString &name) {
        if (auto *button = w->findChild<QToolButton *>(name)) {
            // click() on a disabled button does nothing without a word, so the state is checked
            // first.
            ASSERT_TRUE(button->isEnabled()) << name.toStdString();
            button->click();
        } else if (auto *action = w->findChild<QAction *>(name)) {
            action->trigger();
        } else {
            // A renamed control fails here by its name instead of looking like a procedure that
            // was not reached.
            FAIL() << "no control " << name.toStdString();
        }
    }
    // Counts the frames with this command byte that the target received since they were last
    // cleared.
    int Frames(uint8_t command) const {
        int n = 0;
        for (const sim::Frame &f : link_->target().frames())
            n += f.command == command ? 1 : 0;
        return n;
    }
    // The next modal dialog is closed as soon as it runs; its name is kept.
    void CloseModalSoon() {
        // Cleared first: if no dialog opens, the name stays empty and cannot match by accident.
        modalSeen.clear();
        // Fires in the event loop of the dialog that the next press opens. Rejecting it lets the
        // press return.
        QTimer::singleShot(0, w, [this] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                modalSeen = modal->objectName();
                modal->reject();
            }
        });
    }
    // Object name of the dialog closed last, empty if none was found.
    QString modalSeen;
    FTamrik *w = nullptr;
};

// One row of the table below. For every name in it the state is reset, then answers runs, the
// control is pressed and reached decides, so both functions must stand being called several times.
struct ActionCase {
    QStringList names;                       // controls that share the procedure
    std::function<void()> answers;           // queues the boxes' answers
    std::function<bool()> reached;           // the procedure ran
};

TEST_F(MainWindowActions, EveryControlReachesItsProcedure) {
    const auto &m = MPreferences::MessageBytes;
    const auto none = [] {};
    const auto closeModal = [this] { CloseModalSoon(); };
    // Builds a check that the dialog closed by CloseModalSoon had this object name.
    const auto modal = [this](const char *form) { return [this, form] { return modalSeen == QLatin1String(form); }; };
    // The file chooser was shown once with the caption, and cancelled.
    const auto forget = [this] { files.asked.clear(); };
    // Needs forget to have run before the press, because SetUp_Case does not clear the list of
    // requests and the size must be exactly 1.
    const auto chooser = [this](const char *caption) {
        return [this, caption] { return files.asked.size() == 1 && files.asked[0].caption == QLatin1String(caption); };
    };
    // The view window is not modal and is shared by the Word and Long views, so the caption has to
    // tell them apart.
    const auto viewShows = [](const char *caption) {
        return [caption] {
            return FViewWindow::instance().isVisible() && FViewWindow::instance().windowTitle() == QLatin1String(caption);
        };
    };
    const std::vector<ActionCase> cases{
        {{"BLoad", "UFileLoad"}, forget, chooser("Load File")},
        {{"UFileLoadPreferences"}, forget, chooser("Load preferences")},
        {{"UFileLoadSFRRegisterSet"}, forget, chooser("Load SFR Register Set")},
        {{"UScriptExecute"}, forget, chooser("Load script")},
        {{"BSaveAs", "UFileSave"}, closeModal, modal("FSaveAs")},
        {{"UFileLoadBinary"}, closeModal, modal("FBinFileLoad")},
        {{"UFileSaveBinary"}, closeModal, modal("FBinFileSave")},
        {{"UFilePrint"}, closeModal, modal("FPrint")},
        {{"UFileSavePreferences"}, forget, chooser("Save Preferences")},
        {{"UFileSaveSFRRegisterSet"}, forget, chooser("Save SFR Register Set")},
        {{"BCopy", "UEditCopy"}, none, [] { return MSelections::SavedSelections.SelectionCount == 2; }},
        {{"BCut", "UEditCut"}, none,
         [] { return !MMemory::IsDefined(0x2001) && MMemory::IsDefined(0x2004) && MSelections::SavedSelections.SelectionCount == 2; }},
        {{"BPaste", "UEditPaste"},
         [this] {
             // Fills the saved selections and puts the cursor at the start of page 0x300, which is
             // address 0x3000, as a page has 16 bytes. Pasting keeps the distance between the
             // ranges: 0x2001 goes to 0x3001 and 0x2009 to 0x3009.
             MSelections::SaveSelections();
             w->GotoPage(0x300);
             w->MemoryView->View().CursorRow = 0;
             w->MemoryView->View().CursorColumn = 0;
         },
         [] { return MMemory::GetByte(0x3001) == 0x01 && MMemory::GetByte(0x3009) == 0x09; }},
        {{"UEditAddSelection"}, closeModal, modal("FSelectRange")},
        {{"UEditClearSelections"}, none, [] { return MSelections::SelectionList.SelectionCount == 0; }},
        {{"UEditFill"}, [this] { dialogs.inputAnswers = {"A5"}; },
         [] { return MMemory::GetByte(0x2000) == 0xA5 && MMemory::GetByte(0x2004) == 0x04; }},
        {{"UEditRandomFill"}, none, [] { return !MMemory::IsInSync(0x2000) && MMemory::IsDefined(0x2000); }},
        {{"UEditUnread"}, [] { MMemory::SetInSync(0x2000, true); }, [] { return !MMemory::IsDefined(0x2000); }},
        {{"UViewWord"}, none, viewShows("View Word")},
        {{"UViewLong"}, none, viewShows("View Long")},
        {{"BDebug", "UViewDisassemble"}, [] { FDisassembleWindow::instance().hide(); },
         [] {
             // The window was hidden before the press, so being visible is the work of this
             // control. The first line must be the start of the first selected range.
             const FDisassembleWindow &d = FDisassembleWindow::instance();
             return d.isVisible() && d.IDisassemble->count() > 0 && d.IDisassemble->item(0)->text().startsWith("002000: ");
         }},
        {{"UViewClearTerminal"}, [] { Text2Buffer("old line\r\n"); }, [this] { return Terminal().isEmpty(); }},
        {{"BConfigure", "UTargetConfiguration"}, closeModal, modal("FConfigure")},
        {{"BConnect", "UTargetConnect"}, [this] { dialogs.msgAnswers = {platform::MsgResult::Cancel}; },
         [this] { return dialogs.shown.contains("Please reset your Hardware NOW !"); }},
        {{"BUnconnect", "UTargetDisconnect"}, none, [] { return MRunState::TargetState() == MRunState::NotConnected; }},
        {{"BReconnect", "UTargetReconnect"}, [] { MRunState::SetTargetState(MRunState::NotConnected); },
         [] { return MRunState::TargetState() == MRunState::Connected; }},
        {{"UTargetResetConfig"}, none, [this] { return Terminal().contains("*Reset: BUSCON0="); }},
        {{"BDownload", "UTargetDownload"}, none, [this, &m] { return Frames(m.C_WRITE_BLOCK) == 2; }},
        {{"BUpload", "UTargetUpload"}, none, [this, &m] { return Frames(m.C_READ_BLOCK) == 2; }},
        {{"BCompare", "UTargetCompare"}, none,
         [this, &m] { return Frames(m.C_READ_BLOCK) == 2 && Terminal().contains("*Compare"); }},
        {{"UTargetRelocate"}, none, [this] { return dialogs.shown.contains("Relocate Monitor to Address:"); }},
        // No memory unit holds the selection: programming walks it and programs nothing.
        {{"BProgram"}, [] { testing_support::OneKernel({"CALL", "WRITEBLOCK", "READBLOCK"}); },
         [this] { return Terminal().contains("*IProgram:0 bytes successfully programmed"); }},
        {{"BErase", "BStatus", "BProtect", "BUnprotect", "BLock", "BUnlock"}, closeModal, modal("FFlash")},
        {{"BASC02ASC1"},
         [this] {
             // Adds the feature to the kernel before the press. Cancel then answers the question,
             // which is enough to show that the procedure was reached.
             MKernel::AddFeature("ASC02ASC1", -1);
             dialogs.msgAnswers = {platform::MsgResult::Cancel};
         },
         [this] { return dialogs.shown.contains("Communication from ASC0 to ASC1 !"); }},
        {{"USettingsInterface"}, closeModal, modal("FComPort")},
        {{"USettingsTerminal"}, closeModal, modal("FTerminalSettings")},
        {{"USettingsKernel"}, closeModal, modal("FKernel")},
        {{"USettingsFrontend"}, closeModal, modal("FFrontendSettings")},
        {{"UScriptSelectUserScript"}, closeModal, modal("FAssignScript")},
        {{"BSelectCommand"}, none,
         [] {
             // This window is not modal, so CloseModalSoon cannot see it. Its state is read before
             // it is hidden again for the next control.
             const bool shown = FCommandSelection::instance().isVisible() && !FCommandSelection::instance().isModal();
             FCommandSelection::instance().hide();
             return shown;
         }},
        {{"UHelpAbout"}, closeModal, modal("FAbout")},
    };
    QStringList covered;
    for (const ActionCase &c : cases)
        for (const QString &name : c.names) {
            // Reset per control and not per row; otherwise the second name of a pair would pass on
            // what the first one did.
            SetUp_Case();
            // Must follow SetUp_Case, which empties the answer queues.
            c.answers();
            Trigger(name);
            EXPECT_TRUE(c.reached()) << name.toStdString();
            covered << name;
        }
    // Every button and menu item of the window has its row here (the help,
    // user-script and recent-script entries have tests of their own).
    QStringList controls{"BSelectCommand"};
    // Collects the buttons from the window itself, so a new one without a row in the table makes
    // the test fail.
    for (const QToolButton *b : w->findChild<QToolBar *>("Toolbar")->findChildren<QToolButton *>())
        if (b->objectName().startsWith('B') && !b->objectName().startsWith("BFunc"))
            controls << b->objectName();
    for (const QAction *a : w->menuBar()->findChildren<QAction *>())
        if (a->objectName().startsWith('U') && !a->objectName().startsWith("UScriptLastfile") &&
            a->objectName() != "UHelpContents")
            controls << a->objectName();
    // Guards the search itself: if it found nothing, the loop below would have nothing to check
    // and would pass.
    EXPECT_TRUE(controls.contains("BASC02ASC1") && controls.contains("UTargetRelocate"));
    for (const QString &name : controls)
        EXPECT_TRUE(covered.contains(name)) << name.toStdString();
}

TEST_F(MainWindowActions, TargetOperationsAreRefusedWhileAnotherRuns) {
    // The script exists and is assigned, so the refusals below cannot come from a missing file.
    const QString script = WriteFile("run.scm", "_delayms 1\r\n");
    MPreferences::UserScriptFile[0] = script;
    MPreferences::UserScriptAssigned[0] = 1;
    MPreferences::LastScriptFile[0] = script;
    {
        // Counts as a running operation until the end of this block.
        MOperationGuard::Scope running;
        for (const char *name : {"BDownload", "UTargetUpload", "BConnect", "UTargetRelocate", "BFunc0"})
            Trigger(QString::fromLatin1(name));
        // Called directly, as the entry for a recent script. With the five names above it makes
        // the six refusals counted below.
        w->UScriptLastfile_Click(0);
        // Edits of the image are no target operation.
        Trigger("BCopy");
    }
    EXPECT_EQ(Terminal().count("*ERROR: The link is busy with another target operation\r\n"), 6);
    EXPECT_FALSE(Terminal().contains(">_delayms"));
    EXPECT_TRUE(link_->target().frames().isEmpty());
    // Connect and Relocate both open a box when they run, so an empty list shows that they were
    // stopped before that.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(MSelections::SavedSelections.SelectionCount, 2);
}

TEST_F(MainWindowActions, FlashButtonsNeedTheTargetExceptLock) {
    MRunState::SetTargetState(MRunState::NotConnected);
    for (const char *name : {"BProgram", "BErase", "BStatus", "BProtect", "BUnprotect", "BUnlock"}) {
        SetUp_Case();
        // Has to be set again after SetUp_Case, which leaves the state at Connected.
        MRunState::SetTargetState(MRunState::NotConnected);
        Trigger(QString::fromLatin1(name));
        // Compares the whole terminal: the refusal is printed once and nothing follows it.
        EXPECT_EQ(Terminal(), "*ERROR: Not connected to Monitor\r\n") << name;
        EXPECT_TRUE(dialogs.shown.isEmpty()) << name;
    }
    SetUp_Case();
    MRunState::SetTargetState(MRunState::NotConnected);
    // Lock opens its dialog even without a connection, so something must close it or the press
    // would not return.
    CloseModalSoon();
    Trigger("BLock");
    EXPECT_EQ(modalSeen, "FFlash");
    EXPECT_TRUE(Terminal().isEmpty());
}

TEST_F(MainWindowActions, StatusBarShowsStateLightAndPort) {
    // Set before the state changes, because the port panel is read after that change and must name
    // the K-line.
    MPreferences::KLine = 1;
    MRunState::SetTargetState(MRunState::Stepping);
    EXPECT_EQ(w->StatusPanel[1]->text(), "STEP MODE");
    EXPECT_EQ(w->StatusPanel[2]->text(), "COM1-9600,n,8,1 (K-LINE) ");
    EXPECT_EQ(w->StatusPanel[0]->property("light").toInt(), int(MStatusBar::Light::Yellow));
    // A number that is no known state: the panel keeps the text it had.
    MRunState::SetTargetState(42);
    EXPECT_EQ(w->StatusPanel[1]->text(), "STEP MODE");
    MRunState::SetTargetState(MRunState::NotConnected);
    EXPECT_EQ(w->StatusPanel[1]->text(), "NOT CONNECTED");
    EXPECT_EQ(w->StatusPanel[0]->property("light").toInt(), int(MStatusBar::Light::Red));
    EXPECT_FALSE(w->StatusPanel[0]->pixmap().isNull());
    // The setting is global and would show in the port text of later tests.
    MPreferences::KLine = 0;
}

TEST_F(MainWindowActions, HiddenButtonsKeepTheirNeighboursPlaces) {
    using namespace MPreferences;
    // isVisible is false for children of a hidden window, so the window has to be on screen.
    w->show();
    MemUnitCount = 1;
    MemUnits[0] = MemUnit{};
    // Gives the unit all seven flash features; the index also counts FeatureCount up, so each name
    // goes into the next free slot.
    for (const char *f : {"PROGRAM", "ERASE", "STATUS", "PROTECT", "UNPROTECT", "LOCK", "UNLOCK"})
        MemUnits[0].Features[size_t(MemUnits[0].FeatureCount++)] = QString::fromLatin1(f);
    // First all buttons are shown, to learn where they stand.
    UserScriptAssigned.fill(1);
    UserScriptName[3] = QStringLiteral("Flash and verify");
    w->RefreshFeatureButtons();
    // Layout changes are carried out when events are processed; read earlier, the positions could
    // be old ones.
    QApplication::processEvents();
    const int eraseX = w->FlashButton[1]->x(), func0X = w->BFunc[0]->x(), func7X = w->BFunc[7]->x();
    EXPECT_EQ(w->BFunc[3]->toolTip(), "Flash and verify");

    MemUnits[0].FeatureCount = 1;   // PROGRAM only
    UserScriptAssigned.fill(0);
    // Leaves the last button alone in its row, the case where a closed-up gap would move it
    // furthest.
    UserScriptAssigned[7] = 1;
    w->RefreshFeatureButtons();
    QApplication::processEvents();
    EXPECT_TRUE(w->FlashButton[0]->isVisible());
    EXPECT_FALSE(w->FlashButton[1]->isVisible());
    EXPECT_FALSE(w->BFunc[0]->isVisible());
    EXPECT_TRUE(w->BFunc[7]->isVisible());
    // A hidden button still holds its place: Erase and the first script button have not moved, and
    // neither has the last one, which is still visible.
    EXPECT_EQ(w->FlashButton[1]->x(), eraseX);
    EXPECT_EQ(w->BFunc[0]->x(), func0X);
    EXPECT_EQ(w->BFunc[7]->x(), func7X);
    EXPECT_FALSE(w->BASC02ASC1->isVisible());
    // A preferences read shows a user-script button as it reads its line.
    w->ShowUserScriptButton(0, QStringLiteral("Erase all"));
    QApplication::processEvents();
    EXPECT_TRUE(w->BFunc[0]->isVisible());
    EXPECT_EQ(w->BFunc[0]->toolTip(), "Erase all");
    // Back to no units, as SetUp leaves it.
    MemUnitCount = 0;
    w->hide();
}

TEST_F(MainWindowActions, ScriptButtonsAndRecentEntriesRunTheirScript) {
    const QString script = WriteFile("hello.scm", "_delayms 1\r\n");
    // Empties the list of recent scripts and then hides its menu entries, so that list and menu
    // agree before the first run.
    MPreferences::LastScriptFile.fill(QString());
    w->HideRecentScriptItems();
    // A bare file name, which must be found in the program folder when the button is pressed.
    MPreferences::UserScriptFile[2] = QStringLiteral("hello.scm");
    MPreferences::UserScriptAssigned[2] = 1;
    w->BFunc[2]->click();
    EXPECT_TRUE(Terminal().contains(">_delayms 1"));
    EXPECT_EQ(MPreferences::LastScriptFile[0], "hello.scm");
    EXPECT_TRUE(w->UScriptLastfile[0]->isVisible());
    EXPECT_EQ(w->UScriptLastfile[0]->text(), "hello.scm");
    EXPECT_FALSE(w->UScriptLastfile[1]->isVisible());

    TerminalLog::instance().ClearTerminal();
    // Goes to the front and moves hello.scm to entry 1. The file does not exist, so running entry
    // 0 prints the error and leaves the order as it is.
    w->SetLastScriptFile(QStringLiteral("gone.scm"));
    w->UScriptLastfile[0]->trigger();
    EXPECT_EQ(Terminal(), "*ERROR: Script File not found\r\n");
    // Running entry 1 brings it back to the front: gone, hello becomes hello, gone, and the menu
    // texts follow.
    w->UScriptLastfile[1]->trigger();
    EXPECT_TRUE(Terminal().contains(">_delayms 1"));
    EXPECT_EQ(MPreferences::LastScriptFile[0], "hello.scm");
    EXPECT_EQ(MPreferences::LastScriptFile[1], "gone.scm");
    EXPECT_EQ(w->UScriptLastfile[1]->text(), "gone.scm");
}

TEST_F(MainWindowActions, TypedShellCommandRunsThroughTheExecutor) {
    // The keys are meant for the command line of a window that is on screen.
    w->show();
    QTest::keyClicks(w->TCommand->lineEdit(), "_download");
    QTest::keyClick(w->TCommand->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(Terminal().startsWith(">_download\r\n"));
    // One block for each of the two selected ranges.
    EXPECT_EQ(Frames(MPreferences::MessageBytes.C_WRITE_BLOCK), 2);
    EXPECT_EQ(w->TCommand->currentText(), "");
    // The command was taken into the history and the line itself was emptied for the next one.
    ASSERT_EQ(w->TCommand->count(), 1);
    EXPECT_EQ(w->TCommand->itemText(0), "_download");

    // Raw bytes are sent, not taken for a command; the history keeps 50.
    QTest::keyClicks(w->TCommand->lineEdit(), ":55");
    QTest::keyClick(w->TCommand->lineEdit(), Qt::Key_Return);
    // The two digits were sent as one byte, and the history still has its single entry.
    EXPECT_TRUE(link_->sent().endsWith("\x55"));
    EXPECT_EQ(w->TCommand->count(), 1);

    // A command holding a password runs, masked in the echo, and is not kept.
    QTest::keyClicks(w->TCommand->lineEdit(), "_protect IFLASH,Geheim12");
    QTest::keyClick(w->TCommand->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(Terminal().contains(">_protect IFLASH,****\r\n"));
    EXPECT_FALSE(Terminal().contains("Geheim12"));
    // The echo is masked, and the history does not hold the command either, since it could be
    // called up from there in clear text.
    ASSERT_EQ(w->TCommand->count(), 1);
    EXPECT_EQ(w->TCommand->itemText(0), "_download");
    // With _download already there, 50 more make 51, so the oldest entry drops out. New ones go on
    // top, which puts number 49 at row 0 and number 0 at row 49.
    for (int i = 0; i < 50; ++i)
        w->shellcommand_add(QStringLiteral("_delayms %1").arg(i));
    EXPECT_EQ(w->TCommand->count(), 50);
    EXPECT_EQ(w->TCommand->itemText(0), "_delayms 49");
    EXPECT_EQ(w->TCommand->itemText(49), "_delayms 0");
    w->hide();
}

// Takes the addresses that would otherwise open in the desktop's viewer and keeps them in order.
// QDesktopServices calls the slot by its name, so the class needs Q_OBJECT, and as it is declared
// in a source file, the moc include at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The name must match the string passed to setUrlHandler.
    void open(const QUrl &url) { opened << url; }
};

TEST_F(MainWindowActions, HelpOpensTheShippedDocumentOrSaysThereIsNone) {
    UrlRecorder viewer;
    // Applies to the whole process for file addresses. It is taken out again at the end, as the
    // recorder lives no longer than this test.
    QDesktopServices::setUrlHandler("file", &viewer, "open");
    // The path is set while no such file exists. The same path works once the file is written, so
    // the check is made at each press and not here.
    w->SetHelpFile(ProgramDir() + "/tamrik.html");
    Trigger("UHelpContents");
    EXPECT_TRUE(viewer.opened.isEmpty());
    // The size is asserted first because the next line reads entry 0.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("No help file found"));

    const QString help = WriteFile("tamrik.html", "<html></html>");
    Trigger("UHelpContents");
    // Exactly one address: the first press, without a file, opened nothing.
    EXPECT_EQ(viewer.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
    QDesktopServices::unsetUrlHandler("file");
}

} // namespace

#include "MainWindowActionsTest.moc"
