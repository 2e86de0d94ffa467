#pragma once
// Where a file dialog opens and what the user chose in it, shared by every
// file dialog: a folder of this machine, the index in the dialog's file-type
// list and a file name. The settings keep it in their stored form (drive
// letter, folder, type index, name); the browse goes through the platform's
// file chooser.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace MFileLocation {

struct Location {
    QString folder;          // a folder of this machine
    int16_t typeIndex = 0;   // in the dialog's file-type list
    QString name;            // the file name as the user gave it

    // The name in the folder; a name that holds a folder part is taken from
    // the folder, an absolute one as it is.
    QString FullPath() const;
};

// The location a dialog opens in from a stored folder, type index and name.
// A folder that is no longer there (or a bare drive, which this machine has
// not) or a type index outside the list cannot be restored: then the program
// folder and type 0, the name as stored, and false. No message either way.
bool Restore(Location &at, const QString &folder, int16_t typeIndex, const QString &name, int typeCount);

// What each file dialog of ours holds beside its own boxes: the type list,
// the location with the name box TFilename, whether it is up, and the
// request to its view to put the focus on the name box.
struct DialogState {
    QStringList DFiletype;
    Location Where;
    bool Visible = false;
    bool FocusFilename = false;

    // An entry of the type list becomes the location's type; false for none.
    bool TakeType(int index);
    void BCancel_Click() { Visible = false; }
};

// The stored form of a location: the drive is the folder's first letter.
struct Stored {
    QString drive, folder;
    int16_t typeIndex = 0;
};
Stored Store(const Location &at);

enum class Purpose { Open, Save };
// Shows the platform's file chooser at the location with the caption and the
// type list (entries as "Intel hex files (*.hex;*.h86)", offered as Qt's name
// filters), the entry of the location's type selected. When a file is chosen, the location becomes it
// (folder, name and the type in use) and the result is true; Cancel changes
// nothing.
bool Browse(Location &at, const QString &caption, const QStringList &types, Purpose purpose);

// The cycle of a dialog that is the chooser alone: shown, then `ok` on the
// file chosen, again while `ok` leaves `visible` set (an input message);
// false when the user cancelled.
bool ChooseUntilDone(Location &at, const QString &caption, const QStringList &types, Purpose purpose,
                     bool &visible, const std::function<void()> &ok);

} // namespace MFileLocation
