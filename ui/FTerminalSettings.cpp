#include "ui/FTerminalSettings.h"

#include "core/MPreferences.h"

FTerminalSettings &FTerminalSettings::instance() {
    static FTerminalSettings f;
    return f;
}

// The receive event shows every mode other than hexadecimal as text, and
// OK without a click keeps TMODE as it was.
void FTerminalSettings::GetPreferences() { ChosenMode = MPreferences::TMode; }

void FTerminalSettings::SetPreferences() { MPreferences::TMode = ChosenMode; }

void FTerminalSettings::BOk_Click() {
    SetPreferences();
    Visible = false;
}
