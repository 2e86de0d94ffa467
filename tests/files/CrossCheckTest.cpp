// The readers and writers against the converters of binutils (objcopy) and
// srecord (srec_cat): files those write load as the same bytes, and files
// ours write convert back to the same bytes.
#include "tests/files/FilesFixture.h"

#include "core/MMemory.h"
#include "core/MSelections.h"
#include "files/MFiles.h"
#include "tests/support/CaseName.h"

#include <functional>

using namespace files_test;

namespace {

// Works on its own copy of the list, so the shared argument lists keep their placeholders.
// Matching is case-sensitive, which leaves words such as "binary" and "-intel" alone.
QStringList Substituted(QStringList args, const QString &in, const QString &out) {
    for (QString &a : args) {
        a.replace(QLatin1String("IN"), in);
        a.replace(QLatin1String("OUT"), out);
    }
    return args;
}

// One file made by an external tool: args holds the placeholders IN and OUT, srec picks the
// S-record reader over the HEX reader, and address and length say where the bytes must land.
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
    // Seeding with the address gives cases at the same address the same leading bytes, whichever
    // tool wrote the file.
    const QByteArray data = Pattern(c.length, uint32_t(c.address));
    WriteFile(QStringLiteral("in.bin"), data);
    QString output;
    ASSERT_TRUE(RunTool(QString::fromLatin1(c.program), Substituted(c.args, Path("in.bin"), Path("tool.out")), &output))
        << output.toStdString();
    ASSERT_EQ(c.srec ? MFiles::ReadSRecFile(Path("tool.out")) : MFiles::ReadHexFile(Path("tool.out")), 0);
    // One range is expected, so the reader has to join all records, also across 64 KB boundaries:
    // 0x1FF00 with 0x20100 bytes must come back as 0x1FF00 to 0x3FFFF.
    EXPECT_EQ(Selected(), (Ranges{{c.address, c.address + c.length - 1}}));
    EXPECT_EQ(ImageBytes(c.address, c.address + c.length - 1), data);
    EXPECT_EQ(Lines(), QStringList());
}

// The last option takes a value, so each case must append its address first.
const QStringList Objcopy = {"-I", "binary", "--change-addresses"};

// The addresses are chosen for what each format can carry. S1 stays within 16 bits (0x1000 to
// 0x3FFF), and the segment HEX cases end at 0x3FFFF, below 1 MB. The linear HEX cases run from
// 0xFEFF00 to 0x100FFFF, past 24 bits and up to the last image address. S37 at 0x100FF00 needs
// more than the three address bytes of S28.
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
               0x100},
    // A random image at offsets 0, FFF0 and 10FFF0, across 64 KB boundaries.
    ToolWrites{"ObjcopyHexAt0", "objcopy", Objcopy + QStringList{"0", "-O", "ihex", "IN", "OUT"}, false, 0, 0x1234},
    ToolWrites{"ObjcopyHexAtFFF0", "objcopy", Objcopy + QStringList{"0xFFF0", "-O", "ihex", "IN", "OUT"}, false, 0xFFF0,
               0x1234},
    ToolWrites{"ObjcopyHexAt10FFF0", "objcopy", Objcopy + QStringList{"0x10FFF0", "-O", "ihex", "IN", "OUT"}, false,
               0x10FFF0, 0x1234},
    ToolWrites{"SrecCatS28At0", "srec_cat", {"IN", "-binary", "-o", "OUT", "-motorola", "-address-length=3"}, true, 0,
               0x1234},
    ToolWrites{"SrecCatHexAtFFF0", "srec_cat", {"IN", "-binary", "-offset", "0xFFF0", "-o", "OUT", "-intel"}, false,
               0xFFF0, 0x1234},
    ToolWrites{"SrecCatS28At10FFF0", "srec_cat",
               {"IN", "-binary", "-offset", "0x10FFF0", "-o", "OUT", "-motorola", "-address-length=3"}, true, 0x10FFF0,
               0x1234}),
    testing_support::CaseName());

// One file made by our writers: write gets the output path and returns 0 on success, and program
// with args turns that file into a binary. Besides IN and OUT, args may hold ADDR, which becomes
// the start address.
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
    // These 0x20108 bytes begin 8 bytes before a 64 KB boundary and cross 0x20000, 0x30000 and
    // 0x40000, so the writers must change the upper address part in mid-file.
    PutDefined(0x1FFF8, Pattern(0x40100 - 0x1FFF8, 5));
    ASSERT_EQ(c.write(Path("ours.out")), 0);
    QString output;
    // ADDR is filled in as bare hex digits because the argument already has the 0x: "-0xADDR"
    // becomes "-0x1fff8".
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
// srec_cat lays out a binary from address 0, so the negative offset moves the data down to the
// start of the file. objcopy begins its binary at the lowest address by itself and needs no
// offset.
const QStringList CatHex = {"IN", "-intel", "-offset", "-0xADDR", "-o", "OUT", "-binary"};
const QStringList CatSRec = {"IN", "-motorola", "-offset", "-0xADDR", "-o", "OUT", "-binary"};

// Lengths count both ends of a block: 0x3000F - 0x1FFF8 + 1 = 0x10018. S19 has only 16 address
// bits and cannot reach the filled range, so its case writes 0x100 to 0xFFFF, where the test has
// put nothing, and is compared with what the image returns there.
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
    testing_support::CaseName());

// Every format at every record size, from 1 to the format's largest, reads
// back through objcopy as the same bytes.
TEST_F(FilesTest, EveryFormatAndRecordSizeReadsBackThroughObjcopy) {
    // A writer with its format fixed, so that the loop below only has to vary the record size, its
    // second argument.
    struct Format {
        const char *name;
        std::function<int32_t(const QString &, int32_t)> write;
        int32_t largest;
        QStringList toBinary;
    };
    // The largest size follows from the one-byte count field. HEX counts data only, so 255. An
    // S-record also counts its address and checksum: 255 - 2 - 1 = 252 for S19, 251 for S28 with
    // three address bytes and 250 for S37 with four.
    const Format formats[] = {
        {"HEX 02", [](const QString &f, int32_t n) { return WriteHexFile(f, n, 2); }, 255, HexToBin},
        {"HEX 04", [](const QString &f, int32_t n) { return WriteHexFile(f, n, 4); }, 255, HexToBin},
        {"S19", [](const QString &f, int32_t n) { return WriteSRecFile(f, n, 19); }, 252, SRecToBin},
        {"S28", [](const QString &f, int32_t n) { return WriteSRecFile(f, n, 28); }, 251, SRecToBin},
        {"S37", [](const QString &f, int32_t n) { return WriteSRecFile(f, n, 37); }, 250, SRecToBin},
    };
    // Below FFFF so that every format can carry it; odd start and length.
    const int32_t start = 0x8FF1, length = 0x1F3;
    PutDefined(start, Pattern(length, 11));
    // Taken once, since the loop writes files but never changes the image.
    const QByteArray image = ImageBytes(start, start + length - 1);
    for (const Format &f : formats)
        for (int32_t size : {1, 2, 16, 32, 100, f.largest}) {
            // Names the format and size in a failure, as all 30 combinations run inside this
            // single test.
            SCOPED_TRACE(std::string(f.name) + " size " + std::to_string(size));
            ASSERT_EQ(f.write(Path("ours.out"), size), 0);
            QString output;
            ASSERT_TRUE(RunTool("objcopy", Substituted(f.toBinary, Path("ours.out"), Path("tool.bin")), &output))
                << output.toStdString();
            EXPECT_EQ(ReadFile(QStringLiteral("tool.bin")), image);
        }
}

// With fill FF our binary of two ranges equals objcopy's gap-filled binary.
TEST_F(FilesTest, BinaryWithFillEqualsObjcopysGapFill) {
    // The ranges 0x2000 to 0x203F and 0x2100 to 0x2120 leave a gap of 0xC0 bytes.
    PutDefined(0x2000, Pattern(0x40, 3));
    PutDefined(0x2100, Pattern(0x21, 4));
    // objcopy gets the same two ranges through this HEX file, so both binaries start from one
    // selection.
    ASSERT_EQ(WriteHexFile(Path("two.hex"), 32, 4), 0);
    ASSERT_EQ(MFiles::WriteBinFile(Path("ours.bin"), 0xFF), 0);
    QString output;
    ASSERT_TRUE(RunTool("objcopy", {"-I", "ihex", "-O", "binary", "--gap-fill", "0xff", Path("two.hex"), Path("tool.bin")},
                        &output))
        << output.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("ours.bin")), ReadFile(QStringLiteral("tool.bin")));
    // Equal files could still both be wrong or empty, so the size is checked too: 0x40 + 0xC0 +
    // 0x21 = 0x121.
    EXPECT_EQ(ReadFile(QStringLiteral("ours.bin")).size(), 0x121);
}

} // namespace
