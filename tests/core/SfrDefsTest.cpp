// The SFR table: definition-file grammar, the binary cache beside it and the
// lookups over the table.
#include "core/MMisc.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

// Terminal messages print the names in this form, with a backslash. The same files are written and
// read back below with a forward slash.
const QString kDef = QStringLiteral("SFRDEF\\T.SFR");
const QString kCache = QStringLiteral("SFRDEF\\T.sb");

// One record as a line: name, address, register number, X when extended,
// then every defined bit as bit:width:name.
QString Dump(const MPreferences::SfrDefinition &s) {
    QString line = QStringLiteral("%1 %2 %3%4")
                       .arg(s.Name, MMisc::HexPad(s.Address, 4), MMisc::HexPad(s.RegNumber, 2),
                            s.IsExtended ? QStringLiteral(" X") : QString());
    // Either a width or a name is enough to print a bit, so a bit that was only half filled or
    // half cleared shows up in the comparison.
    for (int b = 0; b < MPreferences::SfrBits; ++b)
        if (s.BitWidth[b] || !s.BitName[b].isEmpty())
            line += QStringLiteral(" %1:%2:%3").arg(b).arg(s.BitWidth[b]).arg(s.BitName[b]);
    return line;
}

// The table without the two registers that every read adds.
QStringList Table() {
    QStringList out;
    for (int i = 0; i < MPreferences::SfrCount; ++i)
        if (MPreferences::SfrTable[i].Name != QLatin1String("ZEROS") &&
            MPreferences::SfrTable[i].Name != QLatin1String("ONES"))
            out << Dump(MPreferences::SfrTable[i]);
    return out;
}

// Readable in a failure message.
std::string Lines(const QStringList &lines) { return lines.join(QStringLiteral(" | ")).toStdString(); }

// Copies only the records in use. The copy stays as it is when a later read refills the table, so
// the parsed and the cached state can be compared record for record.
std::vector<MPreferences::SfrDefinition> Snapshot() {
    return {MPreferences::SfrTable.begin(), MPreferences::SfrTable.begin() + MPreferences::SfrCount};
}

// The tests work on one definition file and the cache beside it. Which of the two a read uses
// depends on their modification times, so tests set these with SetAge instead of waiting for the
// clock.
class SfrDefs : public testing_support::TamrikTest {
protected:
    QString Path(const QString &stored) const {
        return ProgramDir() + QLatin1Char('/') + QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Sets a file's modification time to `secondsAgo` before now.
    void SetAge(const QString &stored, int secondsAgo) const {
        // ReadWrite opens the file without truncating it, and setFileTime needs an open file. A
        // failed ASSERT leaves only this helper, not the test that called it.
        QFile f(Path(stored));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }
    // The text is written anew each time, so a cache left by an earlier Read in the same test is
    // not newer than it and the text gets parsed.
    void Read(const QByteArray &text) {
        WriteFile(QStringLiteral("SFRDEF/T.SFR"), text);
        MPreferences::ReadSfrDefinitions(kDef);
    }
};

TEST_F(SfrDefs, ParsesRegistersAndFieldsAndAddsZerosAndOnes) {
    Read("SFR 0xFF10 PSW\r\nBFLD PSW.12-15 ILVL\r\n");
    // One register from the text plus the two added ones, in name order. The number counts words
    // from 0xFE00: (0xFF10 - 0xFE00) / 2 = 0x88. A field is stored at its lowest bit with its
    // width, so 12-15 gives 12:4.
    ASSERT_EQ(MPreferences::SfrCount, 3);
    EXPECT_EQ(Dump(MPreferences::SfrTable[0]), "ONES FF1E 8F");
    EXPECT_EQ(Dump(MPreferences::SfrTable[1]), "PSW FF10 88 12:4:ILVL");
    EXPECT_EQ(Dump(MPreferences::SfrTable[2]), "ZEROS FF1C 8E");
    EXPECT_EQ(Terminal(), "");
}

TEST_F(SfrDefs, LineGrammar) {
    struct Case {
        const char *file;
        QStringList table;
    };
    // Some rows depend on order. A BIT line ahead of its register's SFR line is dropped without a
    // message, a bit range may be given from either end, and registers of equal name are both
    // kept, in file order.
    const Case cases[] = {
        {"SFR 0xF000 X", {"X F000 00 X"}},
        {"SFR 0xFE00 DPP0", {"DPP0 FE00 00"}},
        {"SFR 0xFF10 PSW\nBFLD PSW.15-12 ILVL", {"PSW FF10 88 12:4:ILVL"}},
        {"SFR 0xFF10 PSW\nBFLD PSW.3 ONE", {"PSW FF10 88 3:1:ONE"}},
        {"BIT PSW.3 V\nSFR 0xFF10 PSW", {"PSW FF10 88"}},
        // Comments and the text from the first comma go; keywords in any case.
        {"sfr 0xff10 psw , the status ; comment\n  bit psw.3 v ; overflow", {"PSW FF10 88 3:1:V"}},
        {"SFR 0xFF10 PSW\nBITFLD PSW.4 F,4", {"PSW FF10 88 4:1:F"}},
        // A bit name keeps its first word, as the cache gives it back.
        {"SFR 0xFF10 PSW\nBIT PSW.3 OV flag", {"PSW FF10 88 3:1:OV"}},
        // Bits outside 0 to 15, no dot, no bit number, no name: ignored.
        {"SFR 0xFF10 PSW\nBIT PSW.16 A\nBFLD PSW.14-16 B\nBIT PSW 3 C\nBIT PSW.X D\nBIT PSW.5", {"PSW FF10 88"}},
        // A line with two keywords is read once, by the first of them.
        {"SFR 0xFF10 PSW\nBIT PSW.0 SFRBIT\nSFR 0xFF12 BITCON.X", {"BITCON.X FF12 89", "PSW FF10 88 0:1:SFRBIT"}},
        {"SFR 0xFF10 PSW\nBFLD PSW.0-3 BITFLDX", {"PSW FF10 88 0:4:BITFLDX"}},
        {"SFR 0xFF10 XBFLD\nBFLD XBFLD.0-3 SFRF", {"XBFLD FF10 88 0:4:SFRF"}},
        {"SFR 0xFF1C ZEROS\nSFR 0xFF10 PSW", {"PSW FF10 88"}},
        {"SFR 0xFF10 B\nSFR 0xFF12 A\nSFR 0xFF14 B", {"A FF12 89", "B FF10 88", "B FF14 8A"}},
        {"nothing here\n\nREG 0xFF10 R", {}},
    };
    for (const Case &c : cases) {
        Read(c.file);
        EXPECT_EQ(Lines(Table()), Lines(c.table)) << c.file;
        EXPECT_EQ(Terminal(), "") << c.file;
        EXPECT_EQ(MPreferences::GetSfrIndex("ZEROS") >= 0 && MPreferences::GetSfrIndex("ONES") >= 0, true) << c.file;
    }
    // A register the text defines itself is not added a second time: ZEROS from the file plus ONES
    // makes 2, not 3.
    Read("SFR 0xFF1C ZEROS");
    EXPECT_EQ(MPreferences::SfrCount, 2);
}

TEST_F(SfrDefs, LinesThatWouldMisplaceARegisterOrDamageTheCacheAreRefused) {
    struct Case {
        const char *file;
        QStringList table;
        QString warning;   // after "*WARNING: File SFRDEF\\T.SFR line "
    };
    // The limit is inclusive, so 0x1000000 is the first value refused. The 0x prefix is required,
    // and the message shows the address in upper case.
    const QString noNumber = QStringLiteral(" is no hexadecimal number 0x0 to 0xFFFFFF - line ignored");
    const QString control = QStringLiteral("a name with a control character - line ignored");
    const Case cases[] = {
        {"SFR 0xZZ Q", {}, "1: address 0XZZ of Q" + noNumber},
        {"SFR 0x Q", {}, "1: address 0X of Q" + noNumber},
        {"SFR FF10 PSW", {}, "1: address FF10 of PSW" + noNumber},
        {"SFR 0x1000000 BIG", {}, "1: address 0X1000000 of BIG" + noNumber},
        {"SFR 0xFF12 SP\nSFR 0xFF10 P\x01SW", {"SP FF12 89"}, "2: " + control},
        {"SFR 0xFF10 PSW\nBIT PSW.3 O\x1B" "V\nBFLD PSW.12-15 IL\x7F" "VL", {"PSW FF10 88"},
         "2: " + control + "\r\n*WARNING: File SFRDEF\\T.SFR line 3: " + control},
    };
    // The terminal is cleared before each read, because the comparisons take its whole content and
    // would otherwise see the warnings of the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TerminalLog::instance().ClearTerminal();
        Read(c.file);
        EXPECT_EQ(Lines(Table()), Lines(c.table));
        EXPECT_EQ(Terminal(), "*WARNING: File SFRDEF\\T.SFR line " + c.warning + "\r\n");
        // What was taken goes through the cache unchanged, without a word.
        const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
        TerminalLog::instance().ClearTerminal();
        // Ageing the text makes the cache the newer file, so the next read takes the cache. The
        // refused lines are then not parsed again, which is why the terminal stays empty.
        SetAge(kDef, 100);
        MPreferences::ReadSfrDefinitions(kDef);
        EXPECT_EQ(Snapshot(), parsed);
        EXPECT_EQ(Terminal(), "");
    }
}

TEST_F(SfrDefs, Latin1NamesKeepTheirLettersThroughTheCache) {
    // Upper case that would leave Latin-1 (y with diaeresis, micro, sharp s)
    // is not taken: the cache holds single bytes.
    Read("SFR 0xFF10 r\xe9g\xff\xb5\xdf\n");
    EXPECT_EQ(Lines(Table()), Lines({QString::fromLatin1("R\xC9G\xFF\xB5\xDF FF10 88")}));
    const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
    TerminalLog::instance().ClearTerminal();
    SetAge(kDef, 100);
    MPreferences::ReadSfrDefinitions(kDef);
    EXPECT_EQ(Snapshot(), parsed);
    EXPECT_EQ(Terminal(), "");
}

TEST_F(SfrDefs, MissingFileEmptiesTheTableWithTheOneLine) {
    Read("SFR 0xFF10 PSW");
    // Makes sure there is something to empty. After the failed read the count is 0, so not even
    // ZEROS and ONES are added.
    ASSERT_GT(MPreferences::SfrCount, 0);
    MPreferences::ReadSfrDefinitions("SFRDEF\\NONE.SFR");
    EXPECT_EQ(MPreferences::SfrCount, 0);
    EXPECT_EQ(Terminal(), "*ERROR: File SFRDEF\\NONE.SFR not found\r\n");
    EXPECT_EQ(MPreferences::GetSfrIndex("PSW"), -1);
}

TEST_F(SfrDefs, CacheNameReplacesTheExtension) {
    EXPECT_EQ(MPreferences::SfrCacheName("SFRDEF\\KARDU.SFR"), "SFRDEF\\KARDU.sb");
    // The dot in my.dir belongs to a directory and must not be taken for the start of an
    // extension. In a.b.sfr only the part after the last dot is replaced.
    EXPECT_EQ(MPreferences::SfrCacheName("C:\\my.dir\\KARDU"), "C:\\my.dir\\KARDU.sb");
    EXPECT_EQ(MPreferences::SfrCacheName("a.b.sfr"), "a.b.sb");
}

TEST_F(SfrDefs, CacheRecordsHaveTheFixedLayout) {
    Read("SFR 0xFF10 PSW\nBFLD PSW.12-15 ILVL\nSFR 0xF000 X");
    const QByteArray cache = ReadFile("SFRDEF/T.sb");
    // 20 + 4 * 619 - 2 = 2494 bytes. The extended flag at offset 615 ends at 617, and the two
    // bytes after it are left out of the last record.
    ASSERT_EQ(cache.size(), 20 + 4 * 619 - 2);   // header, ONES PSW X ZEROS; the last lacks 2 bytes
    // The header: a mark no record begins with, the count, the text's size.
    EXPECT_EQ(cache.left(8), QByteArray("\0SFRSB1\n", 8));
    EXPECT_EQ(qFromLittleEndian<int32_t>(cache.constData() + 8), 4);
    EXPECT_EQ(qFromLittleEndian<int64_t>(cache.constData() + 12), ReadFile("SFRDEF/T.SFR").size());
    // Records are in name order, so ONES comes first and PSW is the second, one record length past
    // the header.
    const char *psw = cache.constData() + 20 + 619;
    EXPECT_EQ(QByteArray(psw, 32), QByteArray("PSW").leftJustified(32, ' '));
    EXPECT_EQ(qFromLittleEndian<int32_t>(psw + 32), 0xFF10);
    EXPECT_EQ(qFromLittleEndian<int16_t>(psw + 36), 0x88);
    // Bit names start at offset 38 with 32 bytes for each bit, so bit 12 is at 38 + 12 * 32 = 422.
    // The widths follow at 550, which is 38 + 16 * 32, one byte for each bit.
    EXPECT_EQ(QByteArray(psw + 38 + 12 * 32, 32), QByteArray("ILVL").leftJustified(32, ' '));
    EXPECT_EQ(QByteArray(psw + 38, 32), QByteArray(32, ' '));
    EXPECT_EQ(psw[550 + 12], 4);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(psw + 615), 0);
    // X at 0xF000 is an extended register, and its flag is stored as 0xFFFF rather than 1.
    const char *x = cache.constData() + 20 + 2 * 619;
    EXPECT_EQ(qFromLittleEndian<uint16_t>(x + 615), 0xFFFF);
}

TEST_F(SfrDefs, ANewerCacheIsReadAndAnOlderOrEqualOneIsNot) {
    // Both texts in this test are 27 bytes long (15 + 12 and 14 + 13). The size kept in the cache
    // header therefore cannot tell them apart, and only the file times decide. Keep the lengths
    // equal when changing either text.
    const QByteArray original = "SFR 0xFF10 PSW\nBIT PSW.3 V\n";
    Read(original);
    const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
    // The text changes, but the cache is newer and was built from a text of
    // this size: it answers, record for record.
    WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SP\nBIT SP.3 VVV\n");
    SetAge(kDef, 100);
    MPreferences::ReadSfrDefinitions(kDef);
    EXPECT_EQ(Snapshot(), parsed);
    // A cache exactly as old as the text is not used, and is rewritten.
    QFile def(Path(kDef));
    ASSERT_TRUE(def.open(QIODevice::ReadOnly));
    // The time is read back from the file and given to the cache as it is, so the two stamps are
    // equal and not merely close.
    const QDateTime when = def.fileTime(QFileDevice::FileModificationTime);
    QFile cache(Path(kCache));
    ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cache.setFileTime(when, QFileDevice::FileModificationTime));
    cache.close();
    MPreferences::ReadSfrDefinitions(kDef);
    EXPECT_EQ(Lines(Table()), "SP FF12 89 3:1:VVV");
    // A text edited after its cache is parsed again.
    WriteFile("SFRDEF/T.SFR", original);
    // The cache now holds SP and its header fits the size of the restored text, so only its
    // greater age makes the reader parse the text.
    SetAge(kCache, 100);
    MPreferences::ReadSfrDefinitions(kDef);
    EXPECT_EQ(Snapshot(), parsed);
    EXPECT_EQ(Terminal(), "");
}

TEST_F(SfrDefs, ADamagedCacheIsRebuiltFromTheText) {
    const QByteArray text = "SFR 0xFF10 PSW\nBFLD PSW.12-15 ILVL\nSFR 0xF000 X\n";
    Read(text);
    const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
    const QByteArray good = ReadFile("SFRDEF/T.sb");
    constexpr int H = 20;   // the header
    ASSERT_EQ(good.size(), H + 4 * 619 - 2);
    // Works on a copy, so each case starts from the intact cache. As many bytes are replaced as
    // are given, which keeps the file size right and leaves the content as the only damage.
    auto patched = [&good](int at, QByteArray bytes) {
        QByteArray c = good;
        c.replace(at, bytes.size(), bytes);
        return c;
    };
    // Swaps the first two records, ONES and PSW. Each is valid by itself, so only the check of the
    // name order can refuse this cache.
    QByteArray unsorted = good;
    std::swap_ranges(unsorted.begin() + H, unsorted.begin() + H + 619, unsorted.begin() + H + 619);
    // H + 619 is the start of the PSW record. Some values are wrong only in context: 0x63 is 99
    // while the text has 48 bytes, and a width of 5 at bit 12 would reach bit 16. The cut at a
    // record boundary shows only against the count in the header.
    const struct {
        const char *what;
        QByteArray cache;
    } cases[] = {
        {"empty", QByteArray()},
        {"one byte short", good.left(good.size() - 1)},
        {"half a record", good.left(H + 619 + 300)},
        {"cut at a record boundary", good.left(H + 3 * 619)},
        {"the older form without a header", good.mid(H)},
        {"a header that counts one more", patched(8, QByteArray::fromHex("05000000"))},
        {"a header of a text of another size", patched(12, QByteArray::fromHex("6300000000000000"))},
        {"a header without its mark", patched(0, "X")},
        {"a longer record size", QByteArray(4 * 620, ' ')},
        {"zeros", QByteArray(good.size(), '\0')},
        {"a name of control bytes", patched(H + 619, QByteArray(32, '\x01'))},
        {"a blank name", patched(H + 619, QByteArray(32, ' '))},
        {"extended flag neither 0 nor FFFF", patched(H + 619 + 615, QByteArray::fromHex("0100"))},
        {"register number of another address", patched(H + 619 + 36, QByteArray::fromHex("1000"))},
        {"a field past bit 15", patched(H + 619 + 550 + 12, "\x05")},
        {"records out of order", unsorted},
    };
    for (const auto &c : cases) {
        TerminalLog::instance().ClearTerminal();
        WriteFile("SFRDEF/T.sb", c.cache);
        // Without this the cache might be passed over for its age, and its damage would not be
        // noticed or reported.
        SetAge(kDef, 100);
        MPreferences::ReadSfrDefinitions(kDef);
        EXPECT_EQ(Snapshot(), parsed) << c.what;
        // The read also repairs the file: the rewritten cache equals the first one byte for byte.
        EXPECT_EQ(ReadFile("SFRDEF/T.sb"), good) << c.what;
        EXPECT_EQ(Terminal(), "*WARNING: File SFRDEF\\T.sb is damaged; read SFRDEF\\T.SFR instead\r\n") << c.what;
    }
}

TEST_F(SfrDefs, ACacheWithTwoUnusedBytesAfterItsLastRecordIsRead) {
    Read("SFR 0xFF10 PSW\n");
    const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
    // The two bytes fill the last record up to the full 619, so both file sizes, with and without
    // them, must be accepted.
    WriteFile("SFRDEF/T.sb", ReadFile("SFRDEF/T.sb") + QByteArray(2, '\0'));
    WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SPX\n");
    SetAge(kDef, 100);
    // The new text has 15 bytes like the first, so the header still fits. Getting PSW and not SPX
    // proves that the cache was read.
    MPreferences::ReadSfrDefinitions(kDef);
    EXPECT_EQ(Snapshot(), parsed);
    EXPECT_EQ(Terminal(), "");
}

TEST_F(SfrDefs, ACacheThatCannotBeWrittenIsReportedAndTheTableStands) {
    // A directory under the cache's name makes the write fail. It has to exist before Read, which
    // would otherwise create the file.
    QDir().mkpath(Path(kCache));
    Read("SFR 0xFF10 PSW\n");
    EXPECT_EQ(Lines(Table()), "PSW FF10 88");
    EXPECT_EQ(Terminal(), "*WARNING: File SFRDEF\\T.sb could not be written\r\n");
}

TEST_F(SfrDefs, TheTableKeepsItsBounds) {
    QByteArray text;
    // Two registers more than fit: R0 to R8192 fill the table, while R8193 and R8194 are dropped.
    // Even addresses up to 0x4004 stay well inside the accepted range.
    for (int i = 0; i < MPreferences::MaxSfrs + 2; ++i)
        text += "SFR 0x" + QByteArray::number(i * 2, 16) + " R" + QByteArray::number(i) + "\n";
    text += "BIT R8194.0 LOST\n";
    Read(text);
    EXPECT_EQ(MPreferences::SfrCount, MPreferences::MaxSfrs);
    EXPECT_GE(MPreferences::GetSfrIndex("R8192"), 0);
    EXPECT_EQ(MPreferences::GetSfrIndex("R8193"), -1);
    // The full table has no room for the added registers either, so ZEROS is missing here.
    EXPECT_EQ(MPreferences::GetSfrIndex("ZEROS"), -1);
    // One warning stands for everything that is dropped. R8194 and the BIT line that names it add
    // no message of their own.
    EXPECT_EQ(Terminal(), "*WARNING: File SFRDEF\\T.SFR line 8194: the SFR table holds 8193 registers; "
                          "R8193 and all further registers ignored\r\n");
    // The full table goes through the cache unchanged.
    const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
    SetAge(kDef, 100);
    MPreferences::ReadSfrDefinitions(kDef);
    EXPECT_EQ(Snapshot(), parsed);
}

TEST_F(SfrDefs, NamesLongerThanTheCacheHoldsAreCutOnReading) {
    // The BIT line names its register by the 32 characters that remain after the cut, since that
    // is the name the table holds. The bit's own name is given in full length and is cut in the
    // same way.
    const QByteArray name(40, 'N');
    Read("SFR 0xFF10 " + name + "\nBIT " + name.left(32) + ".1 " + name + "\n");
    const QString cut(32, QLatin1Char('N'));
    EXPECT_EQ(Lines(Table()), Lines({cut + " FF10 88 1:1:" + cut}));
    EXPECT_EQ(Terminal(), "*WARNING: File SFRDEF\\T.SFR line 1: " + QString(name) + " is longer than 32 characters, cut to " +
                              cut + "\r\n*WARNING: File SFRDEF\\T.SFR line 2: " + QString(name) +
                              " is longer than 32 characters, cut to " + cut + "\r\n");
}

TEST_F(SfrDefs, ParsedAndCachedTablesAreTheSame) {
    Read("SFR 0xFF10 PSW\nBIT PSW.0 C\nBIT PSW.1 V flag\nBFLD PSW.12-15 ILVL\nSFR 0xF1C0 EXICON\n"
         "BFLD EXICON.0-1 EXI0ES\n");
    const std::vector<MPreferences::SfrDefinition> parsed = Snapshot();
    // Calls the cache reader directly, so the file times play no part. It is given the size of the
    // text, which has to match the one in the header.
    ASSERT_TRUE(MPreferences::ReadSfrCache(kCache, MMisc::FileSize(kDef)));
    EXPECT_EQ(Snapshot(), parsed);
}

TEST_F(SfrDefs, RegisterNumbersReachOnlyTheirTwoAreas) {
    // These share register number 08 with CP and XCP, but no operand reaches them.
    Read("SFR 0xEE10 CANX\nSFR 0x204010 FARX\nSFR 0x20FE10 FARY\nSFR 0xFE10 CP\n");
    // No register of this text lies in the extended area, so the extended lookup finds nothing. In
    // the plain lookup CANX sorts ahead of CP, so a search by number alone would stop at the wrong
    // record.
    EXPECT_EQ(MPreferences::GetSfrIndexByReg(0x08, true), -1);
    EXPECT_EQ(MPreferences::SfrTable[MPreferences::GetSfrIndexByReg(0x08)].Name, "CP");
}

TEST_F(SfrDefs, Lookups) {
    // PSW is defined twice on purpose: the lookup by name returns the first record, the one at
    // 0xFF10. Names match in any case.
    Read("SFR 0xFE10 CP\nSFR 0xF010 XCP\nSFR 0xFF10 PSW\nSFR 0xFF12 PSW\n");
    EXPECT_EQ(MPreferences::GetSfrAddress("psw"), 0xFF10);
    EXPECT_EQ(MPreferences::GetSfrAddress("NONE"), -1);
    EXPECT_EQ(MPreferences::SfrTable[MPreferences::GetSfrIndex("Cp")].Name, "CP");
    EXPECT_EQ(MPreferences::GetSfrIndex("NONE"), -1);
    // CP and XCP share register number 08; only the extended flag tells them apart.
    EXPECT_EQ(MPreferences::SfrTable[MPreferences::GetSfrIndexByReg(0x08)].Name, "CP");
    EXPECT_EQ(MPreferences::SfrTable[MPreferences::GetSfrIndexByReg(0x08, true)].Name, "XCP");
    EXPECT_EQ(MPreferences::GetSfrIndexByReg(0x77), -1);
    EXPECT_EQ(MPreferences::SfrTable[MPreferences::GetSfrIndexByAddress(0xF010)].Name, "XCP");
    EXPECT_EQ(MPreferences::GetSfrIndexByAddress(0xF012), -1);
    // Records past the count are not looked at.
    MPreferences::SfrCount = 0;
    EXPECT_EQ(MPreferences::GetSfrIndex("CP"), -1);
    EXPECT_EQ(MPreferences::GetSfrIndexByAddress(0xFE10), -1);
}

} // namespace
