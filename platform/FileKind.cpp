/*
 * Classifies a path by its file type: on Unix through stat, which tells all kinds apart, elsewhere
 * through QFileInfo, where a FIFO, device or socket has no answer of its own.
 */
#include "platform/FileKind.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace platform {

FileKind KindOf(const QString &nativePath) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // Each failure of stat counts as Missing, so a dangling link or an unreadable parent folder
    // does too.
    if (::stat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
#else
    const QFileInfo info(nativePath);
    if (!info.exists())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Folder;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}

} // namespace platform
