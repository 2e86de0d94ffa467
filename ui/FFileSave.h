#pragma once
// The save dialog of the settings files that the user names: a preferences
// file (kind 1) and the current SFR register set (kind 6). Each kind has its
// own remembered location (a save slot of the settings); the platform's file
// chooser is the dialog.
#include "ui/FileLocation.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class FFileSave {
public:
    enum Kind : int16_t { PreferencesFile = 1, SfrRegisterSet = 6 };

    static FFileSave &instance();

    // The dialog for a kind until a file is written or Cancel; false when
    // cancelled.
    static bool Open(int16_t kind);

    // Caption, type list and location of the kind; a code of no kind
    // prepares nothing. Ends with get_preferences.
    void SetType(int16_t type1);
    // The kind's save slot; one that cannot be restored opens the program
    // folder with no name.
    void get_preferences();
    void set_preferences();
    // An empty name asks "Please insert a filename !" and stores nothing.
    // Otherwise the location is stored, the kind's extension appended when
    // the path holds no "." at all, and the file written (an existing one
    // is replaced without a question).
    void BOk_Click();

    QString Caption;
    QStringList DFiletype;
    MFileLocation::Location Where;
    bool Visible = false;

private:
    int16_t kind_ = -1;
};
