#pragma once
// The open-file dialog of every kind of file: the kind chooses the caption,
// the file-type list, the remembered location (a load slot of the settings)
// and what is done with the file chosen. The platform's file chooser is the
// dialog; this holds what it opens with and what follows.
#include "ui/FileLocation.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class FFileLoad {
public:
    enum Kind : int16_t {
        ProgramImage = 0,
        ScriptToRun = 2,
        PreferencesFile = 3,
        DriverFile = 4,
        SfrRegisterSet = 6,
        UserScript = 7,
        KernelLoader = 8,
        KernelMonitor = 9,
    };
    // What an opener does with the full path of the file chosen.
    using FileTaker = std::function<void(const QString &fullPath)>;

    static FFileLoad &instance();

    // The dialog for a kind, then the file handed on: to `take` when given,
    // else to the kind's own operation (program image, preferences file,
    // register set; the other kinds belong to the windows that open them,
    // which pass `take`). False when cancelled.
    static bool Open(int16_t kind, const FileTaker &take = {});

    // Caption, type list and location of the kind; a code of no kind
    // prepares nothing. Ends with get_preferences.
    void SetType(int16_t type1);
    // The kind's remembered location; the kernel files always open in the
    // program folder.
    void get_preferences();
    // The location into the kind's load slot (the kernel files have none).
    void set_preferences();
    // The location stored, then the file handed on; an empty name asks
    // "Please select a file !" and leaves the dialog up (false).
    bool LoadFile(const FileTaker &take);

    int16_t Kind() const { return kind_; }
    // The load slot of the kind, -1 for none.
    int Slot() const;

    QString Caption;
    QStringList DFiletype;
    MFileLocation::Location Where;
    bool Visible = false;

private:
    int16_t kind_ = -1;
};
