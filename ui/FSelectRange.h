#pragma once
// The select-range dialog: one range typed as start and end address, or as
// start and block size. The boxes are plain texts a view binds to; after
// every event the view shows them again.
#include <QString>
#include <QStringList>

class FSelectRange {
public:
    static FSelectRange &instance();

    // Start "000000", end empty, the fourteen block sizes.
    void initialize();

    void TStartaddress_Change() { CheckBox(TStartAddress, StartSelection); }
    void TEndAddress_Change() { CheckBox(TEndAddress, EndSelection); }
    void TStartaddress_GotFocus() { StartSelection = {0, 6}; }
    void TEndAddress_GotFocus() { EndSelection = {0, 6}; }
    void TStartaddress_LostFocus() { Rewrite(TStartAddress); }
    void TEndAddress_LostFocus() { Rewrite(TEndAddress); }
    void IBlocks_Click(int index);
    // Adds the range (start and end in order) and hides the dialog; a range
    // the full selection list cannot take is refused with a message and the
    // dialog stays.
    void BOk_Click();
    void BCancel_Click() { Visible = false; }

    struct TextSelection {
        int start = 0, length = 0;
    };
    QString TStartAddress, TEndAddress;
    TextSelection StartSelection, EndSelection;   // the selected part of each box
    QStringList IBlocks;
    bool Visible = false;

private:
    static void CheckBox(QString &box, TextSelection &selection);
    static void Rewrite(QString &box);
};
