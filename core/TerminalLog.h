#pragma once
// The one output routine: every message of every subsystem goes through
// Text2Buffer into the terminal buffer (last 1000 lines, and at most
// MaxTerminalChars characters) and, while the log switch is on, into the log
// file. The terminal pane only shows the buffer; the timer makes a burst of
// messages repaint it once.
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TerminalLog : public QObject {
    Q_OBJECT
public:
    static TerminalLog &instance();

    // A target that streams text without line ends must not grow the buffer
    // without limit: past this size the oldest characters go, down to
    // TrimTerminalChars (so the cut is rare, not one per received byte).
    static constexpr qsizetype MaxTerminalChars = 256 * 1024;
    static constexpr qsizetype TrimTerminalChars = 192 * 1024;

    void Text2Buffer(const QString &text);
    // Every text also goes here as it comes, before the buffer's limits cut
    // anything (a batch run writes it to standard output); empty: nowhere.
    void SetMirror(std::function<void(const QString &text)> mirror) { mirror_ = std::move(mirror); }
    void ClearTerminal();
    const QString &TerminalBuffer() const { return terminalBuffer_; }
    int32_t TerminalLineCount() const { return terminalLineCount_; }
    bool RefreshPending() const { return timer_.isActive(); }
    // Writes the header that start-up puts at the top of a new log file.
    bool CreateLogFile();

    static int32_t GetCRLF(const QString &text);

    // The pane shows the buffer with each line end (CR LF, or a lone CR or
    // LF) as one line break; these convert between the two positions.
    static QString PaneText(const QString &buffer);
    static qsizetype PaneToBuffer(const QString &buffer, qsizetype panePosition);
    static qsizetype BufferToPane(const QString &buffer, qsizetype bufferPosition);

    // Double-click in the pane at `caret` (a buffer position): the range to
    // select and, when the line is the echo of a command (">" first), the
    // command to put into the command line.
    struct TakeBack {
        qsizetype selectStart = 0;
        qsizetype selectLength = 0;
        bool isCommand = false;
        QString command;
    };
    static TakeBack TakeBackCommand(const QString &buffer, qsizetype caret);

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
    bool writingLog_ = false;
    std::function<void(const QString &)> mirror_;
};

// Shorthand used everywhere.
inline void Text2Buffer(const QString &text) { TerminalLog::instance().Text2Buffer(text); }
