#include "core/TerminalLog.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "platform/Platform.h"

#include <QFile>
#include <QLocale>
#include <algorithm>

namespace {

// The locale's long time form without its time-zone field (and the blank
// that set it apart): the time as the clock shows it.
QString WithoutTimeZone(const QString &format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) {
            out += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
            ++i;
        if (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        else
            while (i + 1 < format.size() && format[i + 1] == QLatin1Char(' '))
                ++i;
    }
    return out.trimmed();
}

} // namespace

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
    if (mirror_)
        mirror_(text);
    terminalLineCount_ += GetCRLF(text);
    terminalBuffer_ += text;
    if (terminalLineCount_ > 1000) {
        const qsizetype cr = terminalBuffer_.indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            terminalBuffer_.remove(0, cr + 2);
        --terminalLineCount_;
    }
    if (terminalBuffer_.size() > MaxTerminalChars) {
        qsizetype cut = terminalBuffer_.size() - TrimTerminalChars;
        // Start the kept text at a line start when one is near.
        const qsizetype lf = terminalBuffer_.indexOf(QLatin1Char('\n'), cut - 1);
        if (lf >= 0 && lf - cut < 4096)
            cut = lf + 1;
        terminalLineCount_ -= int32_t(QStringView(terminalBuffer_).left(cut).count(QLatin1Char('\r')));
        terminalBuffer_.remove(0, cut);
    }
    if (!timer_.isActive())
        timer_.start(100);
    if (MPreferences::LogFile == 1 && !text.toUpper().contains(QStringLiteral("_LOGFILE")))
        AppendToLogFile(text);
}

void TerminalLog::AppendToLogFile(const QString &text) {
    // Whatever happens while writing (a warning routed back here) must not
    // write the log again.
    if (writingLog_)
        return;
    writingLog_ = true;
    QString line = text;
    if (line.endsWith(QStringLiteral("\r\n")))
        line.chop(2);
    // Opened and closed for every message, so nothing is lost when the
    // program ends abruptly.
    const QString path = MMisc::LogPath(MRunState::LogFileName);
    QFile f(MMisc::NativePath(path));
    // A log that cannot be written (missing folder, write-protected file, a
    // FIFO or a device, which is never opened) loses the line, never the
    // message in the pane.
    if (MMisc::SpecialFileKind(path).isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((line + MMisc::NewLine()).toLatin1());
    writingLog_ = false;
}

bool TerminalLog::CreateLogFile() {
    const QString path = MMisc::LogPath(MRunState::LogFileName);
    QFile f(MMisc::NativePath(path));
    if (MMisc::RefuseSpecialFile(path, true) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QDateTime now = platform::Now();
    const QLocale locale;
    const QString nl = MMisc::NewLine();
    const QString header =
        QStringLiteral("TAMRIK LOG FILE") + nl + QStringLiteral("Date: ") +
        locale.toString(now.date(), QLocale::ShortFormat) + nl + QStringLiteral("Time: ") +
        locale.toString(now.time(), WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))) + nl + nl + nl;
    // The log is Latin-1; a locale whose date or time text does not fit it
    // gets its header in UTF-8 rather than question marks.
    const bool latin1 = std::all_of(header.cbegin(), header.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray bytes = latin1 ? header.toLatin1() : header.toUtf8();
    return f.write(bytes) == bytes.size();
}

void TerminalLog::ClearTerminal() {
    terminalLineCount_ = 0;
    terminalBuffer_.clear();
    timer_.stop();
    emit terminalCleared();
}

QString TerminalLog::PaneText(const QString &buffer) {
    QString text = buffer;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {
// Length of the buffer character run that makes one pane character at i.
qsizetype Step(const QString &buffer, qsizetype i) {
    return (buffer[i] == QLatin1Char('\r') && i + 1 < buffer.size() && buffer[i + 1] == QLatin1Char('\n')) ? 2 : 1;
}
} // namespace

qsizetype TerminalLog::PaneToBuffer(const QString &buffer, qsizetype panePosition) {
    qsizetype i = 0;
    for (qsizetype j = 0; j < panePosition && i < buffer.size(); ++j)
        i += Step(buffer, i);
    return i;
}

qsizetype TerminalLog::BufferToPane(const QString &buffer, qsizetype bufferPosition) {
    qsizetype j = 0;
    for (qsizetype i = 0; i < bufferPosition && i < buffer.size(); ++j)
        i += Step(buffer, i);
    return j;
}

TerminalLog::TakeBack TerminalLog::TakeBackCommand(const QString &t, qsizetype caret) {
    const QChar lf = QLatin1Char('\n'), cr = QLatin1Char('\r');
    // Back to the LF that ends the previous line, or to the start.
    qsizetype p = qBound<qsizetype>(0, caret, t.size());
    while (p >= 1 && !(p < t.size() && t[p] == lf))
        --p;
    qsizetype n = 0;
    while (p + n < t.size() && t[p + n] != cr)
        ++n;
    QString line = t.mid(p, n);
    if (line.startsWith(lf)) {
        line.remove(0, 1);
        ++p;
    }
    TakeBack r;
    if (line.startsWith(QLatin1Char('>'))) {
        r.isCommand = true;
        r.command = line.mid(1);
        r.selectStart = p + 1;
        r.selectLength = r.command.size();
    } else {
        r.selectStart = p;
        r.selectLength = line.size();
    }
    return r;
}
