/*
 * Holds one current view, never null: a null install restores silentView.
 */
#include "core/MainView.h"

namespace {
SilentMainView silentView;
MainView *currentView = &silentView;
} // namespace

MainView &mainView() { return *currentView; }
void installMainView(MainView *view) { currentView = view ? view : &silentView; }
