/*
 * Sorts an entered line by its first character and either runs it as a shell command or sends it
 * byte by byte to the serial port. Enter holds the operation guard until it returns, so the whole
 * command or transmission counts as one operation.
 */
#include "ui/MCommandLine.h"

#include "core/MMisc.h"
#include "core/TerminalLog.h"
#include "link/FComPort.h"
#include "ui/MOperationGuard.h"

namespace MCommandLine {

void shellcommand_add(QStringList &history, const QString &command) {
    history.prepend(command);
    while (history.size() > HistorySize)
        history.removeLast();
}

Kind KindOf(const QString &line) {
    if (line.startsWith(QLatin1Char('_')))
        return Kind::ShellCommand;
    if (line.startsWith(QLatin1Char(':')))
        return Kind::RawBytes;
    return Kind::Text;
}

namespace {
void Send(const QString &line) {
    FComPort &port = FComPort::instance();
    const QString sending = QStringLiteral("-> SENDING: ");
    if (KindOf(line) == Kind::RawBytes) {
        const QString h = line.mid(1);
        // Pairs are taken at fixed positions, so ":0AZZ1B" sends 0A and 1B, and ":0A1" sends only
        // 0A.
        for (qsizetype i = 0; i + 1 < h.size(); i += 2) {
            const int32_t v = MMisc::HexToLong(h.mid(i, 2));
            if (v < 0)
                continue;
            port.SSSend(uint8_t(v));
            Text2Buffer(sending + MMisc::HexPad(v, 2) + MMisc::NewLine());
        }
        return;
    }
    Text2Buffer(sending + line + MMisc::NewLine());
    const QByteArray bytes = line.toLatin1();
    for (char b : bytes)
        port.SSSend(uint8_t(b));
}

} // namespace

void Enter(const QString &line, QStringList &history, const std::function<void(const QString &)> &execute,
           const std::function<bool(const QString &)> &holdsPassword) {
    if (MOperationGuard::RefuseWhileRunning())
        return;
    MOperationGuard::Scope operation;
    if (KindOf(line) == Kind::ShellCommand) {
        // Without a holdsPassword function every shell command is kept. The entry is made before
        // the command runs.
        if (!holdsPassword || !holdsPassword(line))
            shellcommand_add(history, line);
        execute(line);
    } else {
        Send(line);
    }
}

} // namespace MCommandLine
