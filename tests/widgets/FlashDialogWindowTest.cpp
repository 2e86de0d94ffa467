// The Flash/OTP window: the password box masks what is typed, shows only
// for the operations that take a password and is empty after every close;
// without a unit for the operation OK cannot be pressed.
#include "core/MMemUnits.h"
#include "tests/support/TestSupport.h"
#include "ui/FFlash.h"
#include "ui/widgets/FlashDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class FlashWindow : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MPreferences::MemUnitCount = 1;
        MPreferences::MemUnits[0] = MPreferences::MemUnit{};
        MPreferences::MemUnits[0].Name = "OTP";
        MPreferences::MemUnits[0].FeatureCount = 1;
        MPreferences::MemUnits[0].Features[0] = "UNPROTECT";
    }
    // Opens the window for the feature, runs `steps` in it, then Cancel.
    void InWindow(const char *feature, const std::function<void(FFlashDialog &)> &steps) {
        FFlashDialog &w = FFlashDialog::instance();
        QTimer::singleShot(0, &w, [&] {
            steps(w);
            QTest::mouseClick(w.findChild<QPushButton *>("BCancel"), Qt::LeftButton);
        });
        w.Open(feature);
    }
};

TEST_F(FlashWindow, ThePasswordIsMaskedShownWhereNeededAndGoneAfterClosing) {
    InWindow("UNPROTECT", [](FFlashDialog &w) {
        EXPECT_EQ(w.windowTitle(), "Unprotect Flash");
        EXPECT_TRUE(w.TPassword->isVisible());
        EXPECT_TRUE(w.LPassword->isVisible());
        EXPECT_FALSE(w.ISections->isVisible());
        EXPECT_EQ(w.TPassword->echoMode(), QLineEdit::Password);
        QTest::keyClicks(w.TPassword, "Secret");
        EXPECT_EQ(FFlash::instance().TPassword, "Secret");
        EXPECT_TRUE(w.BOk->isEnabled());
    });
    EXPECT_EQ(FFlashDialog::instance().TPassword->text(), "");
    EXPECT_EQ(FFlash::instance().TPassword, "");
}

TEST_F(FlashWindow, WithoutAUnitForTheOperationOkCannotBePressed) {
    InWindow("ERASE", [](FFlashDialog &w) {
        EXPECT_EQ(w.windowTitle(), "Erase Sector");
        EXPECT_FALSE(w.TPassword->isVisible());
        EXPECT_EQ(w.ISections->count(), 0);
        EXPECT_FALSE(w.BOk->isEnabled());
    });
}

} // namespace
