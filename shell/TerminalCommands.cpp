/*
 * Carries out the commands for raw bytes and modem lines on the port and for the log file. Send
 * and SendFile both prepare a complete byte array before SendBytes passes it on, stopping at the
 * first byte refused. The log commands share MRunState::LogFileName and the MPreferences::LogFile
 * switch; the path is worked out afresh at each use, so a new name takes effect with the next
 * write. Printed and logged lines are built by the same PrintText.
 */
#include "shell/TerminalCommands.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "link/FComPort.h"
#include "link/MBaudrate.h"
#include "link/MConnect.h"
#include "shell/MExecutor.h"
#include "shell/MVariables.h"

#include <QFile>
#include <algorithm>

namespace MCommands::Shell {

namespace {

using MVariables::ScriptVariables;

QString LogFilePath() { return MMisc::NativePath(MMisc::LogPath(MRunState::LogFileName)); }

void LogFileNotWritten(CommandCall &c) {
    Line(QStringLiteral("*ERROR: Log file ") + MMisc::LogPath(MRunState::LogFileName) +
         QStringLiteral(" cannot be written"));
    c.handlerResult = -1;
}

// The pieces of _print and _writelogfile.
QString PrintText(const CommandCall &c) { return PieceText(c, {4, QString(), true}); }

// Sends the bytes one by one; a port that refuses one ends the command
// there, with the one message the byte layer showed.
void SendBytes(CommandCall &c, const QByteArray &bytes) {
    FComPort &port = FComPort::instance();
    for (const char b : bytes)
        if (!port.SSSend(uint8_t(b))) {
            c.handlerResult = -1;
            return;
        }
}

} // namespace

// ---- Terminal --------------------------------------------------------------

void Send(CommandCall &c) {
    const QString &t = c.text(0);
    if (Busy(c))
        return;
    // Text without a leading colon goes out as Latin-1 characters; the colon itself is not sent.
    if (!t.startsWith(QLatin1Char(':')))
        return SendBytes(c, t.toLatin1());
    // Pairs of hexadecimal digits; an invalid pair and a lone last digit are skipped.
    QByteArray bytes;
    // For ":4G1F2" the pair 4G is invalid, 1F is appended and the lone 2 never enters the loop, so
    // one byte is sent.
    for (qsizetype i = 1; i + 1 < t.size(); i += 2) {
        const int32_t b = MMisc::HexToLong(t.mid(i, 2));
        if (b >= 0)
            bytes.append(char(b));
    }
    SendBytes(c, bytes);
}

void SendFile(CommandCall &c) {
    if (!MMisc::FileExists(c.text(0), false))
        return Reject(c);
    // This comes before the open, so a refused file is never opened; it counts as a failed
    // operation, not as a bad line.
    if (MMisc::RefuseSpecialFile(MMisc::AppPath(c.text(0)), false)) {
        c.handlerResult = -1;
        return;
    }
    QFile f(MMisc::NativePath(MMisc::AppPath(c.text(0))));
    if (!f.open(QIODevice::ReadOnly))
        return Reject(c);
    const QByteArray bytes = f.readAll();
    f.close();
    // Tested after the file is read, so a missing or unreadable file is rejected even while the
    // link is busy.
    if (Busy(c))
        return;
    SendBytes(c, bytes);
}

void SetP(CommandCall &c) {
    const QString signal = c.text(0).toUpper();
    // Each modem line has two names: RTS or RESET selects 0, DTR or BSL selects 1, and -1 marks an
    // unknown name.
    const int16_t line = (signal == QLatin1String("RTS") || signal == QLatin1String("RESET")) ? 0
                         : (signal == QLatin1String("DTR") || signal == QLatin1String("BSL")) ? 1
                                                                                               : -1;
    const int16_t level = c.text(1) == QLatin1String("0") ? 0 : c.text(1) == QLatin1String("1") ? 1 : -1;
    if (line < 0 || level < 0)
        return Reject(c);
    FComPort::instance().setPort(line, level);
}

void SetBaudrate(CommandCall &c) {
    int32_t rate = c.arg(0).DecimalValue;
    // Rates missing from the port's own list are rejected before anything is changed.
    if (std::find(FComPort::BaudRates.begin(), FComPort::BaudRates.end(), rate) == FComPort::BaudRates.end())
        return Reject(c);
    c.handlerResult = MCommands::SetBaudrate(rate);
}

void OpenPort(CommandCall &) { MCommands::OpenComPort(); }

// ---- Log file --------------------------------------------------------------

void LogFileSwitch(CommandCall &c) {
    int32_t on = -1;
    if (c.arg(0).IsVariable) {
        const int32_t v = ScriptVariables[size_t(c.arg(0).VariableIndex)];
        // Any positive variable switches the log on, so %1 holding 5 works, although a literal 5
        // is rejected below.
        on = v > 0 ? 1 : v == 0 ? 0 : -1;
    } else {
        const QString s = c.text(0).toUpper();
        on = (s == QLatin1String("1") || s == QLatin1String("ON"))    ? 1
             : (s == QLatin1String("0") || s == QLatin1String("OFF")) ? 0
                                                                      : -1;
    }
    if (on < 0)
        return Reject(c);
    MPreferences::LogFile = on;
}

void SetLogFile(CommandCall &c) {
    MRunState::LogFileName = c.text(0);
    MPreferences::LogFile = 1;
    if (c.count() >= 2) {
        // APPEND keeps the existing contents, so the file is not touched here; without it the file
        // is emptied at once.
        if (c.text(1).toUpper() != QLatin1String("APPEND"))
            Reject(c);
        return;
    }
    QFile f(LogFilePath());
    // The order matters: opening with Truncate empties the file, so the check for special files
    // must come first.
    if (MMisc::RefuseSpecialFile(MMisc::LogPath(MRunState::LogFileName), true) ||
        !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        LogFileNotWritten(c);
}

void WriteLogFile(CommandCall &c) {
    // The text is built before the file is opened, as its pieces may need reads from the target.
    const QString text = PrintText(c);
    QFile f(LogFilePath());
    // Latin-1 gives one byte per character, so a full write is the text's length plus 2 for the
    // line end; "abc" must report 5. A shorter count is reported as a failure.
    if (MMisc::RefuseSpecialFile(MMisc::LogPath(MRunState::LogFileName), true) ||
        !f.open(QIODevice::WriteOnly | QIODevice::Append) ||
        f.write((text + MMisc::NewLine()).toLatin1()) != text.size() + 2)
        LogFileNotWritten(c);
}

void Print(CommandCall &c) { Line(PrintText(c)); }

} // namespace MCommands::Shell
