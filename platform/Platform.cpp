/*
 * Holds the current implementation of each desktop service behind a pointer, along with the event
 * waits, the clock and the random numbers. The accessors return whatever is installed at that
 * moment, and until something is installed the windowless classes below answer. The state is plain
 * globals without locks, so it belongs to one thread. DoEvents and WaitForEvents run event
 * handlers that may call them again, and waitDepth counts that nesting.
 */
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <random>

namespace platform {
namespace {

// Without a window: answers the default button and says what it was asked.
class BatchDialogs final : public Dialogs {
public:
    // A YesNoCancel question is answered Yes, so without a window a caller's confirmation always
    // passes. Icon and title are dropped.
    MsgResult MsgBox(const QString &text, MsgButtons buttons, MsgIcon, const QString &) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkCancel: return MsgResult::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgResult::Yes;
        }
        return MsgResult::Ok;
    }
    // Only the prompt is printed, not the default answer, which may be text that should stay
    // hidden.
    QString InputBox(const QString &prompt, const QString &, const QString &defaultAnswer, bool) override {
        std::fprintf(stderr, "%s\n", prompt.toLocal8Bit().constData());
        return defaultAnswer;
    }
};

// Without a window nobody can choose: every choice is cancelled.
class BatchFileChooser final : public FileChooser {
public:
    bool OpenFile(FileChoice &choice) override { return Refuse(choice); }
    bool SaveFile(FileChoice &choice) override { return Refuse(choice); }
private:
    static bool Refuse(const FileChoice &choice) {
        std::fprintf(stderr, "%s: no file chosen without a window\n", choice.caption.toLocal8Bit().constData());
        return false;
    }
};

// Keeps the text inside this process; the system clipboard is neither read nor changed.
class MemoryClipboard final : public Clipboard {
public:
    void Clear() override { text_.clear(); }
    void SetText(const QString &text) override { text_ = text; }
    QString GetText() override { return text_; }
private:
    QString text_;
};

class NoWaitCursor final : public WaitCursor {
public:
    void Show(bool) override {}
};

class QtProcessStarter final : public ProcessStarter {
public:
    bool StartDetached(const QString &program, const QStringList &arguments,
                       const QString &workingFolder) override {
        return QProcess::startDetached(program, arguments, workingFolder);
    }
};

BatchDialogs batchDialogs;
BatchFileChooser batchFileChooser;
MemoryClipboard memoryClipboard;
NoWaitCursor noWaitCursor;
QtProcessStarter qtProcessStarter;

Dialogs *currentDialogs = &batchDialogs;
FileChooser *currentFileChooser = &batchFileChooser;
Clipboard *currentClipboard = &memoryClipboard;
WaitCursor *currentWaitCursor = &noWaitCursor;
ProcessStarter *currentProcessStarter = &qtProcessStarter;

QDateTime fixedNow;
int waitDepth = 0;

// Counts in the destructor, so an early return or an exception cannot leave the depth too high.
struct WaitScope {
    WaitScope() { ++waitDepth; }
    ~WaitScope() { --waitDepth; }
};
std::mt19937 rng;

QElapsedTimer &clock() {
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}

} // namespace

Dialogs &dialogs() { return *currentDialogs; }
Clipboard &clipboard() { return *currentClipboard; }
WaitCursor &waitCursor() { return *currentWaitCursor; }
ProcessStarter &processStarter() { return *currentProcessStarter; }
FileChooser &fileChooser() { return *currentFileChooser; }
// Null brings the windowless implementation back. The pointer is not owned: the caller keeps the
// object alive until another one is installed, and does the same for the other services.
void install(Dialogs *d) { currentDialogs = d ? d : &batchDialogs; }
void install(Clipboard *c) { currentClipboard = c ? c : &memoryClipboard; }
// BusyCursor asks for the cursor again when it ends, so after a change in between, the old object
// got Show(true) and the new one gets Show(false).
void install(WaitCursor *w) { currentWaitCursor = w ? w : &noWaitCursor; }
void install(ProcessStarter *p) { currentProcessStarter = p ? p : &qtProcessStarter; }
void install(FileChooser *f) { currentFileChooser = f ? f : &batchFileChooser; }

void DoEvents() {
    WaitScope scope;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvents(int maxMs) {
    WaitScope scope;
    // With no application object or no time left, this returns without blocking. The depth is then
    // 2 while DoEvents runs, since both scopes count.
    if (!QCoreApplication::instance() || maxMs <= 0) {
        DoEvents();
        return;
    }
    // One event (or the timer) ends the wait; the loop sleeps in between.
    // A timer of our own, not a single-shot object that deletes itself
    // later: a wait posts nothing, so it costs no extra wake-up, and no timer
    // stays registered after it, however many waits follow each other.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may be off by about 5 percent, which is 100 ms at 2000 ms; shorter limits use
    // the precise one.
    limit.setTimerType(maxMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(maxMs);
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

int WaitDepth() { return waitDepth; }

// The timer starts at the first call, so only the difference between two readings has a meaning.
qint64 MonotonicMs() { return clock().elapsed(); }

// A fixed time stands still until it is set again, while MonotonicMs goes on running.
QDateTime Now() { return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime(); }
void SetFixedNow(const QDateTime &t) { fixedNow = t; }

double Rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
// The generator starts with this same default seed, so a reset repeats the sequence from its
// beginning.
void ResetRnd() { rng.seed(std::mt19937::default_seed); }

} // namespace platform
