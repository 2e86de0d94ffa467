/*
 * Turns a "%n" reference into an index for ScriptVariables. Checking the range after each digit
 * keeps value from overflowing: "%100" fails at its third digit.
 */
#include "shell/MVariables.h"

namespace MVariables {

int16_t GetVariableIndex(const QString &text) {
    if (text.size() < 2 || text[0] != QLatin1Char('%'))
        return -1;
    int value = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
        if (value >= VariableCount)
            return -1;
    }
    return int16_t(value);
}

} // namespace MVariables
