#pragma once
// Which of the configurable toolbar buttons the configuration can serve: the
// seven flash buttons by the memory units' driver features, the eight
// user-script buttons by their assignment, the channel switch by the active
// kernel. The window shows and hides them as computed here.
#include <QString>
#include <array>

namespace MFeatureButtons {

struct FlashButton {
    const char *name;      // the button's object name
    const char *feature;   // driver feature that shows it, compared exactly
    const char *tooltip;
};
constexpr int FlashButtonCount = 7;
const std::array<FlashButton, FlashButtonCount> &FlashButtons();

struct Visibility {
    std::array<bool, FlashButtonCount> flash{};
    std::array<bool, 8> userScript{};
    std::array<QString, 8> userScriptTooltip;   // for the shown ones
    bool asc02asc1 = false;
};
Visibility Compute();

} // namespace MFeatureButtons
