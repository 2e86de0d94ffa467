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

} // namespace MRunState
