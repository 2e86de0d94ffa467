/*
 * Holds the target state behind a getter and a setter that also redraws the status, and resets the
 * run-time values.
 */
#include "core/MRunState.h"

#include "core/MainView.h"

namespace MRunState {
namespace {
int16_t targetState = NotConnected;
} // namespace

int16_t TargetState() { return targetState; }

void SetTargetState(int16_t state) {
    targetState = state;
    mainView().RefreshStatus();
}

void Reset() {
    targetState = NotConnected;
    ControllerFamily = 0;
    KernelAreaStart = 0;
    // An end below the start stands for no kernel area.
    KernelAreaEnd = -1;
    IdRegisterAddress = {0xF07E, 0xF07C, 0xF07A, 0xF078, 0xF076, 0xF070};
    LogFileName = QStringLiteral("LOG.TXT");
    UserAbort = 0;
    ComparisonDifferencesFound = false;
}

} // namespace MRunState
