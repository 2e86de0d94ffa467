#pragma once
// The registry of the program's windows (forms), which loads and scales them.
// Model code: every window registers itself from its own source file.
#include <QStringList>
#include <functional>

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
