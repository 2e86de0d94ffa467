#include "tests/support/FailingDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

namespace {
constexpr const char *Filler = "filler";

rlimit savedLimit{};
void (*savedHandler)(int) = SIG_DFL;
} // namespace

FailingDisk::FailingDisk(Kind kind, const QString &folder) : kind_(kind), folder_(folder) {
    QDir().mkpath(folder_);
    if (kind_ == NoFileMayGrow) {
        available_ = true;
        return;
    }
    // Room for a few small files, so that a test can put its old files there.
    if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
        why_ = QStringLiteral("no tmpfs could be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = available_ = true;
}

FailingDisk::~FailingDisk() {
    Heal();
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void FailingDisk::Fail() {
    if (failing_ || !available_)
        return;
    failing_ = true;
    if (kind_ == NoFileMayGrow) {
        // The signal the limit raises would end the process; the write's
        // error is what the program has to handle.
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &savedLimit);
        rlimit none = savedLimit;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        return;
    }
    // Fill what is left, to the last byte.
    const int fd = ::open(QFile::encodeName(folder_ + QLatin1Char('/') + QLatin1String(Filler)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    char block[4096] = {};
    for (size_t size = sizeof block; size > 0;) {
        if (::write(fd, block, size) >= 0 || errno == EINTR)
            continue;
        if (errno != ENOSPC)
            break;
        size /= 2;
    }
    ::close(fd);
}

void FailingDisk::Heal() {
    if (!failing_)
        return;
    failing_ = false;
    if (kind_ == NoFileMayGrow) {
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, savedHandler);
        return;
    }
    QFile::remove(folder_ + QLatin1Char('/') + QLatin1String(Filler));
}

QStringList FailingDisk::Files() const {
    QStringList files = QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll(QLatin1String(Filler));
    return files;
}

} // namespace testing_support
