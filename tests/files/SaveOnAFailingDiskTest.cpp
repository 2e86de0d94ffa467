// A program image saved over an old file on a disk where writes fail: the
// save fails with "*ERROR: ", says nothing about success, and the old file
// stays as it was, with nothing left beside it.
#include "core/MPreferences.h"
#include "files/MLoadSave.h"
#include "tests/files/FilesFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/FailingDisk.h"

#include <functional>

namespace {

using testing_support::FailingDisk;

struct FailingSave {
    const char *name;
    FailingDisk::Kind kind;
    std::function<int16_t(const QString &)> save;
};

class SaveOnAFailingDisk : public files_test::FilesTest, public testing::WithParamInterface<FailingSave> {};

TEST_P(SaveOnAFailingDisk, KeepsTheOldFileAndFails) {
    const FailingSave &c = GetParam();
    FailingDisk disk(c.kind, Path("disk"));
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    // More than the disk could hold, so the writer's buffer is written out
    // before the end as well.
    files_test::PutDefined(0x10000, files_test::Pattern(0x180000, 7));
    const QByteArray old = "the old image\r\n";
    WriteFile("disk/image", old);
    MPreferences::PathSave = Path("disk");
    disk.Fail();
    const int16_t result = c.save("image");
    disk.Heal();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(Terminal().contains("*ERROR: File " + Path("disk/image") + " could not be written"))
        << Terminal().toStdString();
    EXPECT_FALSE(Terminal().contains("written to")) << Terminal().toStdString();
    EXPECT_EQ(ReadFile("disk/image"), old);
    EXPECT_EQ(disk.Files(), QStringList{"image"});
}

const auto hex = [](const QString &name) { return MCommands::SaveHexFile(name, 32, 4); };
const auto srec = [](const QString &name) { return MCommands::SaveSRecFile(name, 32, 37); };
const auto bin = [](const QString &name) { return MCommands::SaveBinFile(name, 0xFF); };

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveOnAFailingDisk,
    testing::Values(FailingSave{"Intel HEX on a full file system", FailingDisk::FullFileSystem, hex},
                    FailingSave{"Intel HEX when no file may grow", FailingDisk::NoFileMayGrow, hex},
                    FailingSave{"S-records on a full file system", FailingDisk::FullFileSystem, srec},
                    FailingSave{"S-records when no file may grow", FailingDisk::NoFileMayGrow, srec},
                    FailingSave{"binary on a full file system", FailingDisk::FullFileSystem, bin},
                    FailingSave{"binary when no file may grow", FailingDisk::NoFileMayGrow, bin}),
    testing_support::CaseName());

} // namespace
