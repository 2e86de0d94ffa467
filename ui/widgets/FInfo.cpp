/*
 * Builds a small wait window on first use, whose progress bar callers set directly through
 * XProgress.
 */
#include "ui/widgets/FInfo.h"

#include "ui/MScaleForms.h"
#include "ui/widgets/FormScale.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// Runs before main, so it hands over callbacks instead of the window: a widget cannot be built
// until the application object exists.
const bool registered = [] {
    MScaleForms::RegisterForm(QStringLiteral("FInfo"), [] { FInfo::instance(); },
                              [](double x, double y) { ScaleWidget(&FInfo::instance(), x, y); });
    return true;
}();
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
    // QProgressBar ignores values outside this range and keeps the last one.
    XProgress->setRange(0, 100);
    layout->addWidget(XProgress);
    resize(340, 90);
}
