/*
 * Gathers messages in one text buffer and counts its lines by their carriage returns. A message
 * starts a 100 ms single shot unless one is running, and the timeout is passed straight on as the
 * refresh signal. While logging is on, the message is also appended to the log file. Clearing
 * resets buffer and count together, because trimming relies on both.
 */
#include "ui/TerminalLog.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "platform/Platform.h"

#include <QFile>
#include <QLocale>

TerminalLog &TerminalLog::instance() {
    static TerminalLog log;
    return log;
}

TerminalLog::TerminalLog() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TerminalLog::refreshTerminalWindow);
}

int32_t TerminalLog::GetCRLF(const QString &text) { return int32_t(text.count(QLatin1Char('\r'))); }

void TerminalLog::Text2Buffer(const QString &text) {
    terminalLineCount_ += GetCRLF(text);
    terminalBuffer_ += text;
    // A one-line message that raises the count to 1001 drops the oldest line: its text, its \r and
    // the \n after it go, and the count is 1000 again.
    if (terminalLineCount_ > 1000) {
        const qsizetype cr = terminalBuffer_.indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            terminalBuffer_.remove(0, cr + 2);
        --terminalLineCount_;
    }
    // A running timer is left alone, so a steady stream of messages cannot keep pushing the
    // repaint back.
    if (!timer_.isActive())
        timer_.start(100);
    // Messages that contain _LOGFILE in any letter case reach the terminal but not the file.
    if (MPreferences::LogFile == 1 && !text.toUpper().contains(QStringLiteral("_LOGFILE")))
        AppendToLogFile(text);
}

void TerminalLog::AppendToLogFile(const QString &text) {
    QString line = text;
    // A line end that came with the message is cut, because one is added below whether the message
    // had its own or not.
    if (line.endsWith(QStringLiteral("\r\n")))
        line.chop(2);
    // Opened and closed for every message, so nothing is lost when the
    // program ends abruptly.
    QFile f(MMisc::NativePath(MMisc::LogPath(MPreferences::LogFileName)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((line + MMisc::NewLine()).toLatin1());
}

bool TerminalLog::CreateLogFile() {
    QFile f(MMisc::NativePath(MMisc::LogPath(MPreferences::LogFileName)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QDateTime now = platform::Now();
    const QLocale locale;
    const QString nl = MMisc::NewLine();
    const QString header = QStringLiteral("TAMRIK LOG FILE") + nl +
                           QStringLiteral("Date: ") + locale.toString(now.date(), QLocale::ShortFormat) + nl +
                           QStringLiteral("Time: ") + locale.toString(now.time(), QLocale::LongFormat) + nl + nl + nl;
    // Latin-1 yields one byte per QChar, so the character count can be compared with the bytes
    // written.
    return f.write(header.toLatin1()) == header.size();
}

void TerminalLog::ClearTerminal() {
    terminalLineCount_ = 0;
    terminalBuffer_.clear();
    // A refresh still pending is dropped; the pane learns of the clearing from the signal below.
    timer_.stop();
    emit terminalCleared();
}
