/*
 * Moves the frontend settings between the variables of MPreferences and the fields a view shows.
 * get_preferences fills the fields and remembers the scale factor in force. set_preferences checks
 * the colours, the blank character and the scale before it writes anything, so a refused entry
 * leaves the settings as they were. The remembered factor is the base for rescaling the windows,
 * which is why get_preferences must run before the dialog is used.
 */
#include "ui/FFrontendSettings.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MainView.h"
#include "platform/Platform.h"
#include "ui/MScaleForms.h"

#include <cmath>

using namespace MPreferences;

namespace {
// The order must match ColorRow and ColorLabels, since one row number indexes all three along with
// the text boxes and previews.
std::array<int32_t *, FFrontendSettings::ColorRows> ColorSettings() {
    return {&ColorBgMarked, &ColorBgNormal, &ColorFgValid, &ColorFgInvalid, &ColorFgMonitor};
}
// An empty box holds no colour (the conversion alone would make it black).
int32_t ColorOf(const QString &text) {
    // -1 marks both an empty box and a value outside ColorLimits; set_preferences recognises a
    // refusal by the negative sign.
    const int32_t v = text.isEmpty() ? -1 : MMisc::HexToLong(text);
    return ColorLimits.Holds(v) ? v : -1;
}
} // namespace

const std::array<const char *, FFrontendSettings::ColorRows> FFrontendSettings::ColorLabels = {
    "Selection", "Background", "Valid", "Invalid", "Monitor"};

FFrontendSettings &FFrontendSettings::instance() {
    static FFrontendSettings dialog;
    return dialog;
}

// "112.5" becomes 112 and "113.5" becomes 114. Text without a leading number gives 0.
double FFrontendSettings::ScaleFactorOf(const QString &text) {
    // nearbyint rounds halves to the even neighbour.
    return std::nearbyint(LeadingNumber(text.trimmed()).value_or(0.0));
}

void FFrontendSettings::get_preferences() {
    ORefreshsfr = RefreshSfr != 0;
    OLog = LogFile == 1;
    TBlankchar = BlankChar;
    const auto settings = ColorSettings();
    for (int r = 0; r < ColorRows; ++r) {
        ColorText[size_t(r)] = MMisc::HexPad(*settings[size_t(r)], 6);
        Color_Change(ColorRow(r));
    }
    TScaleFactor = QString::number(ScaleFactor);
    oldScaleFactor_ = ScaleFactor;
}

void FFrontendSettings::Color_Change(ColorRow row) { Preview[size_t(row)] = ColorOf(ColorText[size_t(row)]); }

bool FFrontendSettings::set_preferences() {
    // Complaints are gathered first, so the user sees all refused fields in one message.
    QStringList refused;
    for (int r = 0; r < ColorRows; ++r)
        if (ColorOf(ColorText[size_t(r)]) < 0)
            refused << QStringLiteral("%1: no hexadecimal colour of at most 6 digits")
                           .arg(QLatin1String(ColorLabels[size_t(r)]));
    if (!IsBlankCharAllowed(TBlankchar))
        refused << QStringLiteral("Blank Char: empty or a hexadecimal digit");
    const double scale = ScaleFactorOf(TScaleFactor);
    // Checked as a 64-bit number, before the narrowing to int16_t further down: 70000 would wrap
    // to 4464 there.
    if (!ScaleFactorLimits.Holds(int64_t(scale)))
        refused << QStringLiteral("Scale Factor: not %1 to %2 %").arg(ScaleFactorLimits.Min).arg(ScaleFactorLimits.Max);
    if (!refused.isEmpty()) {
        platform::dialogs().MsgBox(refused.join(QLatin1Char('\n')), platform::MsgButtons::Ok,
                                   platform::MsgIcon::Warning);
        return false;
    }

    RefreshSfr = ORefreshsfr ? 1 : 0;
    LogFile = OLog ? 1 : 0;
    BlankChar = TBlankchar;
    const auto settings = ColorSettings();
    for (int r = 0; r < ColorRows; ++r)
        *settings[size_t(r)] = ColorOf(ColorText[size_t(r)]);
    ScaleFactor = int16_t(scale);
    if (ScaleFactor != oldScaleFactor_) {
        // The forms are scaled relative to their present size: going from 100 to 150 gives 1.5,
        // from 150 to 75 gives 0.5.
        const double ratio = double(ScaleFactor) / oldScaleFactor_;
        MScaleForms::ScaleForms(ratio, ratio);
    }
    return true;
}

void FFrontendSettings::BOk_Click() {
    if (!set_preferences())
        return;
    mainView().RefreshMemory();
    Visible = false;
}
