/*
 * Classifies the parameters of a command line. ParseParameters cuts the text behind the command
 * word at its commas and hands each piece to AnalyseParameter, which tries the types one by one
 * and records each match with its value. MatchesType then compares such a record with a declared
 * type name. ScanNumber does the number reading for the decimal, on/off and variable tests alike.
 */
#include "shell/MParameters.h"

#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MSfrDefs.h"
#include "shell/MShellcommands.h"

#include <cmath>
#include <limits>

namespace MCommands {

namespace {

// Limited to ASCII; QChar::isDigit would also accept the digits of other scripts.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads [sign] digits [. digits] | [sign] . digits from `pos`; false when no
// digit was read. `pos` ends after the number.
bool ScanNumber(const QString &t, qsizetype &pos, double &value) {
    const qsizetype start = pos;
    qsizetype i = pos;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < t.size() && IsDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && IsDigit(t[i]))
            ++i, ++digits;
    }
    // A lone sign or point holds no digit and is refused, with `pos` left where it was.
    if (digits == 0)
        return false;
    bool ok = false;
    // This conversion follows the C locale, so the point is the decimal separator whatever the
    // system settings are.
    value = QStringView(t).mid(start, i - start).toDouble(&ok);
    if (!ok)
        return false;
    pos = i;
    return true;
}

// The whole-number value of a double, halves to even; false when it does not
// fit a 32-bit signed integer.
bool RoundToInt32(double v, int32_t &out) {
    const double r = std::nearbyint(v);
    // Written as a negated range test so that a NaN fails too. It has to precede the cast, which
    // is undefined for a double out of range.
    if (!(r >= double(std::numeric_limits<int32_t>::min()) && r <= double(std::numeric_limits<int32_t>::max())))
        return false;
    out = int32_t(r);
    return true;
}

bool HasUpperE(const QString &t) { return t.contains(QLatin1Char('E')); }

} // namespace

bool ReadDecimal(const QString &text, double &rounded) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    const QString t = text.mid(b, e - b);
    qsizetype pos = 0;
    double v = 0;
    // The scan must reach the end of the text: "12x" stops at position 2 and is refused.
    if (!ScanNumber(t, pos, v) || pos != t.size())
        return false;
    rounded = std::nearbyint(v);
    return true;
}

// One text can match several types at once: "10" is decimal 10 and also hexadecimal 16 in all
// three widths. The declared type decides later which reading counts.
ParamAnalysisRecord AnalyseParameter(const QString &text) {
    ParamAnalysisRecord a;
    a.Text = text;
    a.IsString = true;

    double d = 0;
    int32_t n = 0;
    const bool decimalText = !HasUpperE(text) && ReadDecimal(text, d);
    // The sign is tested after rounding: "-0.4" becomes 0 and passes, "-1" does not.
    if (decimalText && RoundToInt32(d, n) && n >= 0) {
        a.IsDecimal = true;
        a.DecimalValue = n;
    }

    const int32_t hex = MMisc::HexToLong(text);
    if (hex >= 0) {
        a.IsHex24 = true;
        a.Hex24Value = hex;
        // The widths nest: 1234 hexadecimal sets the 24-bit and 16-bit flags but not the 8-bit
        // one.
        if (hex < 0x10000) {
            a.IsHex16 = true;
            a.Hex16Value = hex;
        }
        if (hex < 0x100) {
            a.IsHex8 = true;
            a.Hex8Value = hex;
        }
    }

    if (MMisc::FileExists(text, false)) {
        a.IsFileName = true;
        a.FileName = text;
    }

    if (const int16_t sfr = MPreferences::GetSfrIndex(text); sfr >= 0) {
        a.IsSfr = true;
        a.SfrIndex = sfr;
    }
    if (const int32_t unit = MPreferences::GetMemUnitIndex(text); unit >= 0) {
        a.IsMemDevice = true;
        a.MemUnitIndex = unit;
    }

    // `d` is already rounded, so "0.5" ties to the even 0 and means off, while "0.6" means on.
    if (decimalText && (d == 0 || d == 1)) {
        a.IsOnOff = true;
        a.OnOffValue = int16_t(d);
    } else if (!HasUpperE(text)) {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("OFF")) {
            a.IsOnOff = true;
            a.OnOffValue = 0;
        } else if (upper == QLatin1String("ON")) {
            a.IsOnOff = true;
            a.OnOffValue = 1;
        }
    }

    if (text.startsWith(QLatin1Char('%'))) {
        // The number at the start of the rest; no number there counts as 0.
        qsizetype pos = 1;
        double v = 0;
        if (!ScanNumber(text, pos, v))
            v = 0;
        // Text behind the number is ignored, so "%12abc" is variable 12. "%99.5" rounds to 100 and
        // is refused, as is "%-1".
        if (RoundToInt32(v, n) && n >= 0 && n <= 99) {
            a.IsVariable = true;
            a.VariableIndex = n;
        }
    }
    return a;
}

CommandParameters ParseParameters(const QString &line) {
    CommandParameters p;
    const QString rest = line.mid(MMisc::WordEnd(line, true));
    if (rest.isEmpty())
        return p;
    // An empty piece keeps its place: "a,,b" gives three parameters and "a," gives two, the
    // missing ones as empty texts.
    const QStringList pieces = (rest + QLatin1Char(',')).split(QLatin1Char(','));
    // The text after the appended comma is no parameter.
    const qsizetype count = pieces.size() - 1;
    p.TooMany = count > MaxParams;
    p.ParamCount = int32_t(std::min<qsizetype>(count, MaxParams));
    for (int i = 0; i < p.ParamCount; ++i) {
        QString piece = pieces[i];
        qsizetype b = 0;
        // Blanks in front of a piece go; those before the next comma stay part of its text.
        while (b < piece.size() && piece[b] == QLatin1Char(' '))
            ++b;
        piece.remove(0, b);
        p.ParamText[size_t(i)] = piece;
        p.ParamAnalysis[size_t(i)] = AnalyseParameter(piece);
    }
    return p;
}

bool MatchesType(const ParamAnalysisRecord &a, const QString &typeName) {
    using namespace MShellcommands;
    const auto is = [&typeName](QLatin1String name) { return typeName.compare(name, Qt::CaseInsensitive) == 0; };
    if (typeName.isEmpty())
        return false;
    if (is(ParamType::String))
        return true;
    if (is(ParamType::Decimal))
        return a.IsDecimal;
    if (is(ParamType::Hex24))
        return a.IsHex24;
    if (is(ParamType::Hex16))
        return a.IsHex16;
    if (is(ParamType::Hex8))
        return a.IsHex8;
    // A name without a colon passes even when no such file exists, so a command can name a file
    // still to be created; with a colon the file must exist.
    if (is(ParamType::FileName))
        return !a.Text.contains(QLatin1Char(':')) || a.IsFileName;
    if (is(ParamType::MemDevice))
        return a.IsMemDevice;
    if (is(ParamType::Sfr))
        return a.IsSfr;
    if (is(ParamType::OnOff))
        return a.IsOnOff;
    if (is(ParamType::Variable))
        return a.IsVariable;
    return false;
}

} // namespace MCommands
