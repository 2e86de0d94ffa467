#include "core/MainView.h"

namespace {
MainView silentView;
MainView *currentView = &silentView;
} // namespace

MainView &mainView() { return *currentView; }
void installMainView(MainView *view) { currentView = view ? view : &silentView; }
