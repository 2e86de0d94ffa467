#pragma once
// Makes every file write into one folder fail, as on a full disk, for the
// length of a test step. Two ways, so that a test runs with both:
//  - a real small file system: a tmpfs mounted on the folder and filled up
//    (mounting needs the right to; without it available() is false and the
//    test skips);
//  - an injected failure that needs no rights: a file-size limit of 0 bytes
//    for the process, so that every write to a file fails (EFBIG).
#include <QString>
#include <QStringList>

namespace testing_support {

class FailingDisk {
public:
    enum Kind { FullFileSystem, NoFileMayGrow };

    // Creates the folder (and mounts the file system on it).
    FailingDisk(Kind kind, const QString &folder);
    ~FailingDisk();
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;

    bool available() const { return available_; }
    QString why() const { return why_; }
    // From Fail() on, writes fail; Heal() ends it (the destructor too).
    void Fail();
    void Heal();
    // The files in the folder, by name, without the one that fills it.
    QStringList Files() const;

private:
    Kind kind_;
    QString folder_;
    bool available_ = false, mounted_ = false, failing_ = false;
    QString why_;
};

} // namespace testing_support
