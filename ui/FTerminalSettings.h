#pragma once
// The terminal settings dialog: how bytes that the target sends outside a
// monitor command are shown in the terminal pane. Plain control states a
// view binds to; TMODE changes only on OK.
#include <cstdint>

class FTerminalSettings {
public:
    static FTerminalSettings &instance();

    static constexpr int16_t HexMode = 1;
    static constexpr int16_t TextMode = 2;

    void GetPreferences();
    void SetPreferences();
    void OTModeHex_Click() { ChosenMode = HexMode; }
    void OTModeASCII_Click() { ChosenMode = TextMode; }
    void BOk_Click();
    void BCancel_Click() { Visible = false; }

    // Which option is selected.
    bool OTModeHex() const { return ChosenMode == HexMode; }
    bool OTModeASCII() const { return !OTModeHex(); }

    int16_t ChosenMode = TextMode;
    bool Visible = false;
};
