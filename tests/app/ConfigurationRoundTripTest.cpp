// A memory unit made in the configuration windows by keys and clicks (the
// editor and its three small dialogs opened from it) is written at exit and
// read back at the next start, equal field by field.
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MainView.h"
#include "tests/app/StartAndExit.h"
#include "ui/FConfigure.h"
#include "ui/widgets/ConfigureDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

using MPreferences::MemUnit;
using MPreferences::MemUnits;

class ConfigurationRoundTrip : public testing_support::StartAndExitTest {
protected:
    void SetUp() override {
        StartAndExitTest::SetUp();
        WriteFile("mctypes.dat", "[MKARDU_BB]\nFAMILY=VELA\nREGDEF=SFRDEF\\K.SFR\nMEMDEF=MEMDEF\\K.MEM\n");
        WriteFile("SFRDEF/K.SFR", "SFR 0xFF12 SYSCON\n");
        WriteFile("DRV/FLASH.HEX", ":00000001FF\n");
    }
    // Runs `steps` once the modal window that `click` opens is up.
    static void ClickThen(QWidget *window, const char *button, std::function<void()> steps) {
        QTimer::singleShot(0, window, std::move(steps));
        QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    // Into a box of the active window, so that moving on leaves the last box.
    static void Type(QWidget *window, const char *box, const char *text) {
        if (!window->isActiveWindow()) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        auto *edit = window->findChild<QLineEdit *>(QLatin1String(box));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
    }
    static void Choose(QWidget *window, const char *box, const QString &item) {
        auto *combo = window->findChild<QComboBox *>(QLatin1String(box));
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

TEST_F(ConfigurationRoundTrip, AUnitMadeInTheWindowsComesBackAfterARestart) {
    MMain::Main();
    ASSERT_EQ(MPreferences::MemUnitCount, 0);
    FConfigureDialog &configure = FConfigureDialog::instance();
    bool editorShown = false;
    QTimer::singleShot(0, &configure, [&] {
        ClickThen(&configure, "BMemoryAdd", [&] {
            FMemoryDialog &e = FMemoryDialog::instance();
            editorShown = e.isVisible();
            Type(&e, "TName", "BOOTFLASH");
            Type(&e, "TBlank", "A5");
            Type(&e, "TBurstsize", "40");
            Choose(&e, "DType", "IFLASH");
            Choose(&e, "DDriverMode", "Pravok");
            ClickThen(&e, "BAddSection", [] {
                QWidget *d = &FMemoryRegionsDialog::instance();
                Type(d, "TStartaddress", "4000");
                Type(d, "TLength", "1000");
                Type(d, "TMapStartAddress", "C04000");
                Type(d, "TMapRegister", "SYSCON");
                Type(d, "TMapMask", "10");
                QTest::mouseClick(d->findChild<QPushButton *>("BOk"), Qt::LeftButton);
            });
            ClickThen(&e, "BAddActivate", [] {
                QWidget *d = &FMemoryActivateDialog::instance();
                Type(d, "TActivateRegister", "FF0C");
                Type(d, "TActivateMask", "400");
                QTest::mouseClick(d->findChild<QPushButton *>("BOk"), Qt::LeftButton);
            });
            ClickThen(&e, "BAddFeature", [] {
                QWidget *d = &FMemoryFeatureDialog::instance();
                Choose(d, "DFeature", "ERASE");
                QTest::mouseClick(d->findChild<QPushButton *>("BOk"), Qt::LeftButton);
            });
            // The path box still has the focus: OK takes it first.
            Type(&e, "TDriverPath", "DRV\\FLASH.HEX");
            QTest::mouseClick(e.findChild<QPushButton *>("BOk"), Qt::LeftButton);
        });
        QTest::mouseClick(configure.findChild<QPushButton *>("BOk"), Qt::LeftButton);
    });
    FConfigure::instance().get_preferences();
    configure.Open();
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(dialogs.shown, QStringList{}) << dialogs.shown.join("|").toStdString();
    ASSERT_EQ(MPreferences::MemUnitCount, 1);
    const MemUnit made = MemUnits[0];
    EXPECT_EQ(made.Name, "BOOTFLASH");
    EXPECT_EQ(made.Type, "IFLASH");
    EXPECT_EQ(made.Blank, 0xA5);
    EXPECT_EQ(made.BurstSize, 0x40);
    EXPECT_EQ(made.DriverPath, "DRV\\FLASH.HEX");
    EXPECT_EQ(made.DriverMode, MPreferences::DriverModePravok);
    ASSERT_EQ(made.SectionCount, 1);
    EXPECT_EQ(made.Sections[0].Regions[0],
              (MPreferences::MemRegion{0x4000, 0x1000, true, 0xC04000, QStringLiteral("SYSCON"), 0x10, false}));
    ASSERT_EQ(made.ActivateCount, 1);
    EXPECT_EQ(made.ActivateRegister[0], "FF0C");
    EXPECT_EQ(made.ActivateMask[0], 0x400);
    ASSERT_EQ(made.FeatureCount, 1);
    EXPECT_EQ(made.Features[0], "ERASE");
    EXPECT_EQ(FConfigure::instance().IMemoryList, QStringList{"BOOTFLASH     :004000-004FFF"});

    Exit();
    MPreferences::MemUnitCount = 0;
    MemUnits[0] = MemUnit{};
    // Loading the forms at the end of start-up made the main window the
    // view; the restart reports to the test's view again, no window shown.
    installMainView(&view);
    MMain::Main();
    ASSERT_EQ(MPreferences::MemUnitCount, 1);
    EXPECT_EQ(MemUnits[0], made);
    Exit();
}

} // namespace
