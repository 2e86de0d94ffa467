// The SFR pane of the main window: it shows the current set's lines, keys
// and the REMOVE button reach the set, the tab strip switches sets, and
// REFRESH reads the members from the simulated target.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/SfrPane.h"

#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Each test starts with a table of three registers, BUSCON0, PSW and SYSCON at indexes 0, 1 and 2,
// and with all three in the first set. The tests use these indexes directly.
class SfrPaneWindow : public testing_support::SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        w = &FTamrik::instance();
        // The window is a shared instance, made the main view for the length of the test. TearDown
        // takes it out again before the base class cleans up.
        installMainView(w);
        pane = w->findChild<SfrPane *>(QStringLiteral("SfrPane"));
        ASSERT_NE(pane, nullptr);
        // The table is emptied first, so that the registers added next get the indexes 0 to 2.
        MPreferences::SfrCount = 0;
        testing_support::AddSfr("BUSCON0", 0xFF0C);
        testing_support::AddSfr("PSW", 0xFF10);
        testing_support::AddSfr("SYSCON", 0xFF12);
        MPreferences::RefreshSfr = 0;
        for (int16_t i = 0; i < 3; ++i)
            MSfr::AddSfr(i);
    }
    void TearDown() override {
        installMainView(nullptr);
        SimLinkTest::TearDown();
    }
    // Gives the first word of each line, the register's name, so the order can be compared
    // whatever the values are.
    QStringList Shown() const {
        QStringList r;
        for (int i = 0; i < pane->ISfr->count(); ++i)
            r << pane->ISfr->item(i)->text().section(QLatin1Char(' '), 0, 0);
        return r;
    }
    FTamrik *w = nullptr;
    SfrPane *pane = nullptr;
};

TEST_F(SfrPaneWindow, KeysRemoveMoveAndCopyLines) {
    EXPECT_EQ(Shown(), (QStringList{"BUSCON0", "PSW", "SYSCON"}));
    pane->ISfr->setCurrentRow(0);
    // The line changes places with the one below and stays the current one. The Ctrl+Up presses
    // that follow therefore move the same line back.
    QTest::keyClick(pane->ISfr, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Shown(), (QStringList{"PSW", "BUSCON0", "SYSCON"}));
    EXPECT_EQ(pane->ISfr->currentRow(), 1);
    QTest::keyClick(pane->ISfr, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(pane->ISfr, Qt::Key_Up, Qt::ControlModifier);   // first line: nothing
    EXPECT_EQ(Shown(), (QStringList{"BUSCON0", "PSW", "SYSCON"}));

    pane->ISfr->clearSelection();
    pane->ISfr->item(0)->setSelected(true);
    pane->ISfr->item(2)->setSelected(true);
    QTest::keyClick(pane->ISfr, Qt::Key_C, Qt::ControlModifier);
    // A line is the name padded to 23 characters, then the address in six digits and the value in
    // four.
    EXPECT_EQ(platform::clipboard().GetText(), "BUSCON0                00FF0C 0000\r\nSYSCON                 00FF12 0000\r\n");
    QTest::keyClick(pane->ISfr, Qt::Key_Delete);
    EXPECT_EQ(Shown(), QStringList{"PSW"});
    EXPECT_EQ(MSfr::SfrSets[0].Count, 1);
}

TEST_F(SfrPaneWindow, TabsSwitchSetsAndShowTheirCaptions) {
    MSfr::AddSfrToSet(2, 2);
    MSfr::SetSfrSetTitle(2, "Control");
    // The tab shows just the first four characters of the title.
    EXPECT_EQ(pane->XSFRReg->tabText(2), "Cont");
    // Sending the signal does not move the tab bar by itself, so the index checked below shows
    // that the pane sets it.
    emit pane->XSFRReg->tabBarClicked(2);
    EXPECT_EQ(MSfr::CurrentSfrSet, 2);
    EXPECT_EQ(Shown(), QStringList{"SYSCON"});
    EXPECT_EQ(pane->XSFRReg->currentIndex(), 2);
}

TEST_F(SfrPaneWindow, RefreshReadsTheTargetsValues) {
    sim::SimOptions o = Running();
    // The simulated target gets values for PSW and SYSCON only, and these are the two lines
    // checked after the refresh.
    o.words = {{0xFF10, 0x0800}, {0xFF12, 0xE204}};
    Start(o);
    testing_support::OneKernel({"READWORD"});
    MRunState::SetTargetState(MRunState::Connected);
    QTest::mouseClick(pane->BRefresh, Qt::LeftButton);
    EXPECT_EQ(pane->ISfr->item(1)->text(), "PSW                    00FF10 0800");
    EXPECT_EQ(pane->ISfr->item(2)->text(), "SYSCON                 00FF12 E204");
}

} // namespace

#include "ui/widgets/SfrDialogs.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

TEST_F(SfrPaneWindow, ChooserSearchAndOkAddToTheCurrentSet) {
    // Empties the set that SetUp filled, so the lines shown at the end come from the chooser
    // alone.
    MSfr::InitSfrSets();
    FSfr &c = FSfr::instance();
    c.get_preferences();
    ASSERT_EQ(c.ISfr->count(), 3);
    // The search ignores case and finds the text anywhere in a name: "con" matches BUSCON0 and
    // SYSCON but not PSW.
    QTest::keyClicks(c.TSearch, "con");
    QTest::keyClick(c.TSearch, Qt::Key_Return);
    ASSERT_EQ(c.ISfr->count(), 2);
    c.ISfr->item(0)->setSelected(true);
    c.ISfr->item(1)->setSelected(true);
    QTest::mouseClick(c.BOk, Qt::LeftButton);
    EXPECT_EQ(Shown(), (QStringList{"BUSCON0", "SYSCON"}));
}

TEST_F(SfrPaneWindow, EditorDoubleClickWrapsAFieldAndOkWritesTheImage) {
    // Gives SYSCON a first field two bits wide. This is done before the editor is pointed at the
    // register, so that the field's box is there to click.
    MPreferences::SfrTable[2].BitWidth[0] = 2;
    FSFRChange &e = FSFRChange::instance();
    e.SetSfrIndex(2);
    e.show();
    QLineEdit *box = e.TBitValue[0];
    ASSERT_TRUE(box->isVisible());
    QTest::mouseDClick(box, Qt::LeftButton);
    // The field is shown in binary, one digit for each bit. It lies at the bottom of the register,
    // so 01 makes the whole value 0001.
    EXPECT_EQ(box->text(), "01");
    EXPECT_EQ(e.TValue->text(), "0001");
    e.TValue->setFocus();
    e.TValue->selectAll();
    // The fifth digit is refused, but the four before it stay. The six-digit address boxes differ:
    // they drop the whole entry.
    QTest::keyClicks(e.TValue, "12345");
    EXPECT_EQ(dialogs.shown.last(), "No 4-digit hexadezimal number !");
    EXPECT_EQ(e.TValue->text(), "1234");
    QTest::mouseClick(e.BOk, Qt::LeftButton);
    // OK writes the word into the memory image low byte first: 1234 puts 34 at 0xFF12 and 12 at
    // 0xFF13.
    EXPECT_EQ(MMemory::GetByte(0xFF12), 0x34);
    EXPECT_EQ(MMemory::GetByte(0xFF13), 0x12);
    EXPECT_FALSE(e.isVisible());
}

} // namespace
