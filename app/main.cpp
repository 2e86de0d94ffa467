#include "app/MMain.h"
#include "core/MMisc.h"
#include "core/TerminalLog.h"
#include "platform/widgets/QtPlatform.h"
#include "ui/BatchDialogs.h"
#include "ui/MConnectionCheck.h"
#include "ui/widgets/FTamrik.h"

#include <QApplication>

#include <cstdio>

namespace {
// A batch run's standard error holds the program's own texts: Qt's notes on
// the platform (no display, no runtime folder) are dropped; its errors stay.
void QuietQt(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The terminal's texts as they come, one line end each, for a CI log.
void ToStandardOutput(const QString &text) {
    QByteArray bytes = text.toLocal8Bit();
    bytes.replace("\r\n", "\n");
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv) {
    if (MMain::BatchMode()) {
        qInstallMessageHandler(QuietQt);
        // Nobody watches a batch run: it needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tamrik"));
    // Only ExitProgram ends the program.
    app.setQuitOnLastWindowClosed(false);

    QStringList words = app.arguments();
    words.removeFirst();
    MMisc::SetCommandLine(words.join(QLatin1Char(' ')));

    static BatchDialogs batchDialogs;
    platform::InstallQtServices(!MMain::BatchMode());
    if (MMain::BatchMode()) {
        platform::install(&batchDialogs);
        TerminalLog::instance().SetMirror(ToStandardOutput);
    }

    FTamrik::instance();
    ConnectionCheck::instance().Start();
    MMain::Main();
    return app.exec();
}
