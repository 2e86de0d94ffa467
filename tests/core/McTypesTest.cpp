// The controller-type catalogue: its line rules, limits and lookups.
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test writes a catalogue file and reads it into the global ControllerTypes and McTypeCount,
// which the lookups then use.
class McTypes : public testing_support::TamrikTest {
protected:
    // Each read replaces the catalogue. The line numbers in the expected warnings count from the
    // first line of this text.
    void Read(const QByteArray &text) {
        WriteFile(QStringLiteral("mctypes.dat"), text);
        MPreferences::ReadMcTypes(QStringLiteral("mctypes.dat"));
    }
};

TEST_F(McTypes, ReadsEveryFieldByItsLineRules) {
    Read("FAMILY=TESK\r\n"   // before the first header: no type's
         "; a comment\r\n"
         "[ mkardu_bb ] trailing\r\n"
         " family = qz \r\n"
         "REGDEF=SFRDEF\\KARDU.SFR\r\n"
         "MemDef = d:\\defs\\x.mem\r\n"
         "DEFAULT_KERNEL_KLINE=zadiz_kline\r\n"
         "DEFAULT_KERNEL=zadiz_default\r\n"
         "ID=0x12, 0x34,0x56\r\n"
         "UNKNOWN=1\r\n"
         "[SECOND]\r\n"
         "ID=0x1,0x2,0x3\r\n"
         "ID=0x9\r\n");
    ASSERT_EQ(MPreferences::McTypeCount, 2);
    const MPreferences::ControllerType &t = MPreferences::ControllerTypes[0];
    // The name is what stands between the brackets, without outer blanks and in upper case. Text
    // after the closing bracket is ignored.
    EXPECT_EQ(t.Name, "MKARDU_BB");
    EXPECT_EQ(t.Family, "QZ");
    // A relative path is put under the program folder, while the path with a drive letter below is
    // kept as it is.
    EXPECT_EQ(t.SfrFile, MMisc::ProgramFolder() + "\\SFRDEF\\KARDU.SFR");
    EXPECT_EQ(t.MemFile, "D:\\DEFS\\X.MEM");
    // DEFAULT_KERNEL is also the beginning of DEFAULT_KERNEL_KLINE. The two values differ so that
    // a mix-up of the keys would show.
    EXPECT_EQ(t.DefaultKernel, "ZADIZ_DEFAULT");
    EXPECT_EQ(t.DefaultKernelKline, "ZADIZ_KLINE");
    EXPECT_EQ((std::vector<int16_t>(t.Id.begin(), t.Id.begin() + 4)), (std::vector<int16_t>{0x12, 0x34, 0x56, 0}));
    const MPreferences::ControllerType &s = MPreferences::ControllerTypes[1];
    // Neither the FAMILY line before the first header nor the family of the type before carries
    // over.
    EXPECT_EQ(s.Family, "");
    // A further ID= line writes again from the first value.
    EXPECT_EQ((std::vector<int16_t>(s.Id.begin(), s.Id.begin() + 3)), (std::vector<int16_t>{0x9, 0x2, 0x3}));
    EXPECT_EQ(Terminal(), "");
}

TEST_F(McTypes, ABadHeaderOrAFullCatalogueTakesNoKeysFromTheTypeBefore) {
    QByteArray text = "[FIRST]\nFAMILY=QZ\n[BROKEN\nFAMILY=TESK\n";
    // FIRST takes slot 0, so the loop adds one type fewer than the maximum and the last is T64.
    // EXTRA then finds the catalogue full.
    for (int i = 1; i < MPreferences::MaxMcTypes; ++i)
        text += "[T" + QByteArray::number(i) + "]\nFAMILY=VELA\n";
    text += "[EXTRA]\nFAMILY=TESK\nREGDEF=X.SFR\n";
    Read(text);
    EXPECT_EQ(MPreferences::McTypeCount, MPreferences::MaxMcTypes);
    // The FAMILY=TESK after the broken header must not change FIRST.
    EXPECT_EQ(MPreferences::ControllerTypes[0].Family, "QZ");
    EXPECT_EQ(MPreferences::ControllerTypes[MPreferences::MaxMcTypes - 1].Name, "T64");
    EXPECT_EQ(MPreferences::ControllerTypes[MPreferences::MaxMcTypes - 1].Family, "VELA");
    // The REGDEF after EXTRA must not fall to T64, the last type that was accepted.
    EXPECT_EQ(MPreferences::ControllerTypes[MPreferences::MaxMcTypes - 1].SfrFile, "");
    EXPECT_EQ(MPreferences::GetMcTypeIndex("EXTRA"), -1);
    EXPECT_EQ(Terminal(), "*WARNING: File mctypes.dat line 3: header without \"]\" ignored, and the keys after it\r\n"
                          "*WARNING: File mctypes.dat line 133: the catalogue holds 65 controller types; EXTRA ignored\r\n");
}

TEST_F(McTypes, IdentificationValuesKeepTheirBounds) {
    QByteArray ids = "ID=";
    // One value more than fits: 0 to 256 are listed and 256 is the one dropped.
    for (int i = 0; i < MPreferences::MaxMcTypeIds + 1; ++i)
        ids += "0x" + QByteArray::number(i, 16) + ",";
    Read("[T]\n" + ids + "\nID=0x8001,0xQ,0x10000\n");
    const MPreferences::ControllerType &t = MPreferences::ControllerTypes[0];
    EXPECT_EQ(t.Id[MPreferences::MaxMcTypeIds - 1], 255);
    EXPECT_EQ(t.Id[0], int16_t(0x8001));   // the 16-bit pattern
    // A value that cannot be read is stored as -1 and keeps its place, so the values after it do
    // not move up.
    EXPECT_EQ(t.Id[1], -1);
    EXPECT_EQ(t.Id[2], -1);
    // The second ID line has three values, so the fourth still holds the 3 from the first line.
    EXPECT_EQ(t.Id[3], 3);
    EXPECT_EQ(Terminal(), "*WARNING: File mctypes.dat line 2: more than 256 identification values; the rest ignored\r\n"
                          "*WARNING: File mctypes.dat line 3: identification value 0xQ is no 16-bit value\r\n"
                          "*WARNING: File mctypes.dat line 3: identification value 0x10000 is no 16-bit value\r\n");
}

TEST_F(McTypes, MissingFileEmptiesTheCatalogueWithTheOneLine) {
    Read("[T]\n");
    ASSERT_EQ(MPreferences::McTypeCount, 1);
    MPreferences::ReadMcTypes("none.dat");
    // A failed read leaves no types from the file before.
    EXPECT_EQ(MPreferences::McTypeCount, 0);
    EXPECT_EQ(Terminal(), "*ERROR: File none.dat not found\r\n");
}

TEST_F(McTypes, FamilyCodes) {
    // The match is exact in case, and all other text gives 0, the same code as VELA. The reader
    // turns a family into upper case, so a lower-case qz in a file still becomes code 1.
    const std::pair<const char *, int32_t> cases[] = {
        {"VELA", 0}, {"QZ", 1}, {"TESK", 2}, {"qz", 0}, {"tesk", 0}, {"", 0}, {"OTHER", 0},
    };
    for (const auto &[text, code] : cases)
        EXPECT_EQ(MPreferences::GetFamilyCode(text), code) << text;
}

TEST_F(McTypes, TypeIndexAndDefaultKernel) {
    Read("[A]\nDEFAULT_KERNEL=K1\nDEFAULT_KERNEL_KLINE=K2\n[B]\n[A]\nDEFAULT_KERNEL=K3\n");
    EXPECT_EQ(MPreferences::GetMcTypeIndex("b"), 1);
    // Type A occurs twice and the first one wins, so its kernel is K1 and not K3. The lookups
    // ignore case.
    EXPECT_EQ(MPreferences::GetMcTypeIndex("a"), 0);
    EXPECT_EQ(MPreferences::GetMcTypeIndex("C"), -1);
    EXPECT_EQ(MPreferences::GetDefaultKernel("a", 0), "K1");
    EXPECT_EQ(MPreferences::GetDefaultKernel("A", 1), "K2");
    // A type without a default kernel and an unknown type both give an empty name.
    EXPECT_EQ(MPreferences::GetDefaultKernel("B", 0), "");
    EXPECT_EQ(MPreferences::GetDefaultKernel("C", 1), "");
}

TEST_F(McTypes, TheTypesOwnDefaultKernelIsActivatedBeforeTheFamilys) {
    Read("[MKARDU_BB]\nFAMILY=VELA\nDEFAULT_KERNEL=OWN\nDEFAULT_KERNEL_KLINE=OWN_K\n[OTHER]\nFAMILY=VELA\n");
    // The kernel catalogue is global. It is emptied here to give known contents, and again at the
    // end so that no later test finds these kernels.
    MKernel::KernelCount = 0;
    for (const char *name : {"VELA_DEFAULT", "OWN", "OWN_K"})
        MKernel::Kernels[MKernel::AddKernel()].Name = name;
    const struct {
        const char *type;
        int16_t kline;
        const char *kernel;
    } cases[] = {{"mkardu_bb", 0, "OWN"}, {"MKARDU_BB", 1, "OWN_K"}, {"OTHER", 0, "VELA_DEFAULT"}};
    // OTHER names no kernel of its own, so the choice falls back to the default of its family.
    for (const auto &c : cases) {
        MPreferences::McType = c.type;
        MPreferences::KLine = c.kline;
        MKernel::ActivateDefaultKernel();
        ASSERT_NE(MKernel::Current(), nullptr) << c.type;
        EXPECT_EQ(MKernel::Current()->Name, c.kernel) << c.type;
    }
    MKernel::KernelCount = 0;
    MKernel::CurrentKernel = -1;
}

TEST_F(McTypes, InternalFlashNumberCountsTheIFlashUnitsUpToTheUnit) {
    const char *types[] = {"RAM", "IFLASH", "FLASH", "iflash"};
    MPreferences::MemUnitCount = 4;
    for (int u = 0; u < 4; ++u)
        MPreferences::MemUnits[u].Type = types[u];
    // The number counts from 0 over the units of type IFLASH, in either case. Unit 2 is plain
    // FLASH and keeps the number of the IFLASH unit before it. Unit 0 comes before the first one
    // and gives -1, as do 4 and -1, which are outside the table.
    const std::pair<int16_t, int32_t> cases[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, -1}, {-1, -1}};
    for (const auto &[unit, number] : cases)
        EXPECT_EQ(MPreferences::GetIFlashNumber(unit), number) << unit;
    MPreferences::MemUnitCount = 0;
}

} // namespace
