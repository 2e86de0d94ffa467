#include "core/AtomicFile.h"

#include "core/MMisc.h"

#include <algorithm>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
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

// Starts the disk writes of a piece just written, so that the one sync
// before the rename finds little left to wait for. Only a hint: the sync
// still decides.
void StartWriteBack(int handle, qint64 offset, qint64 length) {
#ifdef Q_OS_LINUX
    ::sync_file_range(handle, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(handle);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}
} // namespace

AtomicFile::AtomicFile(const QString &name) : file_(NativePath(name)) {
    // Unbuffered: each write reaches the system at once and its result is
    // the one checked.
    ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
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
    if (ok_ && used_ > 0) {
        if (file_.write(buffer_.get(), used_) == used_) {
            StartWriteBack(file_.handle(), written_, used_);
            written_ += used_;
        } else {
            Fail();
        }
    }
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
