// The simulator's reading of the kernel files, the loader patch of a
// relocated kernel, and the launch checked against the files.
#include "SimHost.h"
#include "sim/KernelImage.h"
#include "tests/support/CaseName.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace simtest;
using sim::HexImage;
using sim::SimTarget;

namespace {

// Checks how kernel files become memory contents and how a launch compares the bytes it receives
// with them. Parsing is tried on short record texts and the loader patch on small images built
// from hex digits, both read back in send order, by rising address. The fixture test then ties the
// parsed files to the catalogue's text. The launch tests put the expected bytes into the options,
// talk to the target through a host, and look at the answers as well as at memory and state.
QString fixture(const char *name) { return QStringLiteral(TAMRIK_SOURCE_DIR "/tests/fixtures/kernel/") + QLatin1String(name); }

// Lays the bytes at consecutive addresses, so "11 00" at 0x1000 fills 0x1000 and 0x1001.
HexImage imageAt(quint32 address, const char *bytes) {
    HexImage image;
    const QByteArray data = hex(bytes);
    for (int i = 0; i < data.size(); ++i)
        image.bytes.insert(address + quint32(i), quint8(data[i]));
    return image;
}

// ---- Intel HEX ----

struct HexCase {
    const char *name;
    const char *text;
    quint32 first;       // lowest address
    const char *bytes;   // in send order
    int ranges;
    int warnings = 0;
};

// A record's bytes add up to 0 modulo 256: 02+01+00+00+11+22 is 0x36, so the checksum is CA. A
// type 04 record supplies the upper 16 address bits, giving 0x10000 + 0x10 = 0x10010. A type 02
// record supplies a segment in units of 16 bytes, giving 0x1000 * 16 + 4 = 0x10004. In the
// wrong-checksum row the right value would be ED.
const HexCase kHex[] = {
    {"touching records make one range", ":020100001122CA\r\n:0101020033C9\r\n:00000001FF\r\n", 0x100, "112233", 1},
    {"a gap makes two ranges, sent in address order", ":0102000044B9\n:020100001122CA\n", 0x100, "112244", 2},
    {"linear address record", ":020000040001F9\n:01001000AB44\n", 0x10010, "AB", 1},
    {"segment address record", ":020000021000EC\n:01000400CD2E\n", 0x10004, "CD", 1},
    {"wrong checksum is kept with a warning", ":0101000011EE\n", 0x100, "11", 1, 1},
    {"lines without a colon and after the end are skipped",
     "; comment\n:0101000011ED\n:00000001FF\n:0102000044B9\n", 0x100, "11", 1},
};

TEST(IntelHex, ReadsRecordsIntoRanges) {
    for (const HexCase &c : kHex) {
        QString why;
        const auto image = sim::parseIntelHex(QByteArray(c.text), &why);
        ASSERT_TRUE(image) << c.name << ": " << why.toStdString();
        EXPECT_EQ(image->lowest(), c.first) << c.name;
        EXPECT_EQ(image->sendOrder(), hex(c.bytes)) << c.name;
        EXPECT_EQ(image->ranges().size(), c.ranges) << c.name;
        EXPECT_EQ(image->warnings.size(), c.warnings) << c.name;
    }
}

TEST(IntelHex, MalformedRecordsAreRefused) {
    // In turn: an odd number of digits, a length of 2 with one byte too few, digits that are not
    // hex, and an address record without its checksum. Unlike a wrong checksum, these yield no
    // image at all.
    for (const char *text : {":0101000011E\n", ":0201000011ED\n", ":01010000XXED\n", ":020000040001\n"}) {
        QString why;
        EXPECT_FALSE(sim::parseIntelHex(QByteArray(text), &why)) << text;
        EXPECT_TRUE(why.startsWith(QStringLiteral("line 1"))) << why.toStdString();
    }
}

// ---- loader patch ----

struct PatchCase {
    const char *name;
    quint32 start, end, patch;
    bool kline;
    const char *before;
    const char *after;
};

// Words are low byte first. The end moves as far as the start: 0xE000 + (0xF7FF - 0xF600) =
// 0xE1FF, written FF E1. The start is compared before the end, so with end 0xE000 the word F600
// becomes E000 and then 0xE000 + 0xE000 - 0xF600, whose low 16 bits are CA00. In the last row the
// first hit turns 00 12 12 into 12 00 12, which forms a new 1200 at the second byte.
const PatchCase kPatches[] = {
    {"start word at an even address", 0xF600, 0xF7FF, 0xE000, false, "E6 F0 00 F6", "E6 F0 00 E0"},
    {"start word at an odd address, over two values", 0xF600, 0xF7FF, 0xE000, false, "11 00 F6 22", "11 00 E0 22"},
    {"end word becomes the moved end", 0xF600, 0xF7FF, 0xE000, false, "FF F7", "FF E1"},
    {"start patched to a value equal to the end is patched again", 0xF600, 0xE000, 0xE000, false, "00 F6", "00 CA"},
    {"start minus one untouched on RS232", 0xF600, 0xF7FF, 0xE000, false, "FF F5", "FF F5"},
    {"start minus one patched on K-line", 0xF600, 0xF7FF, 0xE000, true, "FF F5", "FF DF"},
    {"only the low 16 bits count", 0x01F600, 0x01F7FF, 0x02E000, false, "00 F6 FF F7", "00 E0 FF E1"},
    {"each position sees the image as patched so far", 0x1200, 0x7777, 0x0012, false, "00 12 12", "12 12 00"},
};

TEST(LoaderPatch, RuleAtEveryBytePosition) {
    for (const PatchCase &c : kPatches) {
        HexImage image = imageAt(0x1000, c.before);
        sim::patchLoader(image, c.start, c.end, c.patch, c.kline);
        EXPECT_EQ(image.sendOrder(), hex(c.after)) << c.name;
    }
}

TEST(LoaderPatch, NoWordIsFormedAcrossAGap) {
    HexImage image = imageAt(0x1000, "11 00");
    // In send order F6 directly follows 00, but it sits two addresses further on. Pairing
    // neighbours in that list would form F600 and patch it.
    image.bytes.insert(0x1002 + 1, 0xF6);  // 1002 is not in the file
    sim::patchLoader(image, 0xF600, 0xF7FF, 0xE000, false);
    EXPECT_EQ(image.sendOrder(), hex("11 00 F6"));
}

// ---- the fixture kernel ----

TEST(FixtureKernel, FilesParseAndTheCatalogueNamesThem) {
    const auto loader = sim::readIntelHexFile(fixture("KERNEL/VELA/LOADER.HEX"));
    const auto monitor = sim::readIntelHexFile(fixture("KERNEL/VELA/MONITOR.HEX"));
    ASSERT_TRUE(loader && monitor);
    EXPECT_TRUE(loader->warnings.isEmpty() && monitor->warnings.isEmpty());
    EXPECT_EQ(loader->sendOrder().size(), 32) << "what the bootstrap loader takes";
    EXPECT_EQ(monitor->ranges().size(), 1);
    QFile dat(fixture("kernel.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    const QByteArray text = dat.readAll();
    for (const char *line : {"KERNELNAME(0)=VELA_DEFAULT\r\n", "KERNELNAME(1)=VELA_KLINE\r\n",
                             "LOADERPATH(1)=KERNEL\\VELA\\LOADER.HEX\r\n", "TAMRIKPATH(0)=KERNEL\\VELA\\MONITOR.HEX\r\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    // The catalogue writes addresses as six upper-case hex digits, so 0xE000 would read 00E000.
    // The end address is that of the last byte, not the one after it.
    EXPECT_TRUE(text.contains(QByteArray("STARTADDRESS(0)=") + QByteArray::number(monitor->lowest(), 16).toUpper().rightJustified(6, '0')));
    EXPECT_TRUE(text.contains(QByteArray("ENDADDRESS(0)=") + QByteArray::number(monitor->highest(), 16).toUpper().rightJustified(6, '0')));
}

// ---- launch against the kernel's bytes ----

struct ExactCase {
    const char *name;
    int loaderFlip;   // byte index sent inverted, -1 none
    int monitorFlip;
    bool kline;
};

class ExactLaunch : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactLaunch, TakesTheFilesBytesAndChecksThem) {
    const ExactCase &c = GetParam();
    sim::SimOptions o;
    o.kline = c.kline;
    o.expectedLoader = hex("E6F000F6 E6F12FF6 0102");
    o.expectedMonitor = hex("A1A2A3A4A5A6");
    o.monitorAddress = 0xE000;
    SimTarget target(o);
    SimHost host(target);
    QByteArray loader = o.expectedLoader, monitor = o.expectedMonitor;
    if (c.loaderFlip >= 0)
        loader[c.loaderFlip] = char(~loader[c.loaderFlip]);
    if (c.monitorFlip >= 0)
        monitor[c.monitorFlip] = char(~monitor[c.monitorFlip]);
    const bool good = c.loaderFlip < 0 && c.monitorFlip < 0;
    const auto echo = [&](const QByteArray &b) { return c.kline ? b : QByteArray(); };

    // All stages go out in one piece, so the target has to split the stream itself: one init byte,
    // 10 loader bytes, 6 monitor bytes.
    host.send(hex("00") + loader + monitor);
    // A wrong loader byte does not show at its own stage: 01 follows the loader either way, and
    // the verdict, 03 or FC, comes after the monitor.
    const QByteArray expected = echo(hex("00")) + hex("55") + echo(loader) + hex("01") + echo(monitor) +
                                (good ? hex("03") : hex("FC"));
    EXPECT_EQ(host.take(expected.size()), expected) << c.name;
    EXPECT_TRUE(host.quietFor(30)) << c.name;
    // Compared with what was sent, not with the expected image: a differing byte is stored as
    // received.
    EXPECT_EQ(target.read(0xE000, 6), monitor) << c.name << ": the monitor lands at its place";
    EXPECT_EQ(target.monitorStart(), 0xE000u);
    EXPECT_EQ(target.protocolErrors().size(), good ? 0 : 1) << c.name;
    EXPECT_EQ(target.state(), good ? SimTarget::State::Monitor : SimTarget::State::ProgramRunning) << c.name;
    // Only a started monitor answers; the line still echoes.
    const QByteArray answer = echo(hex("93")) + (good ? hex("AAEA") : QByteArray());
    host.send(hex("93"));
    EXPECT_EQ(host.take(answer.size()), answer) << c.name;
    EXPECT_TRUE(host.quietFor(30)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactLaunch,
                         ::testing::Values(ExactCase{"the kernel's bytes", -1, -1, false},
                                           ExactCase{"K-line, the kernel's bytes", -1, -1, true},
                                           ExactCase{"a loader byte differs", 3, -1, false},
                                           ExactCase{"the last monitor byte differs", -1, 5, true}), testing_support::CaseName());

// No download takes place here; the expected bytes are in memory from construction. The end is
// 0xE000 + 3 - 1.
TEST(ExactLaunch, RunningMonitorHasTheKernelsCodeInPlace) {
    sim::SimOptions o = running();
    o.expectedMonitor = hex("0A0B0C");
    o.monitorAddress = 0xE000;
    SimTarget target(o);
    EXPECT_EQ(target.read(0xE000, 3), hex("0A0B0C"));
    EXPECT_EQ(target.monitorEnd(), 0xE002u);
}

}  // namespace
