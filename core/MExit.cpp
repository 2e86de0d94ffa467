#include "core/MExit.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace MExit {
namespace {

enum class ExitState { None, Pending, Done };
ExitState exitState = ExitState::None;
std::function<bool()> carryOutExit;
QTimer *exitRetry = nullptr;

bool OperationRunning() {
    // Inside a wait or a modal box's loop the operation that asked has not
    // returned to the program's event loop yet.
    return platform::WaitDepth() != 0 || QThread::currentThread()->loopLevel() > 1;
}

void TryExit() {
    if (exitState != ExitState::Pending || !carryOutExit || OperationRunning() || !carryOutExit())
        return;
    exitState = ExitState::Done;
    exitRetry->stop();
}

} // namespace

bool ExitRequested() { return exitState != ExitState::None; }

void InstallCarryOut(std::function<bool()> carryOut) { carryOutExit = std::move(carryOut); }

void Reset() {
    exitState = ExitState::None;
    if (exitRetry)
        exitRetry->stop();
}

} // namespace MExit

namespace MCommands {

void ExitProgram() {
    using namespace MExit;
    if (exitState != ExitState::None)
        return;
    exitState = ExitState::Pending;
    // Always from the event loop: the operation that asked (a script's
    // "_quit", a close during a wait) returns first.
    if (!exitRetry) {
        exitRetry = new QTimer(QCoreApplication::instance());
        exitRetry->setInterval(10);
        QObject::connect(exitRetry, &QTimer::timeout, [] { TryExit(); });
    }
    exitRetry->start();
}

} // namespace MCommands
