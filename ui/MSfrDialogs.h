#pragma once
// The logic of the SFR chooser and the SFR editor, without a window: the
// dialogs' controls are plain states here that the views bind to.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace MSfrDialogs {

// The chooser: the SFR names in table order, narrowed by a search.
struct SfrChooser {
    QStringList List;
    QString Search;
    void get_preferences();
    // Enter in the search box: "*" or nothing lists all, else the names that
    // hold the text in upper case; the box is emptied.
    void TSearch_Enter();
    // Adds every selected SFR to the current set (read first while
    // connected); true when something was selected (the chooser closes).
    bool BOk_Click(const std::vector<bool> &selected);
};

// One box of the editor's bit fields.
struct BitBox {
    bool Visible = false;
    bool Enabled = false;   // false: a bit that starts no field (grey)
    int Left = 0, Width = 0;
    QString Text;
    QString ToolTip;
};

struct SfrEditor {
    static constexpr int FormWidth = 6000;   // in the form's own units
    int16_t SfrIndex = -1;
    int32_t Value = 0;
    bool SkipBitMerge = false;
    QString LSfrName;
    QString TValue;
    std::array<BitBox, 16> TBitValue;

    void SetSfrIndex(int16_t sfrIndex);
    void RefreshBits();
    // A changed value text; false when it was refused (message shown, the
    // old value back in the box).
    bool TValue_Change(const QString &text);
    // A changed bit-box text; false when refused (message, boxes restored).
    bool TBitValue_Change(int i, const QString &text);
    void TBitValue_DblClick(int i);
    void TBitValue_LostFocus(int i);
    // The value into the image and, while connected, to the target.
    void BOk_Click();

private:
    int Width(int i) const;
    bool ValidBits(int i, const QString &text) const;
};

} // namespace MSfrDialogs
