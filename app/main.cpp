#include "app/MMain.h"
#include "core/MMisc.h"
#include "platform/widgets/QtPlatform.h"
#include "ui/BatchDialogs.h"
#include "ui/MConnectionCheck.h"
#include "ui/widgets/FTamrik.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Nobody watches a batch run: it needs no display.
    if (MMain::BatchMode() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tamrik"));
    // Only ExitProgram ends the program.
    app.setQuitOnLastWindowClosed(false);

    QStringList words = app.arguments();
    words.removeFirst();
    MMisc::SetCommandLine(words.join(QLatin1Char(' ')));

    static BatchDialogs batchDialogs;
    platform::InstallQtServices(!MMain::BatchMode());
    if (MMain::BatchMode())
        platform::install(&batchDialogs);

    FTamrik::instance();
    ConnectionCheck::instance().Start();
    MMain::Main();
    return app.exec();
}
