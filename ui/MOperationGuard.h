#pragma once
// One target operation at a time from the window: while an operation that a
// button, a menu item or the command line started is still running (it waits
// for the target, or a box it shows is open), another one is refused.
namespace MOperationGuard {

// True while a window operation or a monitor exchange runs.
bool Running();
// True, after an "*ERROR: " line, while Running().
bool RefuseWhileRunning();

// Marks a window operation for its lifetime.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace MOperationGuard
