#pragma once
// Asking the program to end. A command or a window asks; the exit itself
// (start-up installs it) is carried out from the event loop once the operation
// that asked has returned, and exactly once.
#include <functional>

namespace MCommands {
// Ends the program: closes the port, writes "kernel.dat" and "default.ini" in
// the program folder, ends. Exactly once: a request that arrives during a wait,
// a message box or start-up is carried out when the running operation returned.
void ExitProgram();
} // namespace MCommands

namespace MExit {

// True once an exit was asked for (scripts stop early on it).
bool ExitRequested();

// The exit itself. It is called from the event loop, outside every wait and
// modal loop, while a request is pending, until it returns true; false means
// the program cannot end yet (start-up still runs).
void InstallCarryOut(std::function<bool()> carryOut);
// Forgets a request, pending or carried out.
void Reset();

} // namespace MExit
