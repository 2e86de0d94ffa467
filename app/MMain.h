#pragma once
// Start-up and exit of the program: the one place that knows every subsystem.
// The windows are reached through the main view (core/MainView.h) and the
// form registry (ui/MScaleForms.h), which the widget library fills.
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
// The command-line scripts' part of a batch run's exit status: 0 when every
// one ran to its end, 1 when one aborted, 2 when a word named no file. The
// run ends with it when it is not 0, else with 4 when "kernel.dat" or
// "default.ini" could not be written at exit, else with 3 when a comparison
// found differences, else 0.
int ScriptStatus();
// A fresh start's exit state: no exit asked for, no script status, not
// starting. Start-up begins with it.
void ResetExitState();

// Where the shipped default files are copied from on a first start (the
// "defaults" folder beside the executable); tests choose another.
QString DefaultsFolder();
void SetDefaultsFolder(const QString &folder);

// How the program finally ends, after the exit steps (QCoreApplication::exit
// by default; tests record it). Also forgets an exit asked for before.
void SetEndProgram(std::function<void(int status)> end);

} // namespace MMain
