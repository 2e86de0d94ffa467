#include "core/AtomicFile.h"

#include "core/MMisc.h"

#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace MMisc {

namespace {
// Forces what was written to the disk: a full disk or a failing device may
// only show here.
bool SyncToDisk(int handle) {
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}
} // namespace

AtomicFile::AtomicFile(const QString &name) : file_(NativePath(name)) {
    // Unbuffered: each write reaches the system at once and its result is
    // the one checked.
    ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok_)
        buffer_ = std::make_unique<char[]>(size_t(BufferSize));
}

AtomicFile::~AtomicFile() {
    if (file_.isOpen())
        file_.cancelWriting();
}

void AtomicFile::Fail() {
    ok_ = false;
    if (file_.isOpen())
        file_.cancelWriting();
}

void AtomicFile::WriteBuffer() {
    if (used_ > 0 && file_.write(buffer_.get(), used_) != used_)
        Fail();
    used_ = 0;
}

void AtomicFile::Append(const char *data, qsizetype length) {
    while (ok_ && length > 0) {
        if (used_ == BufferSize)
            WriteBuffer();
        const qsizetype n = std::min(length, BufferSize - used_);
        std::memcpy(buffer_.get() + used_, data, size_t(n));
        used_ += n;
        data += n;
        length -= n;
    }
}

bool AtomicFile::Commit() {
    if (ok_)
        WriteBuffer();
    if (ok_ && (file_.error() != QFileDevice::NoError || !SyncToDisk(file_.handle())))
        Fail();
    if (!ok_)
        return false;
    ok_ = file_.commit();
    return ok_;
}

} // namespace MMisc
