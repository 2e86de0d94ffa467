#pragma once
// Scaling of a window and its controls by the frontend scale factor.
#include "ui/MScaleForms.h"

#include <QLatin1String>

class QWidget;

// The window's width × x and height × y; every control's left and width × x,
// top, height and font size × y. Controls placed by a layout follow the
// window and their fonts; a control that refuses a size keeps its own.
void ScaleWidget(QWidget *window, double x, double y);

// A window created after start-up takes the scale already in force.
void TakeAppliedScale(QWidget *window);

// Registers window W (reached through W::instance()) under its form name, so
// start-up loads it and the scale factor reaches it.
template <class W> void RegisterScaledForm(const char *name) {
    MScaleForms::RegisterForm(QLatin1String(name), [] { W::instance(); },
                              [](double x, double y) { ScaleWidget(&W::instance(), x, y); });
}
