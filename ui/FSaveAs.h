#pragma once
// The program-image save dialog: Intel HEX or S-record, the selection or one
// block of addresses, the record size, and where the file goes. Its settings
// are SaveAsSettings; drive, folder and type index are shared with the
// binary save dialog. The boxes are plain texts a view binds to.
#include "ui/FileLocation.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class FSaveAs : public MFileLocation::DialogState {
public:
    static FSaveAs &instance();

    // The type list, type 0 with its default option, then get_preferences.
    void initialize();
    void get_preferences();
    // Stores the controls; a record size the setting cannot hold, and an
    // address box that holds no number, keep the value stored before.
    void set_preferences();

    // Type 0 shows the Intel HEX options and selects O32, type 1 the
    // S-record options with O37; type 2 keeps the options.
    void DFiletype_Click(int index);
    // The mode is stored at once.
    void OBySelection_Click();
    void OByBlock_Click();
    // A box that is no hexadecimal number of at most six digits gets
    // "No Hexadecimal number !" and "0"; leaving it writes six digits.
    void TStartaddress_Change() { CheckAddress(TStartaddress); }
    void TEndAddress_Change() { CheckAddress(TEndAddress); }
    void TStartaddress_LostFocus() { PadAddress(TStartaddress); }
    void TEndAddress_LostFocus() { PadAddress(TEndAddress); }
    // The platform's file chooser in the folder with the name; a file chosen
    // gives folder, name and type.
    void BBrowse_Click();
    // Stores, checks, asks before replacing a file and writes; the dialog
    // stays after an input message or No.
    void BOk_Click();

    // The option codes: 20 and 32 Intel HEX, 19, 28 and 37 S-records.
    static bool IsHexFormat(int16_t code) { return code == 20 || code == 32; }
    // Data bytes a record of the format can carry.
    static int32_t MaxRecordSize(int16_t code);

    QString TRecordsize, TStartaddress, TEndAddress;
    int16_t Format = 32;             // the option selected
    bool OBySelection = true;        // else OByBlock

private:
    static void CheckAddress(QString &box);
    static void PadAddress(QString &box);
};
