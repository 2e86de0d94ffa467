#pragma once
// Files written whole or not at all (settings, kernel catalogue, program
// images, reports).
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>

namespace MMisc {

// The bytes go through a bounded buffer into a temporary file beside the
// named one, written out each time the buffer fills, so a large file never
// sits in memory whole; the disk writes of each piece start as it goes out.
// Commit writes the rest, forces it to the disk and renames the temporary
// file over the named one. Every write, the flush and the rename are
// checked: after any failure, or when the writer ends without Commit, the
// temporary file is removed and an existing file stays as it was.
class AtomicFile {
public:
    static constexpr qsizetype BufferSize = qsizetype(1) << 20;

    // A stored name (NativePath is applied).
    explicit AtomicFile(const QString &name);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // False once anything failed, the open included; later appends are dropped.
    bool ok() const { return ok_; }
    // The path on this machine, for messages.
    QString path() const { return file_.fileName(); }

    void Append(const char *data, qsizetype length);
    void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
    // Room for `length` more bytes (at most BufferSize) in the buffer, so a
    // writer formats straight into it; Advance then counts what it put there.
    char *Room(qsizetype length) {
        if (BufferSize - used_ < length)
            WriteBuffer();
        return buffer_.get() + used_;
    }
    void Advance(qsizetype length) { used_ += length; }
    // True when the whole file is on the disk under its name.
    bool Commit();

private:
    void WriteBuffer();
    void Fail();

    QSaveFile file_;
    std::unique_ptr<char[]> buffer_;
    qsizetype used_ = 0;
    qint64 written_ = 0;   // bytes in the file so far
    bool ok_ = false;
};

} // namespace MMisc
