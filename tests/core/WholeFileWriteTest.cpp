// Files written whole or not at all: the writer itself, and every writer of a
// whole file in core on a disk where writes fail.
#include "core/AtomicFile.h"
#include "core/MKernel.h"
#include "core/MMisc.h"
#include "core/MPreferencesFile.h"
#include "tests/support/CaseName.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <functional>

namespace {

using testing_support::FailingDisk;

class WholeFile : public testing_support::TamrikTest {
protected:
    QStringList Files() const { return QDir(ProgramDir()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(WholeFile, StreamsMoreThanItsBufferAndReplacesTheFileAtTheEnd) {
    WriteFile("image.bin", "old");
    QByteArray expected;
    MMisc::AtomicFile file(MMisc::AppPath("image.bin"));
    ASSERT_TRUE(file.ok());
    // Pieces of odd sizes, some larger than the buffer, so that it fills and
    // is written out part way through pieces; every third one is put in
    // place, as the record writers do, with more room asked than it fills.
    for (int i = 0; expected.size() < 3 * MMisc::AtomicFile::BufferSize + 12345; ++i) {
        const QByteArray piece(qsizetype(i % 7 == 0 ? MMisc::AtomicFile::BufferSize + 17 : 1000 + i), char('a' + i % 26));
        if (i % 3 == 1 && piece.size() < MMisc::AtomicFile::BufferSize) {
            std::memcpy(file.Room(piece.size() + 500), piece.constData(), size_t(piece.size()));
            file.Advance(piece.size());
        } else {
            file.Append(piece);
        }
        expected += piece;
        EXPECT_EQ(ReadFile("image.bin"), "old") << "replaced before the end";
    }
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile("image.bin"), expected);
    EXPECT_EQ(Files(), QStringList{"image.bin"});
}

TEST_F(WholeFile, AWriterThatEndsWithoutCommitLeavesNothingBehind) {
    WriteFile("report.txt", "old report");
    {
        MMisc::AtomicFile file(MMisc::AppPath("report.txt"));
        file.Append(QByteArray(100000, 'x'));
    }
    EXPECT_EQ(ReadFile("report.txt"), "old report");
    EXPECT_EQ(Files(), QStringList{"report.txt"});
}

TEST_F(WholeFile, AFileInAFolderThatDoesNotExistIsNotWritten) {
    MMisc::AtomicFile file(MMisc::AppPath("no\\such\\folder\\a.txt"));
    EXPECT_FALSE(file.ok());
    file.Append(QByteArray("x"));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(QFile::exists(ProgramDir() + "/no"));
}

// Each writer over an old file, on a disk where writes fail: it says so with
// "*ERROR: ", fails, and the old file stays as it was, with nothing beside it.
struct FailingWrite {
    const char *name;
    FailingDisk::Kind kind;
    const char *file;
    std::function<bool(const QString &name)> write;
};

class WriteOnAFailingDisk : public testing_support::TamrikTest,
                            public testing::WithParamInterface<FailingWrite> {};

TEST_P(WriteOnAFailingDisk, KeepsTheOldFileAndFails) {
    const FailingWrite &c = GetParam();
    FailingDisk disk(c.kind, ProgramDir() + "/disk");
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QByteArray old = "the old file's content\r\n";
    WriteFile(QStringLiteral("disk/") + c.file, old);
    const QString name = QStringLiteral("disk\\") + QLatin1String(c.file);
    disk.Fail();
    const bool written = c.write(name);
    disk.Heal();
    EXPECT_FALSE(written);
    EXPECT_TRUE(Terminal().contains("*ERROR: File " + name + " could not be written")) << Terminal().toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("disk/") + c.file), old);
    EXPECT_EQ(disk.Files(), QStringList{c.file});
    // With room again the same writer succeeds.
    EXPECT_TRUE(c.write(name));
    EXPECT_NE(ReadFile(QStringLiteral("disk/") + c.file), old);
}

const auto settings = [](const QString &name) { return MPreferences::WritePreferences(name); };
const auto kernels = [](const QString &name) {
    MKernel::KernelCount = 1;
    MKernel::Kernels[0] = MKernel::KernelRecord{};
    MKernel::Kernels[0].Name = QStringLiteral("VELA_DEFAULT");
    return MKernel::WriteKernelFile(name);
};

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOnAFailingDisk,
    testing::Values(FailingWrite{"settings on a full file system", FailingDisk::FullFileSystem, "default.ini", settings},
                    FailingWrite{"settings when no file may grow", FailingDisk::NoFileMayGrow, "default.ini", settings},
                    FailingWrite{"kernel catalogue on a full file system", FailingDisk::FullFileSystem, "kernel.dat",
                                 kernels},
                    FailingWrite{"kernel catalogue when no file may grow", FailingDisk::NoFileMayGrow, "kernel.dat",
                                 kernels}),
    testing_support::CaseName());

} // namespace
