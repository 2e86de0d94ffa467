#include "ui/widgets/FInfo.h"

#include "core/MMain.h"
#include "ui/widgets/FTamrik.h"
#include "ui/widgets/FormScale.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
const bool registered = [] {
    MScaleForms::RegisterForm(QStringLiteral("FInfo"), [] { FInfo::instance(); },
                              [](double x, double y) { ScaleWidget(&FInfo::instance(), x, y); });
    return true;
}();

// Start-up runs before the event loop: let the splash paint, take no input.
void Paint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

class WidgetStartup final : public MMain::StartupWindows {
public:
    void ShowSplash() override {
        FInfo::instance().show();
        Paint();
    }
    void SetProgress(int value) override {
        FInfo::instance().XProgress->setValue(value);
        Paint();
    }
    void HideSplash() override { FInfo::instance().hide(); }
    void SetHelpFile(const QString &path) override { FTamrik::instance().SetHelpFile(path); }
    void SetControllerType(const QString &text) override { FTamrik::instance().TController->setText(text); }
    void SetMemoryPage(int) override {} // the memory view's scroll bar comes with the view
    void ShowMainWindow() override {
        FTamrik::instance().show();
        FTamrik::instance().unsetCursor();
    }
};
} // namespace

FInfo &FInfo::instance() {
    static FInfo *form = new FInfo;
    return *form;
}

FInfo::FInfo() : QWidget(nullptr, Qt::Dialog) {
    setObjectName(QStringLiteral("FInfo"));
    setWindowTitle(QStringLiteral("Launching Tamrik"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please wait while loading Tamrik ..."), this));
    XProgress = new QProgressBar(this);
    XProgress->setObjectName(QStringLiteral("XProgress"));
    XProgress->setRange(0, 100);
    layout->addWidget(XProgress);
    resize(340, 90);
}

void InstallStartupWindows() {
    static WidgetStartup startup;
    MMain::installStartupWindows(&startup);
}
