#pragma once
// What stands at a name without being a file: a folder, a FIFO, a device and
// a socket, made in a test's program folder. No reader may open them and no
// writer may replace them.
#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

// The kinds as the refusal names them.
inline const char *const SpecialKinds[] = {"a folder", "a FIFO", "a device", "a socket"};

// Makes the kind at the path; the device is a link to /dev/zero, which never
// ends when read and takes any write. False when this machine cannot.
inline bool MakeSpecialFile(const QString &kind, const QString &path) {
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("a folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("a FIFO"))
        return ::mkfifo(p.constData(), 0600) == 0;
    if (kind == QLatin1String("a device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("a socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(p.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, p.constData(), size_t(p.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return made;
    }
    return false;
}

// The node's type bits, the link itself for the device (0 when missing).
inline unsigned NodeType(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return unsigned(st.st_mode & S_IFMT);
}

} // namespace testing_support
