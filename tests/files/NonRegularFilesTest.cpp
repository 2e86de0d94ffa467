// Only regular files are read as program files and settings, and only
// regular files or new names are written: a folder, FIFO, device or socket is
// refused, named, before anything is opened or replaced.
#include "core/MKernel.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "files/MLoadSave.h"
#include "tests/files/FilesFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace files_test;
using testing_support::MakeSpecialFile;
using testing_support::NodeType;

struct Operation {
    const char *name;
    bool writing;
    // 0 done; the readers without a result tell by what is in force after
    // them (a read starts from the defaults or an empty catalogue).
    std::function<int(const QString &path)> run;
};

const Operation Operations[] = {
    {"load hex", false, [](const QString &p) { return int(MCommands::LoadHexFile(p)); }},
    {"load S-records", false, [](const QString &p) { return int(MCommands::LoadSRecFile(p)); }},
    {"load binary", false, [](const QString &p) { return int(MCommands::LoadBinFile(p, 0)); }},
    {"read preferences", false,
     [](const QString &p) {
         MPreferences::ReadPreferences(p);
         return MPreferences::Baudrate == 19200 ? -1 : 0;
     }},
    {"read kernel catalogue", false,
     [](const QString &p) {
         MKernel::ReadKernelFile(p);
         return MKernel::KernelCount == 0 ? -1 : 0;
     }},
    {"save hex", true, [](const QString &p) { return int(MCommands::SaveHexFile(p, 32, 4)); }},
    {"save S-records", true, [](const QString &p) { return int(MCommands::SaveSRecFile(p, 32, 28)); }},
    {"save binary", true, [](const QString &p) { return int(MCommands::SaveBinFile(p, 0)); }},
    {"write preferences", true, [](const QString &p) { return MPreferences::WritePreferences(p) ? 0 : -1; }},
    {"write kernel catalogue", true, [](const QString &p) { return MKernel::WriteKernelFile(p) ? 0 : -1; }},
};

struct SpecialCase {
    std::string name;
    QString kind;
    const Operation *operation;
};

std::vector<SpecialCase> Cases() {
    std::vector<SpecialCase> cases;
    for (const Operation &op : Operations)
        for (const char *kind : testing_support::SpecialKinds)
            cases.push_back({std::string(op.name) + " on " + kind, QLatin1String(kind), &op});
    return cases;
}

class SpecialFiles : public FilesTest, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, AreRefusedByNameAndStayAsTheyWere) {
    const SpecialCase &c = GetParam();
    const QString path = Path(QStringLiteral("special"));
    ASSERT_TRUE(MakeSpecialFile(c.kind, path));
    const unsigned type = NodeType(path);
    PutDefined(0x40, "\x01");
    MKernel::KernelCount = 1;
    MPreferences::Baudrate = 19200;

    EXPECT_NE(c.operation->run(path), 0);
    EXPECT_EQ(Lines(), QStringList{"*ERROR: File " + path + " is " + c.kind + ", not a file - nothing " +
                                   (c.operation->writing ? "written" : "read")});
    EXPECT_EQ(NodeType(path), type);
    EXPECT_EQ(Selected(), (Ranges{{0x40, 0x40}}));
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialFiles, testing::ValuesIn(Cases()), testing_support::CaseName());

} // namespace
