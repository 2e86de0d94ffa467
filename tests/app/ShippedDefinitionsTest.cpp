// The program's own readers over the default files shipped in data/: every
// file reads without a warning, and the SFR cache gives back what was parsed.
#include "app/MMain.h"
#include "core/MInitRegs.h"
#include "core/MInstructionTable.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Copies the shipped tree into the test's program folder, so that the readers find the files under
// the same relative names as in a real run.
class ShippedDefinitions : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        const QString data = QStringLiteral(TAMRIK_SOURCE_DIR) + QStringLiteral("/data");
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            if (from.endsWith(QLatin1String("CMakeLists.txt")))
                continue;
            // The path relative to data/ keeps the subfolders, which the file names in the
            // catalogue depend on.
            const QString to = ProgramDir() + QLatin1Char('/') + QDir(data).relativeFilePath(from);
            // QFile::copy does not create folders, so the target's folder has to be there first.
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
        }
    }
};

TEST_F(ShippedDefinitions, CatalogueAndSfrFilesReadWithoutAWarning) {
    MPreferences::ReadMcTypes(QStringLiteral("mctypes.dat"));
    ASSERT_GT(MPreferences::McTypeCount, 0);
    EXPECT_GE(MPreferences::GetMcTypeIndex(QStringLiteral("MKARDU_BB")), 0);
    for (int i = 0; i < MPreferences::McTypeCount; ++i) {
        const MPreferences::ControllerType &t = MPreferences::ControllerTypes[i];
        const std::string name = t.Name.toStdString();
        MPreferences::ReadSfrDefinitions(t.SfrFile);
        EXPECT_GT(MPreferences::SfrCount, 2) << name;
        for (const char *reg : {"CP", "SP", "PSW", "ZEROS", "ONES"})
            EXPECT_GE(MPreferences::GetSfrIndex(reg), 0) << name << ": " << reg;
        // Reading the cache fills the same table again. Without this copy the comparison below
        // would hold the table against itself.
        const std::vector<MPreferences::SfrDefinition> parsed(MPreferences::SfrTable.begin(),
                                                              MPreferences::SfrTable.begin() + MPreferences::SfrCount);
        // The size passed is that of the definition file, not of the cache.
        ASSERT_TRUE(MPreferences::ReadSfrCache(MPreferences::SfrCacheName(t.SfrFile), MMisc::FileSize(t.SfrFile)))
            << name;
        // With both ends given, std::equal also fails when the two counts differ. SfrCount is by
        // now the count that came from the cache.
        EXPECT_TRUE(std::equal(parsed.begin(), parsed.end(), MPreferences::SfrTable.begin(),
                               MPreferences::SfrTable.begin() + MPreferences::SfrCount))
            << name;
    }
    // The readers report their warnings in the terminal, so an empty terminal is the check that
    // none of the files above caused one.
    EXPECT_EQ(Terminal(), "");
}

TEST_F(ShippedDefinitions, InstructionTableReadsWithoutAWarning) {
    MPreferences::ReadInstructionTable();
    for (int op = 0; op < 256; ++op) {
        const MPreferences::OpcodeEntry &e = MPreferences::InstructionTable[size_t(op)];
        EXPECT_FALSE(e.Mnemonic.isEmpty()) << op;
        EXPECT_GT(e.Length, 0) << op;
        int bits = 0;
        for (int f = 0; f < e.FieldCount; ++f)
            bits += e.FieldWidth[size_t(f)];
        // The fields have to fill the instruction exactly: with a length of 2 bytes their widths
        // must add up to 16 bits. A gap or an overlap in a table line shows up here with its
        // opcode.
        EXPECT_EQ(bits, 8 * e.Length) << op;
    }
    EXPECT_EQ(Terminal(), "");
}

// A fresh program folder: start-up copies the shipped files into it and
// reads them; a preferences file that names the default type and one
// initialisation register by name brings in that type's SFR table.
class ShippedStartup : public testing_support::TamrikTest {
protected:
    // Unlike the fixture above, this one copies nothing itself. It names the shipped folder as the
    // source of the defaults and leaves the copying to start-up.
    void SetUp() override {
        TamrikTest::SetUp();
        MMain::SetDefaultsFolder(QStringLiteral(TAMRIK_SOURCE_DIR) + QStringLiteral("/data"));
        // An empty hook takes the place of the real end of the program, so that an exit could not
        // end the test run.
        MMain::SetEndProgram([](int) {});
        MMisc::SetCommandLine(QString());
    }
    // The hook and the folder are set for the whole program, so they are put back before the next
    // test.
    void TearDown() override {
        MMain::SetEndProgram(nullptr);
        MMain::SetDefaultsFolder(QString());
        TamrikTest::TearDown();
    }
};

TEST_F(ShippedStartup, LookupsAnswerFromTheDefaultFiles) {
    WriteFile("default.ini", "[Controller]\r\nMCTYPE=MKARDU_BB\r\n[Register]\r\nBUSCON0=0x04BF\r\n");
    MMain::Main();
    EXPECT_EQ(MPreferences::McTypeCount, 4);
    EXPECT_EQ(
        MPreferences::GetFamilyCode(MPreferences::ControllerTypes[MPreferences::GetMcTypeIndex("mzadiz_bb")].Family),
        1);
    EXPECT_EQ(MPreferences::GetSfrAddress("PSW"), 0xFF10);
    // The register number and the address name the same entry: 0xFE00 + 2 * 0x88 = 0xFF10, the
    // address of PSW checked above.
    EXPECT_EQ(MPreferences::SfrTable[MPreferences::GetSfrIndexByReg(0x88)].Name, "PSW");
    EXPECT_TRUE(QFile::exists(ProgramDir() + "/SFRDEF/KARDU.sb"));
    ASSERT_EQ(MInitRegs::InitRegisterCount, 1);
    // The name BUSCON0 from the preferences is replaced by its address, kept as decimal text;
    // 0xFF10, for instance, would be stored as "65296".
    EXPECT_EQ(MInitRegs::InitRegisters[0].Address, QString::number(MPreferences::GetSfrAddress("BUSCON0")));
    EXPECT_EQ(MPreferences::InstructionTable[0].Mnemonic, "ADD");
    for (const char *text : {"*WARNING", "mctypes.dat not found", "command.cmd not found", "SFR not found"})
        EXPECT_FALSE(Terminal().contains(text)) << text << "\n" << Terminal().toStdString();
}

TEST_F(ShippedStartup, AFirstStartWithoutPreferencesTakesTheDefaultType) {
    // Written before the start, so this kernel list is in place when start-up reads it. The
    // addresses are hexadecimal without a prefix: "00F600" is read as 0xF600.
    WriteFile("kernel.dat", "KERNELNAME(0)=ZADIZ_DEFAULT\r\nKERNELNAME(1)=VELA_DEFAULT\r\n"
                            "STARTADDRESS(1)=00F600\r\nENDADDRESS(1)=00F9FF\r\n");
    MMain::Main();
    EXPECT_TRUE(Terminal().contains("*ERROR: File " + ProgramDir() + "/default.ini not found"))
        << Terminal().toStdString();
    EXPECT_EQ(MPreferences::GetSfrAddress("PSW"), 0xFF10);
    EXPECT_EQ(MRunState::ControllerFamily, 0);
    // The family code is not used as the kernel's index: family 0 gets entry 1 of the list, and
    // the kernel area starts at that entry's start address.
    EXPECT_EQ(MKernel::CurrentKernel, 1);
    EXPECT_EQ(MRunState::KernelAreaStart, 0xF600);
}

} // namespace
