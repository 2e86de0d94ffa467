/*
 * Turns the target state and the serial preferences into the texts and the light of the status
 * bar, without any state of its own.
 */
#include "ui/MStatusBar.h"

#include "core/MPreferences.h"
#include "core/MRunState.h"

#include <array>

namespace MStatusBar {

std::optional<QString> StateText(int16_t targetState) {
    // The trailing blanks are the texts' own: 3 and 5 read alike, 4 and 6
    // differ by the blank only.
    static const std::array<const char *, 8> texts{
        "NOT CONNECTED", "CONNECTED AND READY", "USER PROGRAM RUNNING", "DEBUGGING ",
        "STEP MODE",     "DEBUGGING ",          "STEP MODE ",           "DRIVER RUNNING"};
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (targetState < 0 || targetState >= int16_t(texts.size()))
        return std::nullopt;
    return QString::fromLatin1(texts[size_t(targetState)]);
}

Light StateLight(int16_t targetState) {
    switch (targetState) {
    case MRunState::NotConnected: return Light::Red;
    case MRunState::Connected: return Light::Green;
    // States outside the text table land here too, so they show yellow although StateText gives
    // nothing for them.
    default: return Light::Yellow;
    }
}

QString GetComState() {
    using namespace MPreferences;
    // Parity settings other than 0 and 1 read as "e".
    const QChar parity = Parity == 0 ? QLatin1Char('n') : Parity == 1 ? QLatin1Char('o') : QLatin1Char('e');
    QString text = QStringLiteral("COM%1-%2,%3,%4,%5").arg(Port).arg(Baudrate).arg(parity).arg(DataBits).arg(StopBits);
    if (KLine != 0)
        text += QStringLiteral(" (K-LINE) ");
    return text;
}

} // namespace MStatusBar
