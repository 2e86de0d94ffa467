#pragma once
// Start-up and exit of the program, and the registry of its windows (forms)
// that loads and scales them. Model code: the windows themselves are reached
// through the main view and the form registry, which the widget library fills.
#include <QString>
#include <functional>

namespace MMain {

// The program's entry: runs once, prepares every table and window in the fixed
// order, shows the main window, runs the command-line scripts and scales all
// windows. Returns to the event loop.
void Main();

// Each step of start-up and exit reports its name here, in order, before it
// runs (tests observe the order; empty function: nobody listens).
void SetStepHook(std::function<void(const QString &step)> hook);

// TAMRIK_BATCH=1: boxes answer their default button, and the program ends
// after its command-line scripts.
bool BatchMode();
// Exit status of a batch run: 0 when every command-line script ran to its
// end, 1 when one aborted, 2 when a word named no file.
int ScriptStatus();

// Where the shipped default files are copied from on a first start (the
// "defaults" folder beside the executable); tests choose another.
QString DefaultsFolder();
void SetDefaultsFolder(const QString &folder);

// How the program finally ends, after the exit steps (QCoreApplication::exit
// by default; tests record it). Also resets the once-only exit state.
void SetEndProgram(std::function<void(int status)> end);
// True once an exit was asked for (scripts stop early on it).
bool ExitRequested();

} // namespace MMain

namespace MCommands {
// Ends the program: closes the port, writes "kernel.dat" and "default.ini" in
// the program folder, ends. Exactly once: a request that arrives during a wait,
// a message box or start-up is carried out when the running operation returned.
void ExitProgram();
} // namespace MCommands

namespace MScaleForms {

// Every window of the program registers here once (normally from a static
// object in its own source file). `load` creates the single instance without
// showing it; `scale` multiplies its geometry (may be empty for a form without
// a window yet).
void RegisterForm(const QString &name, std::function<void()> load,
                  std::function<void(double x, double y)> scale);
bool IsRegistered(const QString &name);
// The names of the program's 29 windows, in the order in which they load.
const QStringList &FormNames();

// Touches every registered window in the order of FormNames, then those not
// in that list, in their order of registration.
void LoadAllForms();
// LoadAllForms, then scales every window and control by x and y.
void ScaleForms(double x, double y);
// The product of all factors applied so far; a window created later applies it.
double AppliedScaleX();
double AppliedScaleY();

// Each registered form reports its name here when it is loaded (tests).
void SetLoadHook(std::function<void(const QString &name)> hook);

} // namespace MScaleForms
