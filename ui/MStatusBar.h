#pragma once
// What the three panels of the status bar show: the light, the text of the
// target state and the serial settings. The window only draws these.
#include <QString>
#include <cstdint>
#include <optional>

namespace MStatusBar {

enum class Light { Red, Green, Yellow };

// Panel 2: the text of the state; nothing for a state outside 0 to 7, whose
// panel keeps the text it had.
std::optional<QString> StateText(int16_t targetState);
// Panel 1: red not connected, green connected and ready, yellow otherwise.
Light StateLight(int16_t targetState);
// Panel 3: "COM1-9600,n,8,1", with " (K-LINE) " after it on a K-line.
QString GetComState();

} // namespace MStatusBar
