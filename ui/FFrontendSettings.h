#pragma once
// The frontend settings dialog: colours of the memory view with their
// previews, blank character, scale factor, log and SFR-refresh switches.
// Plain control states a view binds to.
#include <QString>
#include <array>
#include <cstdint>

class FFrontendSettings {
public:
    static FFrontendSettings &instance();

    // The five colour rows, in the dialog's order.
    enum ColorRow { BGMarked, BGNormal, FGValid, FGInvalid, FGMonitor, ColorRows };
    static const std::array<const char *, ColorRows> ColorLabels;

    void get_preferences();
    // Stores the controls and rescales the windows when the factor changed;
    // false (a message, nothing stored) when a field holds what the settings
    // cannot take.
    bool set_preferences();
    // A colour box's text changed: its preview follows (-1: no colour).
    void Color_Change(ColorRow row);
    void BOk_Click();
    void BCancel_Click() { Visible = false; }

    std::array<QString, ColorRows> ColorText;   // TBGMarked .. TFGMonitor
    std::array<int32_t, ColorRows> Preview{};   // XColorPreview... fill colours
    bool OLog = false, ORefreshsfr = false;
    QString TBlankchar, TScaleFactor;
    bool Visible = false;

    // The scale factor the text box holds (leading number, halves to even).
    static double ScaleFactorOf(const QString &text);

private:
    int16_t oldScaleFactor_ = 100;
};
