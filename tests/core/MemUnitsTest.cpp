// Memory units: the [Memory] lines of the preferences file, the definition
// files, the limits of the records and the lookups over the units.
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferencesFile.h"
#include "core/TerminalLog.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Tests of the global MemUnits table and its count. The units come from a preferences section,
// from a definition file or straight from the test.
class MemoryUnits : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        // The count decides which records are in use, so no unit of an earlier test is seen.
        MPreferences::MemUnitCount = 0;
    }
    // The lines as the [Memory] section of a preferences file.
    void ReadMemorySection(const QByteArray &lines) {
        WriteFile("m.ini", "[Memory]\n" + lines);
        MPreferences::ReadPreferences("m.ini");
    }
    // Turns flags, counts and addresses into decimal text, so that one string can hold several
    // values of a case.
    static QString Num(int64_t v) { return QString::number(v); }
};

// One input with the fields it should set. The lambda joins those fields into a string, which lets
// a single loop check cases that look at different members.
struct MemCase {
    const char *what;
    QByteArray lines;   // after NAME=U
    std::function<QString(const MPreferences::MemUnit &)> actual;
    QString expected;
};

TEST_F(MemoryUnits, LineRulesOfTheMemorySection) {
    const std::vector<MemCase> cases = {
        {"a region line makes the sections before it", "SECTION(2).LENGTH(1)=0x10",
         [](const MPreferences::MemUnit &u) {
             // Reads as three sections with 0, 0 and 2 regions, then the length 16. The indexes 2
             // and 1 in the line create everything below them, with empty records in between.
             return Num(u.SectionCount) + Num(u.Sections[0].RegionCount) + Num(u.Sections[1].RegionCount) +
                    Num(u.Sections[2].RegionCount) + " " + Num(u.Sections[2].Regions[1].Length);
         },
         "3002 16"},
        {"a region line without SECTION is section 0", "LENGTH(1)=0x20\nSTARTADDRESS=0x0F000",
         [](const MPreferences::MemUnit &u) {
             // One section with two regions, then 0x20 = 32 and 0x0F000 = 61440. STARTADDRESS has
             // no index at all and goes to region 0, and this later, lower index does not reduce
             // the region count.
             return Num(u.SectionCount) + Num(u.Sections[0].RegionCount) + " " + Num(u.Sections[0].Regions[1].Length) +
                    " " + Num(u.Sections[0].Regions[0].StartAddress);
         },
         "12 32 61440"},
        {"ACTIVATED with any value", "ACTIVATED=0", [](const MPreferences::MemUnit &u) { return Num(u.Activated); },
         "1"},
        {"upper case and blanks removed", "type = iflash\nSECTION(0).MAPREGISTER(0)= addr sel",
         [](const MPreferences::MemUnit &u) {
             // Blanks are removed inside a value too, so "addr sel" becomes ADDRSEL.
             return u.Name + "|" + u.Type + "|" + u.Sections[0].Regions[0].MapRegister;
         },
         "U|IFLASH|ADDRSEL"},
        {"mapping keys set MapDefined, MAPPED sets Mapped", "SECTION(0).MAPADDRESS(0)=0x100000\nSECTION(0).MAPPED(1)",
         [](const MPreferences::MemUnit &u) {
             // The digits are MapDefined and Mapped of region 0, then of region 1. A map address
             // sets only the first flag and MAPPED only the second, and MAPPED needs no value.
             // 0x100000 is 1048576.
             const auto &r = u.Sections[0].Regions;
             return Num(r[0].MapDefined) + Num(r[0].Mapped) + Num(r[1].MapDefined) + Num(r[1].Mapped) + " " +
                    Num(r[0].MapAddress);
         },
         "1001 1048576"},
        {"sizes and blank", "BLANK=0xff\nBURSTSIZE=0x0100\nERASESIZE=0x10000",
         [](const MPreferences::MemUnit &u) { return Num(u.Blank) + " " + Num(u.BurstSize) + " " + Num(u.EraseSize); },
         "255 256 65536"},
        {"activation pairs", "ACTIVATEREGISTER(2)=syscon\nACTIVATEMASK(2)=0x0040",
         [](const MPreferences::MemUnit &u) {
             // Index 2 makes the count 3, although entries 0 and 1 were not given. The mask 0x0040
             // is 64.
             return Num(u.ActivateCount) + u.ActivateRegister[2] + Num(u.ActivateMask[2]);
         },
         "3SYSCON64"},
        {"quoted driver path loses its quotes",
         "DRIVER.PATH=\"C:\\my drv\\f.hex\"\nDRIVER.BUFFERADDRESS=00F000\nDRIVER.MODE=1",
         [](const MPreferences::MemUnit &u) {
             // The blank inside the quotes stays, unlike blanks elsewhere in a value. The buffer
             // address is hexadecimal even without a prefix: 00F000 is 61440.
             return u.DriverPath + "|" + Num(u.DriverBufferAddress) + "|" + Num(u.DriverMode);
         },
         "C:\\MY DRV\\F.HEX|61440|1"},
        {"trailing comma gives an empty feature", "DRIVER.FEATURES=erase,PROGRAM,",
         [](const MPreferences::MemUnit &u) {
             // The text after the last comma counts as a feature, even when it is empty.
             return Num(u.FeatureCount) + u.Features[0] + u.Features[1] + "|" + u.Features[2];
         },
         "3ERASEPROGRAM|"},
        {"status word and bit fields", "STATUS(1)=fsr\nSTATUS(1).BIT(4)=BUSY,2\nSTATUS(1).BIT(0)=ERR",
         [](const MPreferences::MemUnit &u) {
             // Status word 1 makes the count 2. A bit field without a width gets width 1, as ERR
             // shows.
             const auto &w = u.StatusWords[1];
             return Num(u.StatusCount) + w.Name + w.Bits[4].Name + Num(w.Bits[4].Width) + w.Bits[0].Name +
                    Num(w.Bits[0].Width);
         },
         "2FSRBUSY2ERR1"},
        // Key words count only in the key, never in the value.
        {"NAME and TYPE inside a driver path", "TYPE=RAM\nDRIVER.PATH=C:\\TYPE\\NAME.HEX",
         [](const MPreferences::MemUnit &u) { return Num(MPreferences::MemUnitCount) + u.Type + "|" + u.DriverPath; },
         "1RAM|C:\\TYPE\\NAME.HEX"},
        {"BLANK inside a bit name", "BLANK=0xFF\nSTATUS(0).BIT(3)=BLANKERR",
         [](const MPreferences::MemUnit &u) { return Num(u.Blank) + u.StatusWords[0].Bits[3].Name; }, "255BLANKERR"},
        {"BIT inside a status word name", "STATUS(0)=BITSTATE",
         [](const MPreferences::MemUnit &u) { return u.StatusWords[0].Name + Num(u.StatusWords[0].Bits[0].Width); },
         "BITSTATE0"},
        {"LENGTH inside a map register", "SECTION(0).MAPREGISTER(0)=LENGTHREG",
         [](const MPreferences::MemUnit &u) {
             // The length stays 0, because the word LENGTH stands in the value and not in the key.
             return u.Sections[0].Regions[0].MapRegister + Num(u.Sections[0].Regions[0].Length);
         },
         "LENGTHREG0"},
    };
    for (const MemCase &c : cases) {
        // The log collects text across reads, so it is cleared to judge each case by its own
        // messages.
        TerminalLog::instance().ClearTerminal();
        // The name is given in lower case, and the unit is expected to be called U.
        ReadMemorySection("NAME=u\n" + c.lines);
        ASSERT_EQ(MPreferences::MemUnitCount, 1) << c.what;
        EXPECT_EQ(c.actual(MPreferences::MemUnits[0]), c.expected) << c.what;
        EXPECT_EQ(TerminalBesidesPortOpens(), "") << c.what;
    }
}

// A refused line must leave the unit as it was: no count grows, no section is created and sizes
// keep their default. The warning has to name the line and the reason.
TEST_F(MemoryUnits, IndexesBeyondTheRecordsAndValuesThatDoNotFitAreRefused) {
    struct Case {
        QByteArray line;
        std::function<QString(const MPreferences::MemUnit &)> actual;
        QString expected;
        // Only the middle of the warning. A value quoted in it appears in upper case, because the
        // line is converted before the value is checked.
        QString reason;
    };
    // The indexes in these cases are one past the last valid one, apart from the one that is not a
    // number. Among the values, 0x-1 must not pass as a signed number, and FF is refused for its
    // missing prefix. The burst size of 128 is the default that remains when 0x10000 is refused.
    const std::vector<Case> cases = {
        {"ACTIVATEREGISTER(6)=SYSCON", [](const MPreferences::MemUnit &u) { return Num(u.ActivateCount); }, "0",
         "activation index outside 0 to 5"},
        {"SECTION(129).LENGTH(0)=0x10", [](const MPreferences::MemUnit &u) { return Num(u.SectionCount); }, "0",
         "section index outside 0 to 128"},
        {"SECTION(0).LENGTH(5)=0x10", [](const MPreferences::MemUnit &u) { return Num(u.SectionCount); }, "0",
         "region index outside 0 to 4"},
        {"SECTION(x).LENGTH(0)=0x10", [](const MPreferences::MemUnit &u) { return Num(u.SectionCount); }, "0",
         "no section index"},
        {"STATUS(21)=FSR", [](const MPreferences::MemUnit &u) { return Num(u.StatusCount); }, "0",
         "status word index outside 0 to 20"},
        {"STATUS(0).BIT(16)=X", [](const MPreferences::MemUnit &u) { return Num(u.StatusCount); }, "0",
         "status bit index outside 0 to 15"},
        {"STATUS(0).BIT(1)=X,17", [](const MPreferences::MemUnit &u) { return Num(u.StatusWords[0].Bits[1].Width); },
         "0", "bit field width outside 0 to 16"},
        {"BLANK=0x100", [](const MPreferences::MemUnit &u) { return Num(u.Blank); }, "0", "0X100 is not a byte"},
        {"BLANK=0x-1", [](const MPreferences::MemUnit &u) { return Num(u.Blank); }, "0", "0X-1 is not a byte"},
        {"BLANK=FF", [](const MPreferences::MemUnit &u) { return Num(u.Blank); }, "0", "FF is not a byte"},
        {"BURSTSIZE=0x10000", [](const MPreferences::MemUnit &u) { return Num(u.BurstSize); }, "128",
         "0X10000 is not a hexadecimal size"},
        {"SECTION(0).STARTADDRESS(0)=0xGG", [](const MPreferences::MemUnit &u) { return Num(u.SectionCount); }, "0",
         "0XGG is not a hexadecimal number"},
        {"DRIVER.MODE=two", [](const MPreferences::MemUnit &u) { return Num(u.DriverMode); }, "0",
         "TWO is not a driver mode"},
    };
    for (const Case &c : cases) {
        TerminalLog::instance().ClearTerminal();
        ReadMemorySection("NAME=U\n" + c.line);
        EXPECT_EQ(c.actual(MPreferences::MemUnits[0]), c.expected) << c.line.constData();
        EXPECT_EQ(TerminalBesidesPortOpens(), "*WARNING: m.ini line 3: " + c.reason + " - line ignored\r\n") << c.line.constData();
    }
}

TEST_F(MemoryUnits, UnitsAndFeaturesBeyondTheTableAreRefused) {
    QByteArray lines = "TYPE=RAM\n";   // before any NAME: no unit to hold it
    for (int u = 0; u < MPreferences::MaxMemUnits + 1; ++u)
        lines += "NAME=U" + QByteArray::number(u) + "\nTYPE=RAM\n";
    lines += "DRIVER.FEATURES=";
    for (int f = 0; f < MPreferences::MaxDriverFeatures + 1; ++f)
        lines += "F" + QByteArray::number(f) + ",";
    // Without this the trailing comma would add one more, empty feature.
    lines.chop(1);
    ReadMemorySection(lines);
    EXPECT_EQ(MPreferences::MemUnitCount, MPreferences::MaxMemUnits);
    EXPECT_EQ(MPreferences::MemUnits[32].Name, "U32");
    // The feature line follows the refused U33. It must not fall to U32, the last unit that was
    // stored, and it brings no warning of its own.
    EXPECT_EQ(MPreferences::MemUnits[32].FeatureCount, 0);
    EXPECT_EQ(TerminalBesidesPortOpens(), "*WARNING: m.ini line 2: no memory unit has been named yet - line ignored\r\n"
                          "*WARNING: m.ini line 69: more than 33 memory units, unit U33 and its lines - line ignored\r\n");

    TerminalLog::instance().ClearTerminal();
    // Reads the same feature line again, now below a unit that exists. F0 to F20 are kept and F21
    // is refused, while the line still counts for the features that fit.
    ReadMemorySection(QByteArray("NAME=U\n") + lines.mid(lines.indexOf("DRIVER.FEATURES")));
    EXPECT_EQ(MPreferences::MemUnits[0].FeatureCount, MPreferences::MaxDriverFeatures);
    EXPECT_EQ(MPreferences::MemUnits[0].Features[20], "F20");
    EXPECT_EQ(TerminalBesidesPortOpens(), "*WARNING: m.ini line 3: more than 21 driver features, F21 and the rest - line ignored\r\n");
}

TEST_F(MemoryUnits, TheWriterLeavesOutWhatIsNotSetAndItReadsBack) {
    MPreferences::MemUnit u;
    u.Name = "IFLASH";
    u.Type = "IFLASH";
    u.Blank = 0xFF;
    u.SectionCount = 1;
    u.Sections[0].RegionCount = 1;
    MPreferences::MemRegion &r = u.Sections[0].Regions[0];
    // In order: start address, length, MapDefined, map address, map register, map mask and Mapped.
    // Mapped is false, so no MAPPED line is expected.
    r = {0x10000, 0x8000, true, 0x200000, "ADDRSEL1", 0x0F, false};
    u.StatusCount = 1;
    // Only the bit has a name and the status word has none, so no plain STATUS(0) line is written.
    // Width 1 is what a reader assumes and is left out as well.
    u.StatusWords[0].Bits[2] = {"DONE", 1};
    // Burst and erase size were not set but are written with their default 0x0080. The driver,
    // activation and feature keys are missing because they are empty.
    EXPECT_EQ(MPreferences::MemUnitLines(u),
              "NAME=IFLASH\r\nTYPE=IFLASH\r\nBLANK=0xFF\r\nBURSTSIZE=0x0080\r\nERASESIZE=0x0080\r\n"
              "SECTION(0).STARTADDRESS(0)=0x010000\r\nSECTION(0).LENGTH(0)=0x008000\r\n"
              "SECTION(0).MAPADDRESS(0)=0x200000\r\nSECTION(0).MAPREGISTER(0)=ADDRSEL1\r\n"
              "SECTION(0).MAPMASK(0)=0x000F\r\nSTATUS(0).BIT(2)=DONE\r\n\r\n");
    ReadMemorySection(MPreferences::MemUnitLines(u).toLatin1());
    // Compares whole records, so a field that the writer drops or the reader changes fails here
    // even if the text above matches.
    EXPECT_TRUE(MPreferences::MemUnits[0] == u);
}

TEST_F(MemoryUnits, ADefinitionFileKeepsQuotesAndHasNoSwitches) {
    // In a definition file the bracketed header names the unit, where the preferences file uses a
    // NAME line.
    WriteFile("MEMDEF/T.MEM", "[iflash]\nTYPE=iflash\nACTIVATED\nSECTION(0).STARTADDRESS(0)=0x000000\n"
                              "SECTION(0).MAPPED(0)\nDRIVER.PATH=\"C:\\a b\\d.hex\"\n[xram]\nTYPE=RAM\n");
    // A false count, to show that reading starts the table again and does not append to it.
    MPreferences::MemUnitCount = 5;
    MPreferences::ReadMemDefinitions("MEMDEF\\T.MEM");
    ASSERT_EQ(MPreferences::MemUnitCount, 2);
    EXPECT_EQ(MPreferences::MemUnits[0].Name, "IFLASH");
    EXPECT_EQ(MPreferences::MemUnits[0].Type, "IFLASH");
    // ACTIVATED and MAPPED are accepted without a warning but have no effect in a definition file.
    EXPECT_FALSE(MPreferences::MemUnits[0].Activated);
    EXPECT_FALSE(MPreferences::MemUnits[0].Sections[0].Regions[0].Mapped);
    // The quotes stay here, while the same key in the preferences file loses them.
    EXPECT_EQ(MPreferences::MemUnits[0].DriverPath, "\"C:\\A B\\D.HEX\"");
    EXPECT_EQ(MPreferences::MemUnits[1].Name, "XRAM");
    EXPECT_EQ(MPreferences::MemUnits[1].DriverPath, "");
    EXPECT_EQ(TerminalBesidesPortOpens(), "");

    // A missing file logs the error and keeps the two units read before. The table is cleared only
    // once a file has been found.
    MPreferences::ReadMemDefinitions("MEMDEF\\NONE.MEM");
    EXPECT_EQ(Terminal(), "*ERROR: File MEMDEF\\NONE.MEM not found\r\n");
    EXPECT_EQ(MPreferences::MemUnitCount, 2);
}

TEST_F(MemoryUnits, TheShippedDefinitionFileReads) {
    // Reads the definition file in the source tree, so the values below depend on its contents. A
    // change to its units, their order or the first region of unit 2 has to be followed here.
    MPreferences::ReadMemDefinitions(QStringLiteral(TAMRIK_SOURCE_DIR) + "/data/MEMDEF/KARDU.MEM");
    EXPECT_EQ(TerminalBesidesPortOpens(), "");
    ASSERT_EQ(MPreferences::MemUnitCount, 3);
    EXPECT_EQ(MPreferences::GetIFlashUnit(), 2);
    EXPECT_EQ(MPreferences::MemUnits[2].Blank, 0xFF);
    EXPECT_EQ(MPreferences::MemUnits[2].Sections[0].Regions[0].Length, 0x8000);
}

// A region covers its start address up to start + length - 1. A unit with an activation register
// counts only when it is activated, and a mapped region counts at its map address instead of its
// start address.
TEST_F(MemoryUnits, FindMemorySectionTakesTheLastCoveringRegionOfACountingUnit) {
    ReadMemorySection("NAME=A\nSECTION(0).STARTADDRESS(0)=0x1000\nSECTION(0).LENGTH(0)=0x1000\n"
                      "NAME=B\nSECTION(1).STARTADDRESS(2)=0x1800\nSECTION(1).LENGTH(2)=0x0100\n"
                      "NAME=OFF\nACTIVATEREGISTER(0)=SYSCON\nACTIVATEMASK(0)=0x1\n"
                      "SECTION(0).STARTADDRESS(0)=0x1000\nSECTION(0).LENGTH(0)=0x8000\n"
                      "NAME=MAPPED\nSECTION(0).STARTADDRESS(0)=0x3000\nSECTION(0).LENGTH(0)=0x100\n"
                      "SECTION(0).MAPPED(0)\nSECTION(0).MAPADDRESS(0)=0x90000\n");
    // 0x1850 is inside A and also in B at 0x1800 to 0x18FF, and the later unit wins. At 0x1900 B
    // has ended and A answers again. 0x2000 is covered only by OFF, which is not activated. The
    // region of MAPPED is found at 0x90000 to 0x900FF and not at 0x3000.
    const std::vector<std::pair<int32_t, QString>> cases = {
        {0x0FFF, "-1 -1 -1"}, {0x1000, "0 0 0"}, {0x1850, "1 1 2"}, {0x1900, "0 0 0"},
        {0x2000, "-1 -1 -1"}, {0x3000, "-1 -1 -1"}, {0x90000, "3 0 0"}, {0x900FF, "3 0 0"}, {0x90100, "-1 -1 -1"}};
    for (const auto &[address, expected] : cases) {
        // Starts with a value that is never expected, so the -1 results prove that all three
        // outputs are written when nothing covers the address.
        int16_t u = 9, s = 9, r = 9;
        MPreferences::FindMemorySection(address, u, s, r);
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(u).arg(s).arg(r), expected) << std::hex << address;
    }
    // Once activated, OFF covers 0x1000 to 0x8FFF, and the address that had no unit before is now
    // found in it.
    MPreferences::MemUnits[2].Activated = true;
    int16_t u = 0, s = 0, r = 0;
    MPreferences::FindMemorySection(0x2000, u, s, r);
    EXPECT_EQ(u, 2);
}

TEST_F(MemoryUnits, LookupsByNameTypeAndFeature) {
    ReadMemorySection("NAME=IRAM\nTYPE=IRAM\nNAME=FLASH\nTYPE=iflash\nDRIVER.FEATURES=ERASE,PROGRAM\n");
    MPreferences::MemUnits[1].Features[1] = "Program";   // as the unit editor may store it
    // The name lookup ignores case.
    EXPECT_EQ(MPreferences::GetMemUnitIndex("flash"), 1);
    EXPECT_EQ(MPreferences::GetMemUnitIndex("XRAM"), -1);
    EXPECT_EQ(MPreferences::GetIFlashUnit(), 1);
    EXPECT_TRUE(MPreferences::MemUnitHasFeature(1, "ERASE"));
    // The feature comparison is exact on both sides. Neither a lower-case question nor the
    // mixed-case stored name finds a match.
    EXPECT_FALSE(MPreferences::MemUnitHasFeature(1, "erase"));
    EXPECT_FALSE(MPreferences::MemUnitHasFeature(1, "PROGRAM"));
    // An index below the table or one past its end answers false and reads no record.
    EXPECT_FALSE(MPreferences::MemUnitHasFeature(-1, "ERASE"));
    EXPECT_FALSE(MPreferences::MemUnitHasFeature(MPreferences::MaxMemUnits, "ERASE"));
    // The IFLASH record is still in the array. With a count of 0 it must no longer be found.
    MPreferences::MemUnitCount = 0;
    EXPECT_EQ(MPreferences::GetIFlashUnit(), -1);
}

} // namespace
