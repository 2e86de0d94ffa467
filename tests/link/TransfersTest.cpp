// Download, upload and compare of the selection against the simulated
// target: the block walk, progress lines, report, abort and failed blocks.
#include "core/MKernel.h"
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "core/TerminalLog.h"
#include "link/MTransfers.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/KernelFixture.h"
#include "tests/support/SimLink.h"

#include <QTimer>
#include <vector>

using namespace MCommands;
using testing_support::SimLinkTest;

namespace {
// Moves selected address ranges between the memory image and a simulated target, compares the two,
// and checks progress text, byte values and the Defined and InSync flags. Both ends of a range
// belong to it. A test usually fills the image or the target, selects the ranges, runs an
// operation and then reads both sides directly. The fixture starts a plain connected target; tests
// that need a misbehaving one start the link again with their own options. Terminal text and view
// calls accumulate, so they are cleared between operations whose output is compared whole.
struct Range {
    int32_t start, end;
};

// The second term makes bytes 256 apart differ, which address * 7 alone would not: 0x10000 gives
// 00 and 0x10100 gives 01. Neighbouring 1024-byte blocks differ as well, 0x10400 giving 04, so a
// block stored at the wrong place is noticed.
uint8_t Pattern(int32_t address) { return uint8_t(address * 7 + (address >> 8)); }

// Sets Defined but leaves InSync alone, since marking bytes as in sync is what the operations
// under test have to do.
void FillImage(const std::vector<Range> &ranges) {
    for (const Range &r : ranges)
        for (int32_t a = r.start; a <= r.end; ++a) {
            MMemory::PutByte(a, Pattern(a));
            MMemory::SetDefined(a, true);
        }
}

void Select(const std::vector<Range> &ranges) {
    MSelections::ClearSelections();
    for (const Range &r : ranges)
        MSelections::AddSelection(r.start, r.end);
}

// The counts are running totals, not block sizes: 3000 bytes appear as 1024, 2048, 3000.
QString ProgressLines(const char *name, const std::vector<int> &counts) {
    QString text;
    for (int c : counts)
        text += QStringLiteral("%1  %2 bytes \r\n").arg(QLatin1String(name)).arg(c);
    return text;
}
} // namespace

class Transfers : public SimLinkTest {
protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        testing_support::OneKernel({"WRITEBLOCK", "READBLOCK"});
        MRunState::SetTargetState(MRunState::Connected);
        // The abort flag is global, so one left set by an earlier test could stop the first walk
        // here.
        MRunState::UserAbort = 0;
        Start();
    }
    sim::SimTarget &target() { return link_->target(); }
    // Bytes of the PC's frames that open a block command.
    int Frames(uint8_t command) const { return int(link_->sent().count(char(command))); }
    void ClearLog() {
        TerminalLog::instance().ClearTerminal();
        view.calls.clear();
    }
};

TEST_F(Transfers, BlocksOfAtMost1024BytesWithRunningCounts) {
    struct Case {
        std::vector<Range> ranges;
        std::vector<int> counts;   // one progress line per block
    };
    // A range of 0x10000 to 0x10400 holds 1025 bytes because its end is included, hence a second
    // block of one byte. Separate ranges are not joined into a block, but the count runs on across
    // them: twice 16 bytes gives 16, then 32.
    const Case cases[] = {
        {{{0x10000, 0x103FF}}, {1024}},
        {{{0x10000, 0x10400}}, {1024, 1025}},
        {{{0x10000, 0x10000 + 2999}}, {1024, 2048, 3000}},
        {{{0x20000, 0x2000F}, {0x20100, 0x2010F}}, {16, 32}},
        {{{0x0FFFFC, 0x100003}}, {8}},   // a block may cross a 64 KB segment
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counts.back());
        MMemory::InitMemory();
        FillImage(c.ranges);
        Select(c.ranges);

        ClearLog();
        EXPECT_EQ(DownloadSelection(), 0);
        EXPECT_EQ(Terminal(), ProgressLines("*Download:", c.counts));
        // The view is refreshed once per operation, however many blocks it took.
        EXPECT_EQ(view.calls.count("RefreshMemory"), 1);
        for (const Range &r : c.ranges)
            for (int32_t a = r.start; a <= r.end; ++a) {
                // ASSERT ends the test at the first wrong byte, where EXPECT could print thousands
                // of lines.
                ASSERT_EQ(target().byte(quint32(a)), Pattern(a)) << a;
                ASSERT_TRUE(MMemory::IsInSync(a));
            }

        // Upload into an image that lost everything.
        MMemory::InitMemory();
        ClearLog();
        int32_t all = -1;
        EXPECT_EQ(UploadSelection(all), 0);
        EXPECT_EQ(Terminal(), ProgressLines("*Upload:", c.counts));
        for (const Range &r : c.ranges)
            for (int32_t a = r.start; a <= r.end; ++a) {
                ASSERT_EQ(MMemory::GetByte(a), Pattern(a));
                ASSERT_EQ(MMemory::GetFlags(a), MMemory::Defined | MMemory::InSync);
            }

        ClearLog();
        EXPECT_EQ(CompareSelection(QString()), 0);
        EXPECT_EQ(Terminal(), ProgressLines("*Compare:", c.counts) +
                                  QStringLiteral("*Comparison:  %1 Bytes OK -  0 Bytes different\r\n").arg(c.counts.back()));
    }
    EXPECT_TRUE(target().protocolErrors().isEmpty()) << target().protocolErrors().join('\n').toStdString();
}

// An empty selection is a success, not an error. The compare still writes its summary, and each of
// the three operations still refreshes the memory view.
TEST_F(Transfers, EmptySelectionSendsNothing) {
    int32_t all = -1;
    EXPECT_EQ(DownloadSelection(), 0);
    EXPECT_EQ(UploadSelection(all), 0);
    EXPECT_EQ(Terminal(), "");
    EXPECT_EQ(CompareSelection(QString()), 0);
    EXPECT_EQ(Terminal(), "*Comparison:  0 Bytes OK -  0 Bytes different\r\n");
    EXPECT_EQ(view.calls.count("RefreshMemory"), 3);
    EXPECT_TRUE(link_->sent().isEmpty());
}

TEST_F(Transfers, UploadIndexNamesOneRangeOrNone) {
    const std::vector<Range> ranges{{0x30000, 0x3000F}, {0x30100, 0x3010F}, {0x30200, 0x3020F}};
    for (const Range &r : ranges)
        for (int32_t a = r.start; a <= r.end; ++a)
            target().setByte(quint32(a), Pattern(a));
    Select(ranges);
    struct Case {
        int32_t index;
        std::vector<bool> read;
    };
    // -1 reads all ranges and an index within the list reads that one. Another index, too high or
    // below -1, reads nothing and still returns 0.
    for (const Case &c : {Case{5, {false, false, false}}, Case{-2, {false, false, false}}, Case{1, {false, true, false}},
                          Case{-1, {true, true, true}}}) {
        MMemory::InitMemory();
        ClearLog();
        int32_t index = c.index;
        EXPECT_EQ(UploadSelection(index), 0) << c.index;
        for (size_t i = 0; i < ranges.size(); ++i)
            EXPECT_EQ(MMemory::IsDefined(ranges[i].start), c.read[i]) << c.index << " range " << i;
        // Each range is 16 bytes and fits one block, so the number of progress lines equals the
        // number of ranges read.
        EXPECT_EQ(Terminal().count("*Upload:"), int(std::count(c.read.begin(), c.read.end(), true)));
    }
}

TEST_F(Transfers, CompareReportsDifferencesInTheLogOrInAFile) {
    // Target 0x3C under a byte the image never held; two written bytes differ.
    target().setByte(0x40000, 0x3C);
    for (int32_t a = 0x40001; a <= 0x40007; ++a) {
        MMemory::PutByte(a, uint8_t(a));
        MMemory::SetDefined(a, true);
        target().setByte(quint32(a), uint8_t(a));
    }
    // Offsets 0, 3 and 7 now differ and 1, 2, 4, 5 and 6 match, which gives the 5 and 3 of the
    // summary.
    target().setByte(0x40003, 0x99);
    target().setByte(0x40007, 0x00);
    Select({{0x40000, 0x40007}});
    const QString differences = QStringLiteral("Comparison at address 040000 expected: 00 found: 3C\r\n"
                                               "Comparison at address 040003 expected: 03 found: 99\r\n"
                                               "Comparison at address 040007 expected: 07 found: 00\r\n");
    const QString summary = QStringLiteral("*Comparison:  5 Bytes OK -  3 Bytes different\r\n");

    EXPECT_EQ(CompareSelection(QString()), 0);
    QString inLog;
    // In the log each difference line gets a leading asterisk and stands before the progress line
    // of its block. Without SkipEmptyParts the text after the last line end would add a line with
    // an asterisk alone.
    for (const QString &line : differences.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        inLog += QLatin1Char('*') + line + QStringLiteral("\r\n");
    EXPECT_EQ(Terminal(), inLog + QStringLiteral("*Compare:  8 bytes \r\n") + summary);
    // The image keeps what the user had; only equal bytes count as in sync.
    EXPECT_EQ(MMemory::GetByte(0x40000), 0x00);
    // The test never defined this byte, yet it ends up Defined. Its value stays 00 and it is not
    // marked InSync.
    EXPECT_EQ(MMemory::GetFlags(0x40000), MMemory::Defined);
    EXPECT_EQ(MMemory::GetByte(0x40003), 0x03);
    EXPECT_EQ(MMemory::GetFlags(0x40003), MMemory::Defined);
    EXPECT_EQ(MMemory::GetFlags(0x40004), MMemory::Defined | MMemory::InSync);

    // A file gets the differences and the summary; the log only the progress.
    WriteFile("report.txt", "an old report that must go\r\n");
    ClearLog();
    EXPECT_EQ(CompareSelection(QStringLiteral("report.txt")), 0);
    EXPECT_EQ(Terminal(), "*Compare:  8 bytes \r\n");
    // In the file the difference lines have no asterisk, the summary keeps its own, and an empty
    // line closes the report.
    EXPECT_EQ(QString::fromLatin1(ReadFile("report.txt")), differences + summary + QStringLiteral("\r\n"));

    // A report that cannot be created stops the compare before any exchange.
    const qsizetype sent = link_->sent().size();
    ClearLog();
    EXPECT_EQ(CompareSelection(QStringLiteral("no such folder\\report.txt")), -1);
    EXPECT_TRUE(Terminal().startsWith("*ERROR: Comparison report could not be written: "));
    // The report is opened before the first block is requested, so a bad path costs no traffic.
    EXPECT_EQ(link_->sent().size(), sent);
}

TEST_F(Transfers, CompareCountsBeyondSixteenBits) {
    // 40000 differing bytes: the result stays 0, the summary holds the count.
    Select({{0x50000, 0x50000 + 39999}});
    // 40000 is more than a signed 16-bit result can hold, 32767 at most, so the count must not
    // travel in the return value. The test fills neither side: untouched image and target memory
    // already differ in each byte.
    EXPECT_EQ(CompareSelection(QStringLiteral("big.txt")), 0);
    EXPECT_TRUE(Terminal().endsWith("*Compare:  40000 bytes \r\n"));
    const QByteArray report = ReadFile("big.txt");
    EXPECT_TRUE(report.endsWith("*Comparison:  0 Bytes OK -  40000 Bytes different\r\n\r\n"));
    EXPECT_EQ(report.count("Comparison at address "), 40000);
}

// A report that cannot be written whole (the disk fills, or no file may
// grow) fails the compare and leaves the old report as it was.
class CompareOnAFailingDisk : public Transfers,
                              public testing::WithParamInterface<testing_support::FailingDisk::Kind> {};

TEST_P(CompareOnAFailingDisk, KeepsTheOldReportAndFails) {
    testing_support::FailingDisk disk(GetParam(), ProgramDir() + "/disk");
    // Not each machine can provide such a disk; the test is then skipped with the reason and does
    // not fail.
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    WriteFile("disk/report.txt", "the old report\r\n");
    Select({{0x50000, 0x50000 + 39999}});   // 40000 lines: more than the disk and the writer's buffer hold
    // The old report has to be on the disk before this point. The failure is limited to the
    // compare, so that the checks below can read the directory normally.
    disk.Fail();
    const int16_t result = CompareSelection(QStringLiteral("disk\\report.txt"));
    disk.Heal();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(Terminal().contains("*ERROR: Comparison report could not be written: ")) << Terminal().toStdString();
    EXPECT_EQ(ReadFile("disk/report.txt"), "the old report\r\n");
    // The old report is the only file left, so no partly written one remains beside it.
    EXPECT_EQ(disk.Files(), QStringList{"report.txt"});
}

// The last argument names the cases in the test output. GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Kinds, CompareOnAFailingDisk,
                         testing::Values(testing_support::FailingDisk::FullFileSystem,
                                         testing_support::FailingDisk::NoFileMayGrow),
                         [](const testing::TestParamInfo<testing_support::FailingDisk::Kind> &info) {
                             return std::string(info.param == testing_support::FailingDisk::FullFileSystem
                                                    ? "FullFileSystem"
                                                    : "NoFileMayGrow");
                         });

TEST_F(Transfers, EscStopsTheCompareAfterTheCurrentBlock) {
    // 3000 bytes need three blocks, so two are still to come when the abort is noticed after the
    // first.
    Select({{0x60000, 0x60000 + 2999}});
    // Esc arrives while the first block waits for the target.
    QTimer::singleShot(0, [] { MRunState::UserAbort = 1; });
    // Aborting returns 0 like a complete run; only the terminal line and the missing summary tell
    // the two apart.
    EXPECT_EQ(CompareSelection(QStringLiteral("aborted.txt")), 0);
    EXPECT_EQ(Terminal().count("*Comparison at"), 0);
    EXPECT_TRUE(Terminal().endsWith("*Compare:  1024 bytes \r\n*command aborted\r\n")) << Terminal().toStdString();
    // The compare resets the flag itself. Were it left at 1, the next operation could be stopped
    // by a key pressed for this one.
    EXPECT_EQ(MRunState::UserAbort, 0);
    // Frames counts the byte value anywhere in what was sent, so the selected addresses and
    // lengths must not contain the command's own value.
    EXPECT_EQ(Frames(MPreferences::MessageBytes.C_READ_BLOCK), 1);
    EXPECT_FALSE(ReadFile("aborted.txt").contains("*Comparison:"));
    EXPECT_FALSE(view.calls.contains("RefreshMemory"));
    // The next compare runs to its end.
    ClearLog();
    EXPECT_EQ(CompareSelection(QString()), 0);
    EXPECT_TRUE(Terminal().endsWith("*Comparison:  0 Bytes OK -  3000 Bytes different\r\n"));
}

TEST_F(Transfers, FailedBlocksStopTheWalk) {
    // The second block of each walk meets a silent target.
    const std::vector<Range> ranges{{0x70000, 0x70000 + 1499}};
    auto options = Running();
    options.silentAfter = 1024 + 5;   // one block read answers 1024 data and 5 protocol bytes
    Start(options);
    FillImage(ranges);
    // The target differs from the image's pattern, so data written into the image by mistake would
    // be noticed.
    for (int32_t a = 0x70000; a <= 0x70000 + 1499; ++a)
        target().setByte(quint32(a), 0x11);
    Select(ranges);

    // Compare: the failed block's image bytes and flags are as before.
    MMemory::SetInSync(0x70000 + 1100, true);
    EXPECT_EQ(CompareSelection(QString()), -1);
    EXPECT_TRUE(Terminal().endsWith("*Compare:  1024 bytes \r\n*ERROR: no data received while comparing\r\n"));
    EXPECT_FALSE(Terminal().contains("*Comparison:"));
    for (int32_t a = 0x70000 + 1024; a <= 0x70000 + 1499; ++a) {
        ASSERT_EQ(MMemory::GetByte(a), Pattern(a)) << a;
        ASSERT_EQ(MMemory::GetFlags(a), MMemory::Defined | (a == 0x70000 + 1100 ? MMemory::InSync : 0)) << a;
    }
    EXPECT_FALSE(view.calls.contains("RefreshMemory"));
    // A failed compare keeps the connection, while the failed upload below drops it to
    // NotConnected.
    EXPECT_EQ(MRunState::TargetState(), MRunState::Connected);

    // Upload: the link counts as lost.
    Start(options);
    ClearLog();
    int32_t all = -1;
    EXPECT_EQ(UploadSelection(all), -1);
    EXPECT_TRUE(Terminal().endsWith("*Upload:  1024 bytes \r\n*ERROR: no data received\r\n"));
    EXPECT_EQ(MRunState::TargetState(), MRunState::NotConnected);
    EXPECT_TRUE(view.calls.contains("RefreshStatus"));
    EXPECT_FALSE(view.calls.contains("RefreshMemory"));

    // Download: a range into the monitor's own area is refused at that block;
    // the blocks before it stay written and marked.
    MRunState::SetTargetState(MRunState::Connected);
    Start();
    ClearLog();
    const int32_t kernel = MRunState::KernelAreaStart;
    // The range holds 1501 bytes. The first 1024 lie below the monitor; the other 477 end on its
    // first byte, and that one byte is enough to have the whole block refused. So kernel - 1 stays
    // unmarked although it is outside the monitor's area.
    FillImage({{kernel - 1500, kernel}});
    Select({{kernel - 1500, kernel}});
    EXPECT_EQ(DownloadSelection(), -1);
    EXPECT_EQ(Terminal(), "*Download:  1024 bytes \r\n*ERROR: download not successful\r\n");
    EXPECT_TRUE(MMemory::IsInSync(kernel - 1500));
    EXPECT_EQ(target().byte(quint32(kernel - 1500)), Pattern(kernel - 1500));
    EXPECT_FALSE(MMemory::IsInSync(kernel - 1));
    EXPECT_FALSE(view.calls.contains("RefreshMemory"));
}

TEST_F(Transfers, CompareCatchesAWriteThatLies) {
    auto options = Running();
    options.lyingWrites = true;
    Start(options);
    FillImage({{0x80000, 0x8000F}});
    Select({{0x80000, 0x8000F}});
    // The download sees nothing wrong and returns 0; only reading the memory back shows that the
    // 16 bytes did not arrive. The compare must then leave them without InSync.
    EXPECT_EQ(DownloadSelection(), 0);
    ClearLog();
    EXPECT_EQ(CompareSelection(QString()), 0);
    EXPECT_TRUE(Terminal().endsWith("*Comparison:  0 Bytes OK -  16 Bytes different\r\n"));
    EXPECT_FALSE(MMemory::IsInSync(0x80000));
}

TEST_F(Transfers, GuardsComeFirst) {
    Select({{0x90000, 0x9000F}});
    int32_t all = -1;
    MRunState::SetTargetState(MRunState::NotConnected);
    view.calls.clear();
    EXPECT_EQ(DownloadSelection(), -100);
    EXPECT_EQ(UploadSelection(all), -100);
    EXPECT_EQ(CompareSelection(QString()), -100);
    EXPECT_EQ(Terminal(), QString("*ERROR: Not Connected to Target\r\n").repeated(3));
    // Each refusal for want of a connection refreshes the status display, one call per operation.
    EXPECT_EQ(view.calls.count("RefreshStatus"), 3);

    MRunState::SetTargetState(MRunState::Connected);
    MKernel::RemoveFeature("READBLOCK", -1);
    EXPECT_EQ(UploadSelection(all), -101);
    EXPECT_EQ(CompareSelection(QString()), -101);
    // READBLOCK is put back before WRITEBLOCK goes, so the download's refusal can be due to
    // WRITEBLOCK alone. Upload and compare depend on READBLOCK.
    MKernel::AddFeature("READBLOCK", -1);
    MKernel::RemoveFeature("WRITEBLOCK", -1);
    EXPECT_EQ(DownloadSelection(), -101);
    EXPECT_TRUE(Terminal().endsWith(QString("*ERROR: Kernel feature not supported \r\n").repeated(3)));
    EXPECT_TRUE(link_->sent().isEmpty());
}
