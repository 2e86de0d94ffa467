#pragma once
// The binary load dialog (a file loaded at an address offset) and the binary
// save dialog (the selection with an optional fill byte). The boxes are plain
// texts a view binds to. The load dialog remembers its location in load slot
// 5; the save dialog shares drive, folder and type index of SaveAsSettings
// with the program-image save dialog and stores no name.
#include "ui/FileLocation.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class FBinFileLoad : public MFileLocation::DialogState {
public:
    static FBinFileLoad &instance();

    // The type list, type 0, offset "000000", then the remembered location.
    void get_preferences();
    void set_preferences();
    void DFiletype_Click(int index) { TakeType(index); }
    void BBrowse_Click();
    // Stores the location, then loads the file at the offset (empty: 0);
    // no file or an offset that is no hexadecimal number of at most six
    // digits gives its message and the dialog stays.
    void BOk_Click();

    QString TOffset;
};

class FBinFileSave : public MFileLocation::DialogState {
public:
    static FBinFileSave &instance();

    // The type list, type 0, then drive, folder and type of SaveAsSettings.
    void get_preferences();
    void set_preferences();
    void DFiletype_Click(int index) { TakeType(index); }
    void BBrowse_Click();
    // Stores the location, then saves the selection: ".bin" appended to a
    // name without a dot when type 0 is chosen; the fill byte empty (no fill)
    // or 0 to FF. An input message or No at the overwrite question keeps the
    // dialog.
    void BOk_Click();

    QString TFillchar;
};
