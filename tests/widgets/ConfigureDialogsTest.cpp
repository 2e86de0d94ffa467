// The target configuration window: the user's choice of a type asks its
// questions (the program's own filling never does), a value box refuses a
// fifth digit as it is typed, a click in column "A" switches the unit, and
// Cancel of the editor leaves the units as they were.
#include "core/MInitRegs.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "tests/support/TestSupport.h"
#include "ui/FConfigure.h"
#include "ui/widgets/ConfigureDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace MPreferences;

// Drives the target configuration window with real clicks and keys and then checks the global
// preferences it worked on. SetUp writes two controller types with different register files,
// selects the first, sets up one memory unit and lets FConfigure take these values over, in that
// order. InWindow queues the steps, opens the window and ends with the button given, so the checks
// behind it see what OK or Cancel left in the globals.
class ConfigureWindow : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        WriteFile("mctypes.dat", "[ATYPE]\nFAMILY=VELA\nREGDEF=A.SFR\n[BTYPE]\nFAMILY=QZ\nREGDEF=B.SFR\n");
        WriteFile("A.SFR", "SFR 0xFF12 SYSCON\n");
        WriteFile("B.SFR", "SFR 0xFF4A SYSCON0\n");
        ReadMcTypes("mctypes.dat");
        McType = "ATYPE";
        SelectControllerType(McType);
        MemUnitCount = 1;
        MemUnits[0] = MemUnit{};
        MemUnits[0].Name = "XRAM";
        MemUnits[0].ActivateCount = 1;
        MemUnits[0].ActivateRegister[0] = "SYSCON";
        MemUnits[0].SectionCount = 1;
        MemUnits[0].Sections[0].RegionCount = 1;
        // Start and length, not start and end: 0x40000 + 0x10000 - 1 gives the 04FFFF that the
        // list shows.
        MemUnits[0].Sections[0].Regions[0] = {0x40000, 0x10000};
        FConfigure::instance().get_preferences();
    }
    // Opens the window, runs `steps` in it, then leaves it with `button`.
    void InWindow(const std::function<void(FConfigureDialog &)> &steps, const char *button) {
        FConfigureDialog &w = FConfigureDialog::instance();
        // Queued before Open so that it fires in the window's own event loop. The lambda holds its
        // arguments by reference, which relies on Open returning after the closing click.
        QTimer::singleShot(0, &w, [&] {
            steps(w);
            QTest::mouseClick(w.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        });
        w.Open();
    }
};

TEST_F(ConfigureWindow, ChoosingATypeAsksAndOkStoresItWithTheRows) {
    InWindow(
        [&](FConfigureDialog &w) {
            EXPECT_EQ(w.DMCType->currentText(), "ATYPE");
            EXPECT_TRUE(dialogs.shown.isEmpty());
            // The answers are taken by the three boxes that the choice of a type brings up; the
            // count of 3 below proves that none was skipped or added.
            dialogs.msgAnswers.assign({platform::MsgResult::No, platform::MsgResult::No, platform::MsgResult::Yes});
            w.DMCType->setCurrentIndex(1);
            // setCurrentIndex does not send activated, which Qt keeps for the user's own choice,
            // so the signal is sent by hand. Without it no question would be asked.
            emit w.DMCType->activated(1);
            EXPECT_EQ(dialogs.shown.size(), 3);
            EXPECT_EQ(w.TReg[0]->currentText(), "SYSCON0");
            EXPECT_TRUE(w.OReg[0]->isChecked());
            // Five keys are typed: 1234 stays, the 5 is refused with a message, and OK later
            // stores the text as 0x1234.
            QTest::keyClicks(w.TRegValue[0], "12345");
            EXPECT_EQ(w.TRegValue[0]->text(), "1234");
            EXPECT_EQ(dialogs.shown.last(), "No 4 digit hexadezimal value !");
        },
        "BOk");
    EXPECT_EQ(McType, "BTYPE");
    ASSERT_EQ(MInitRegs::InitRegisterCount, 1);
    EXPECT_EQ(MInitRegs::InitRegisters[0].Name, "SYSCON0");
    EXPECT_EQ(MInitRegs::InitRegisters[0].Value, 0x1234);
    EXPECT_TRUE(view.calls.contains("SetControllerType BTYPE"));
}

TEST_F(ConfigureWindow, ColumnClickSwitchesTheUnitAndACancelledEditorChangesNothing) {
    const MemUnit before = MemUnits[0];
    InWindow(
        [&](FConfigureDialog &w) {
            ASSERT_EQ(w.IMemoryList->count(), 1);
            EXPECT_EQ(w.IMemoryList->item(0)->text(), "XRAM          :040000-04FFFF");
            EXPECT_EQ(w.IMemoryActivated->item(0)->text(), " ");
            QListWidget *a = w.IMemoryActivated;
            // Item views take mouse events on their viewport, and visualItemRect gives coordinates
            // there.
            QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, a->visualItemRect(a->item(0)).center());
            EXPECT_EQ(w.IMemoryActivated->item(0)->text(), "X");
            w.IMemoryList->setCurrentRow(0);
            // Must be queued before the click on BMemoryEdit, since that click runs the editor's
            // own event loop and comes back when the editor is closed.
            QTimer::singleShot(0, &w, [] {
                FMemoryDialog &e = FMemoryDialog::instance();
                EXPECT_EQ(e.TName->text(), "XRAM");
                QTest::keyClicks(e.TName, "2");
                QTest::mouseClick(e.findChild<QPushButton *>("BRemoveSection"), Qt::LeftButton);
                EXPECT_EQ(e.ISections->count(), 1);   // nothing selected: nothing removed
                e.ISections->setCurrentRow(0);
                QTest::mouseClick(e.findChild<QPushButton *>("BRemoveSection"), Qt::LeftButton);
                EXPECT_EQ(e.ISections->count(), 0);
                QTest::mouseClick(e.findChild<QPushButton *>("BCancel"), Qt::LeftButton);
            });
            QTest::mouseClick(w.findChild<QPushButton *>("BMemoryEdit"), Qt::LeftButton);
            EXPECT_EQ(w.IMemoryList->count(), 1);
        },
        "BCancel");
    EXPECT_TRUE(MemUnits[0].Activated);
    // The click in the column took effect at once and outlived Cancel. The flag is put back by
    // hand so that the comparison covers the rest of the unit, including the name and the section
    // changed in the editor.
    MemUnits[0].Activated = false;
    EXPECT_EQ(MemUnits[0], before);
    EXPECT_EQ(McType, "ATYPE");
}

} // namespace
