#pragma once
// Our small layer for the services that a desktop platform provides: message
// and input boxes, file choosers, wait cursor, clipboard, event pumping,
// process start, clock and random numbers. The model calls these only; the widget library installs
// Qt implementations, tests install scripted ones (tests/support).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgResult { Ok, Cancel, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal message box; lets window events run while it waits.
    virtual MsgResult MsgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                             MsgIcon icon = MsgIcon::None, const QString &title = QString()) = 0;
    // Modal input box; the empty text when cancelled. `hidden` masks the typed
    // text (passwords).
    virtual QString InputBox(const QString &prompt, const QString &caption = QString(),
                             const QString &defaultAnswer = QString(), bool hidden = false) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString &text) = 0;
    virtual QString GetText() = 0;
};

class WaitCursor {
public:
    virtual ~WaitCursor() = default;
    virtual void Show(bool busy) = 0;
};

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts a program with an argument list (never a command string) without
    // waiting for it; false when it could not be started.
    virtual bool StartDetached(const QString &program, const QStringList &arguments,
                               const QString &workingFolder) = 0;
};

// What a file dialog is asked, and what it answers in the same record.
// Filters are Qt name filters ("Intel HEX (*.hex *.h86)").
struct FileChoice {
    QString caption;
    QString folder;          // where the dialog opens
    QStringList filters;
    QString selectedFilter;  // the filter shown first; on return the one in use
    QString fileName;        // proposed name; on return the full path chosen
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Modal; false when cancelled (the choice is then left as it was).
    virtual bool OpenFile(FileChoice &choice) = 0;
    // Does not ask about replacing an existing file: the caller asks.
    virtual bool SaveFile(FileChoice &choice) = 0;
};

// Access to the installed services. Before anything is installed the batch
// implementations answer (default button, text to standard error), so the
// model is safe to use from tests and tools without a window.
Dialogs &dialogs();
Clipboard &clipboard();
WaitCursor &waitCursor();
ProcessStarter &processStarter();
FileChooser &fileChooser();
void install(Dialogs *d);
void install(Clipboard *c);
void install(WaitCursor *w);
void install(ProcessStarter *p);
void install(FileChooser *f);

// Lets pending window events run once (never blocks).
void DoEvents();
// Blocks in the event loop until an event arrives or `maxMs` have passed;
// never spins a core.
void WaitForEvents(int maxMs);
// How many of the two above are running right now (nested): above 0 means an
// operation is waiting and has not returned to the event loop yet.
int WaitDepth();

// Monotonic milliseconds since program start (waits and time limits).
qint64 MonotonicMs();
// Local date and time (log header, time stamps); a test may fix it.
QDateTime Now();
void SetFixedNow(const QDateTime &t); // invalid QDateTime returns to the clock

// Pseudo-random value in [0, 1): the same sequence after every start.
double Rnd();
void ResetRnd();

// Scoped wait cursor: every way out of a long operation restores the cursor.
class BusyCursor {
public:
    BusyCursor() { waitCursor().Show(true); }
    ~BusyCursor() { waitCursor().Show(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace platform
