#pragma once
// The one output routine: every message of every subsystem goes through
// Text2Buffer into the terminal buffer (last 1000 lines) and, while the log
// switch is on, into the log file. The terminal pane only shows the buffer;
// the timer makes a burst of messages repaint it once.
#include <QObject>
#include <QString>
#include <QTimer>

class TerminalLog : public QObject {
    Q_OBJECT
public:
    static TerminalLog &instance();

    void Text2Buffer(const QString &text);
    void ClearTerminal();
    const QString &TerminalBuffer() const { return terminalBuffer_; }
    int32_t TerminalLineCount() const { return terminalLineCount_; }
    bool RefreshPending() const { return timer_.isActive(); }
    // Writes the header that start-up puts at the top of a new log file.
    bool CreateLogFile();

    static int32_t GetCRLF(const QString &text);

signals:
    // The timer ran out: the pane copies the buffer now.
    void refreshTerminalWindow();
    void terminalCleared();

private:
    TerminalLog();
    void AppendToLogFile(const QString &text);

    QString terminalBuffer_;
    int32_t terminalLineCount_ = 0;
    QTimer timer_;
};

// Shorthand used everywhere.
inline void Text2Buffer(const QString &text) { TerminalLog::instance().Text2Buffer(text); }
