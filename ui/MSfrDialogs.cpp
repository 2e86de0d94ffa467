/*
 * Holds the state behind two dialogs: one picks SFRs by name, the other edits one SFR as a
 * hexadecimal word and as bit fields. In the editor Value is the master copy, and TValue and the
 * bit boxes are texts derived from it. SetSfrIndex must load a register first; edits then go into
 * Value and back out through RefreshBits, and BOk_Click writes the result.
 */
#include "ui/MSfrDialogs.h"

#include "core/MMemory.h"
#include "core/MMisc.h"
#include "core/MSfr.h"
#include "core/MSfrDefs.h"
#include "link/MSfrAccess.h"
#include "platform/Platform.h"

namespace MSfrDialogs {

void SfrChooser::get_preferences() {
    List.clear();
    for (int i = 0; i < MPreferences::SfrCount; ++i)
        List << MPreferences::SfrTable[size_t(i)].Name;
}

void SfrChooser::TSearch_Enter() {
    const QString text = Search.toUpper();
    if (text.isEmpty() || text == QLatin1String("*")) {
        get_preferences();
    } else {
        List.clear();
        for (int i = 0; i < MPreferences::SfrCount; ++i)
            if (MPreferences::SfrTable[size_t(i)].Name.contains(text))
                List << MPreferences::SfrTable[size_t(i)].Name;
    }
    Search.clear();
}

bool SfrChooser::BOk_Click(const std::vector<bool> &selected) {
    bool any = false;
    for (int i = 0; i < List.size() && size_t(i) < selected.size(); ++i) {
        if (!selected[size_t(i)])
            continue;
        // Looked up by name because a searched list is shorter than the table, so a row number is
        // no table index.
        const int16_t sfr = MPreferences::GetSfrIndex(List[i]);
        if (sfr < 0)
            continue;
        MCommands::ReadSfr(sfr);
        MSfr::AddSfr(sfr);
        any = true;
    }
    return any;
}

// The width of the field that starts at bit i, 0 when none starts there or no register is loaded.
// Callers take 0 as "nothing to edit" and must keep i within 0 to 15.
int SfrEditor::Width(int i) const {
    return SfrIndex < 0 ? 0 : MPreferences::SfrTable[size_t(SfrIndex)].BitWidth[size_t(i)];
}

void SfrEditor::SetSfrIndex(int16_t sfrIndex) {
    if (sfrIndex < 0 || sfrIndex >= MPreferences::SfrCount)
        return;
    SfrIndex = sfrIndex;
    const MPreferences::SfrDefinition &sfr = MPreferences::SfrTable[size_t(sfrIndex)];
    MCommands::ReadSfr(sfrIndex);
    // Low byte first: 34 at the address and 12 after it give 0x1234. The read comes before this
    // line because the value is taken from the image.
    Value = MMemory::GetByte(sfr.Address) + 256 * MMemory::GetByte(sfr.Address + 1);
    LSfrName = sfr.Name;
    TValue = MMisc::HexPad(Value, 4);
    SkipBitMerge = false;
    // A field uses only the box of its lowest bit, so the boxes of its other bits have to stay
    // hidden from here on.
    for (BitBox &b : TBitValue)
        b.Visible = false;
    const int unit = FormWidth / 20;
    // Boxes run from right to left, bit 0 rightmost. A unit is 6000 / 20 = 300, so a 4-bit field
    // at bit 0 gets Left 5400 - 1200 = 4200 and Width 1200, and the loop goes on at bit 4.
    int x = FormWidth - 2 * unit;
    for (int i = 0; i < 16;) {
        const int w = Width(i);
        x -= (w == 0 ? 1 : w) * unit;
        BitBox &b = TBitValue[size_t(i)];
        b.Visible = true;
        b.Left = x;
        if (w == 0) {
            b.Width = unit;
            b.Enabled = false;
            b.ToolTip.clear();
            ++i;
        } else {
            b.Width = w * unit;
            b.Enabled = true;
            b.ToolTip = sfr.BitName[size_t(i)];
            i += w;
        }
    }
    RefreshBits();
}

void SfrEditor::RefreshBits() {
    for (int i = 0; i < 16;) {
        const int w = Width(i);
        if (w == 0) {
            ++i;
            continue;
        }
        QString t;
        // Prepending puts the highest bit first: for Value 0x0035 the 4-bit field at bit 4 reads
        // "0011".
        for (int j = 0; j < w; ++j)
            t.prepend((Value >> (i + j)) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
        TBitValue[size_t(i)].Text = t;
        i += w;
    }
}

bool SfrEditor::TValue_Change(const QString &text) {
    const int32_t v = text.isEmpty() ? 0 : MMisc::HexToLong(text);
    if (text.size() <= 4 && v >= 0) {
        Value = v;
        // The text is kept as typed, without padding, so that typing can go on; empty text counts
        // as 0.
        TValue = text;
        RefreshBits();
        return true;
    }
    platform::dialogs().MsgBox(QStringLiteral("No 4-digit hexadezimal number !"));
    TValue = MMisc::HexPad(Value, 4);
    return false;
}

bool SfrEditor::ValidBits(int i, const QString &text) const {
    if (text.size() > Width(i))
        return false;
    for (const QChar c : text)
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return false;
    return true;
}

bool SfrEditor::TBitValue_Change(int i, const QString &text) {
    if (i < 0 || i > 15)
        return false;
    if (ValidBits(i, text)) {
        TBitValue[size_t(i)].Text = text;
        return true;
    }
    platform::dialogs().MsgBox(QStringLiteral("No binary number or more than ") + QString::number(Width(i)) +
                               QStringLiteral(" digits !"));
    RefreshBits();
    return false;
}

void SfrEditor::TBitValue_DblClick(int i) {
    const int w = Width(i);
    if (w == 0)
        return;
    const int32_t mask = (1 << w) - 1;
    // Counts the field up by one and wraps within its width: a 2-bit field goes from 3 back to 0
    // without a carry into its neighbour.
    const int32_t field = (((Value >> i) & mask) + 1) & mask;
    Value = (Value & (0xFFFF - (mask << i))) + (field << i);
    TValue = MMisc::HexPad(Value, 4);
    RefreshBits();
    SkipBitMerge = true;
}

void SfrEditor::TBitValue_LostFocus(int i) {
    // After a double click Value already holds the new field, so the next loss of focus merges
    // nothing and only uses up the flag.
    if (SkipBitMerge) {
        SkipBitMerge = false;
        return;
    }
    const int w = Width(i);
    if (w == 0)
        return;
    const QString &text = TBitValue[size_t(i)].Text;
    if (!TBitValue_Change(i, text))
        return;
    const int32_t mask = (1 << w) - 1;
    const int32_t bits = text.isEmpty() ? 0 : MMisc::BinToLong(text);
    // Clears the field and puts the new bits in: Value 0x1234 with "101" in the 4-bit field at bit
    // 8 becomes 0x1034 + 0x500 = 0x1534. Short text counts as having leading zeros.
    Value = (Value & (0xFFFF - (mask << i))) + (bits << i);
    TValue = MMisc::HexPad(Value, 4);
    RefreshBits();
}

// Text typed into a bit box reaches Value only through TBitValue_LostFocus, so that has to run
// before this.
void SfrEditor::BOk_Click() {
    if (SfrIndex >= 0)
        MCommands::WriteSfr(SfrIndex, Value);
}

} // namespace MSfrDialogs
