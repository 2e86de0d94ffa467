/*
 * Carries a file dialog's location from the stored settings to the platform's chooser and back.
 * Restore turns stored values into a usable folder and type index, Browse lets the chooser replace
 * them, and Store gives the form to be saved. ChooseUntilDone repeats Browse and the caller's
 * check on the same Location, so a second round opens where the last choice was made.
 */
#include "ui/FileLocation.h"

#include "core/MMisc.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

namespace MFileLocation {

namespace {

// "C:" or "C:\": a drive's root. Where there are no drives it stands for
// nothing the user chose, so the program folder serves better than "/".
bool IsBareDrive(const QString &folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return false;
#else
    return (folder.size() == 2 || folder.size() == 3) && folder[0].isLetter() && folder[1] == QLatin1Char(':') &&
           (folder.size() == 2 || folder[2] == QLatin1Char('\\') || folder[2] == QLatin1Char('/'));
#endif
}

// Qt's name filters part their patterns with blanks: "(*.hex;*.h86)" would
// be one pattern that matches nothing.
QString NameFilter(const QString &type) {
    // Only semicolons from the last opening bracket on are replaced, so "Intel hex files
    // (*.hex;*.h86)" ends in "(*.hex *.h86)" and the description keeps its own. Without a bracket
    // the text stays unchanged.
    QString filter = type;
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    for (qsizetype i = open < 0 ? filter.size() : open; i < filter.size(); ++i)
        if (filter[i] == QLatin1Char(';'))
            filter[i] = QLatin1Char(' ');
    return filter;
}

} // namespace

QString Location::FullPath() const {
    return QDir::cleanPath(QDir(folder).filePath(name));
}

bool Restore(Location &at, const QString &folder, int16_t typeIndex, const QString &name, int typeCount) {
    at.name = name;
    const QString native = MMisc::NativePath(folder);
    // Folder and type index are restored together or not at all: a good folder with an index
    // outside the list still falls back to the program folder.
    if (!folder.isEmpty() && !IsBareDrive(folder) && QFileInfo(native).isDir() && typeIndex >= 0 &&
        typeIndex < typeCount) {
        at.folder = QDir::cleanPath(QFileInfo(native).absoluteFilePath());
        at.typeIndex = typeIndex;
        return true;
    }
    at.folder = MMisc::ProgramFolder();
    at.typeIndex = 0;
    return false;
}

bool DialogState::TakeType(int index) {
    if (index < 0 || index >= DFiletype.size())
        return false;
    Where.typeIndex = int16_t(index);
    return true;
}

Stored Store(const Location &at) {
    const QString folder = QDir::toNativeSeparators(at.folder);
    // The folder "C:\DATA" gives drive "C"; an empty folder gives an empty drive.
    return {folder.left(1), folder, at.typeIndex};
}

bool Browse(Location &at, const QString &caption, const QStringList &types, Purpose purpose) {
    platform::FileChoice choice;
    choice.caption = caption;
    choice.folder = at.folder;
    for (const QString &type : types)
        choice.filters << NameFilter(type);
    if (at.typeIndex >= 0 && at.typeIndex < types.size())
        choice.selectedFilter = choice.filters[at.typeIndex];
    choice.fileName = at.name;
    // The chooser hands its result back in choice, so the type is looked up in a copy of the
    // converted filters, whose order is that of the type list.
    const QStringList filters = choice.filters;
    platform::FileChooser &chooser = platform::fileChooser();
    if (!(purpose == Purpose::Open ? chooser.OpenFile(choice) : chooser.SaveFile(choice)))
        return false;
    const QFileInfo chosen(choice.fileName);
    at.folder = QDir::cleanPath(chosen.absolutePath());
    at.name = chosen.fileName();
    const qsizetype type = filters.indexOf(choice.selectedFilter);
    // A filter that is not in the list leaves the type index as it was.
    if (type >= 0)
        at.typeIndex = int16_t(type);
    return true;
}

bool ChooseUntilDone(Location &at, const QString &caption, const QStringList &types, Purpose purpose,
                     bool &visible, const std::function<void()> &ok) {
    visible = true;
    // The loop ends only when ok clears visible or the user cancels, so ok has to clear it on
    // success.
    while (visible) {
        if (!Browse(at, caption, types, purpose)) {
            visible = false;
            return false;
        }
        ok();
    }
    return true;
}

} // namespace MFileLocation
