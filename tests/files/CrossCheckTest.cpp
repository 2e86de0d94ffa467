// The readers and writers against the converters of binutils (objcopy) and
// srecord (srec_cat): files those write load as the same bytes, and files
// ours write convert back to the same bytes.
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"

#include <functional>

using namespace files_test;

namespace {

QStringList Substituted(QStringList args, const QString &in, const QString &out) {
    for (QString &a : args) {
        a.replace(QLatin1String("IN"), in);
        a.replace(QLatin1String("OUT"), out);
    }
    return args;
}

struct ToolWrites {
    const char *name;
    const char *program;
    QStringList args;
    bool srec;
    int32_t address, length;
};

class ToolWritesWeRead : public FilesTest, public ::testing::WithParamInterface<ToolWrites> {};

TEST_P(ToolWritesWeRead, SameBytesAtTheSameAddresses) {
    const ToolWrites &c = GetParam();
    const QByteArray data = Pattern(c.length, uint32_t(c.address));
    WriteFile(QStringLiteral("in.bin"), data);
    QString output;
    ASSERT_TRUE(RunTool(QString::fromLatin1(c.program), Substituted(c.args, Path("in.bin"), Path("tool.out")), &output))
        << output.toStdString();
    ASSERT_EQ(c.srec ? MFiles::ReadSRecFile(Path("tool.out")) : MFiles::ReadHexFile(Path("tool.out")), 0);
    EXPECT_EQ(Selected(), (Ranges{{c.address, c.address + c.length - 1}}));
    EXPECT_EQ(ImageBytes(c.address, c.address + c.length - 1), data);
    EXPECT_EQ(Lines(), QStringList());
}

const QStringList Objcopy = {"-I", "binary", "--change-addresses"};

INSTANTIATE_TEST_SUITE_P(Cases, ToolWritesWeRead, ::testing::Values(
    ToolWrites{"ObjcopySegmentHex", "objcopy", Objcopy + QStringList{"0x1FF00", "-O", "ihex", "IN", "OUT"}, false, 0x1FF00,
               0x20100},
    ToolWrites{"ObjcopyLinearHex", "objcopy", Objcopy + QStringList{"0xFEFF00", "-O", "ihex", "IN", "OUT"}, false, 0xFEFF00,
               0x20100},
    ToolWrites{"ObjcopySRecS1", "objcopy", Objcopy + QStringList{"0x1000", "-O", "srec", "IN", "OUT"}, true, 0x1000, 0x3000},
    ToolWrites{"ObjcopySRecS3", "objcopy", Objcopy + QStringList{"0xFFF00", "-O", "srec", "--srec-forceS3", "IN", "OUT"},
               true, 0xFFF00, 0x20100},
    ToolWrites{"SrecCatSegmentHex", "srec_cat",
               {"IN", "-binary", "-offset", "0x1FF00", "-o", "OUT", "-intel", "-address-length=3"}, false, 0x1FF00, 0x20100},
    ToolWrites{"SrecCatLinearHex", "srec_cat", {"IN", "-binary", "-offset", "0xFEFF00", "-o", "OUT", "-intel"}, false,
               0xFEFF00, 0x20100},
    ToolWrites{"SrecCatS19", "srec_cat",
               {"IN", "-binary", "-offset", "0x1000", "-o", "OUT", "-motorola", "-address-length=2"}, true, 0x1000, 0x3000},
    ToolWrites{"SrecCatS28", "srec_cat",
               {"IN", "-binary", "-offset", "0x1FF00", "-o", "OUT", "-motorola", "-address-length=3"}, true, 0x1FF00, 0x20100},
    ToolWrites{"SrecCatS37", "srec_cat",
               {"IN", "-binary", "-offset", "0x100FF00", "-o", "OUT", "-motorola", "-address-length=4"}, true, 0x100FF00,
               0x100}),
    CaseName());

struct WeWrite {
    const char *name;
    std::function<int32_t(const QString &)> write;   // over the image 1FFF8 .. 400FF
    const char *program;
    QStringList args;
    int32_t address, length;   // what the file holds
};

class WeWriteToolReads : public FilesTest, public ::testing::WithParamInterface<WeWrite> {};

TEST_P(WeWriteToolReads, SameBytesAtTheSameAddresses) {
    const WeWrite &c = GetParam();
    PutDefined(0x1FFF8, Pattern(0x40100 - 0x1FFF8, 5));
    ASSERT_EQ(c.write(Path("ours.out")), 0);
    QString output;
    ASSERT_TRUE(RunTool(QString::fromLatin1(c.program),
                    Substituted(c.args, Path("ours.out"), Path("tool.bin")).replaceInStrings(
                        QStringLiteral("ADDR"), QString::number(c.address, 16)),
                    &output))
        << output.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("tool.bin")), ImageBytes(c.address, c.address + c.length - 1));
}

using MFiles::WriteHexBlock, MFiles::WriteHexFile, MFiles::WriteSRecBlock, MFiles::WriteSRecFile;
const QStringList HexToBin = {"-I", "ihex", "-O", "binary", "IN", "OUT"};
const QStringList SRecToBin = {"-I", "srec", "-O", "binary", "IN", "OUT"};
const QStringList CatHex = {"IN", "-intel", "-offset", "-0xADDR", "-o", "OUT", "-binary"};
const QStringList CatSRec = {"IN", "-motorola", "-offset", "-0xADDR", "-o", "OUT", "-binary"};

INSTANTIATE_TEST_SUITE_P(Cases, WeWriteToolReads, ::testing::Values(
    WeWrite{"SegmentHexObjcopy", [](const QString &f) { return WriteHexFile(f, 32, 2); }, "objcopy", HexToBin, 0x1FFF8,
            0x20108},
    WeWrite{"SegmentHexSrecCat", [](const QString &f) { return WriteHexFile(f, 255, 2); }, "srec_cat", CatHex, 0x1FFF8,
            0x20108},
    WeWrite{"LinearHexSrecCat", [](const QString &f) { return WriteHexFile(f, 16, 4); }, "srec_cat", CatHex, 0x1FFF8,
            0x20108},
    // Blocks whose record starts do not fall on 64 KB boundaries.
    WeWrite{"SegmentHexBlockSrecCat", [](const QString &f) { return WriteHexBlock(f, 0x1FFF8, 0x3000F, 32, 2); },
            "srec_cat", CatHex, 0x1FFF8, 0x10018},
    WeWrite{"LinearHexBlockObjcopy", [](const QString &f) { return WriteHexBlock(f, 0x1FFF8, 0x3000F, 32, 4); },
            "objcopy", HexToBin, 0x1FFF8, 0x10018},
    WeWrite{"S28Objcopy", [](const QString &f) { return WriteSRecFile(f, 32, 28); }, "objcopy", SRecToBin, 0x1FFF8,
            0x20108},
    WeWrite{"S37SrecCat", [](const QString &f) { return WriteSRecFile(f, 250, 37); }, "srec_cat", CatSRec, 0x1FFF8,
            0x20108},
    WeWrite{"S19BlockSrecCat", [](const QString &f) { return WriteSRecBlock(f, 0x100, 0xFFFF, 252, 19); }, "srec_cat",
            CatSRec, 0x100, 0xFF00}),
    CaseName());

} // namespace
