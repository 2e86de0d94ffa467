// The preferences file: its exact layout, the line rules of each section,
// the refusal of values that do not fit, and that a written file reads back
// to the same settings.
#include "core/MInitRegs.h"
#include "core/MKernel.h"
#include "core/MMcTypes.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "core/MPreferencesFile.h"
#include "core/MRunState.h"
#include "core/MSfrDefs.h"
#include "core/TerminalLog.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <memory>
#include <gtest/gtest.h>

using MMisc::Str;

namespace {

class PreferencesFile : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        MKernel::KernelCount = 0;
        MKernel::CurrentKernel = -1;
        // What the defaults leave alone, so that no test sees another's.
        MPreferences::TMode = 0;
        MPreferences::UserScriptName = {};
        for (auto &s : MPreferences::LoadSlot)
            s.LoadFileName.clear();
        MPreferences::SaveSlot[MPreferences::SaveConfig].SaveFileName.clear();
        MPreferences::MemUnitCount = 0;
        MPreferences::McTypeCount = 0;
        MInitRegs::ClearInitRegs();
    }
    // Reads a file of LF lines given as text.
    void ReadText(const QByteArray &text) {
        WriteFile("t.ini", text);
        MPreferences::ReadPreferences("t.ini");
    }
    void AddKernel(const char *name, const char *monitor, int32_t start) {
        const int16_t k = MKernel::AddKernel();
        MKernel::Kernels[k].Name = QLatin1String(name);
        MKernel::Kernels[k].MonitorPath = QLatin1String(monitor);
        MKernel::Kernels[k].StartAddress = start;
        MKernel::Kernels[k].EndAddress = start + 0x1FF;
    }
};

QByteArray Crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

TEST_F(PreferencesFile, DefaultsAreWrittenInTheFileLayout) {
    ASSERT_TRUE(MPreferences::WritePreferences("default.ini"));
    QByteArray expected = R"([Tamrik]

IDLENGTH= 1
KERNEL=
TRANSFERBUFFERSTARTADDRESS=00FC80

[Communication]

PORT=COM1
BAUDRATE= 9600
PARITY= 0
DATA= 8
STOPBITS= 1
TIMEOUT= 2000
KLINE= 0
TMODE= 0
CONNECTTIMEOUT= 100
CONNECTRETRY= 10
CHECKCONNECTION= 1
INITCHAR= 0
COMPORTS= 16
POLLTIMEOUT= 60000

[Controller]

MCTYPE=MKARDU_BB
CLK= 20000000


[Memory]


[Register]


[Commands]



[Files]
SAVEFILE=C:\test.hex
SAVEFORMAT= 20
SAVEFILETYPE= 0
SAVERECORDSIZE= 32

LOADFILE=@\
LOADFILETYPE= 0

CONFIGLOADFILE=@\
CONFIGLOADFILETYPE= 0
CONFIGSAVEFILE=@\
CONFIGSAVEFILETYPE= 0

SCRIPTFILE=@\
SCRIPTFILETYPE= 0

DRIVERFILE=@\
DRIVERFILETYPE= 0

REGSETFILE=@\
REGSETFILETYPE= 0

BINFILE=@\
BINFILETYPE= 0

)";
    for (int n = 0; n < 16; ++n)
        expected += "LASTSCRIPTFILE(" + QByteArray::number(n) + ")=\n";
    expected += "\n";
    for (int n = 0; n < 8; ++n)
        expected += "USERSCRIPT(" + QByteArray::number(n) + ")=\nUSERSCRIPTNAME(" + QByteArray::number(n) + ")=\n";
    expected += R"(
PATH_LOAD=@
PATH_SAVE=@
PATH_SCRIPT=@
PATH_LOG=@

[Messages]

A_LOADER_STARTED=0x01
A_APPLICATION_STARTED=0x03

C_WRITE_BLOCK=0x84
C_READ_BLOCK=0x85
C_WRITE_WORD=0x82
C_EINIT=0x31
C_TEST_COMM=0x93
C_SWRESET=0x32
C_GO=0x41
C_CALL=0x9F
C_GETCHECKSUM=0x33
C_ASC1_CON=0xCC

A_ACK1=0xAA
A_ACK2=0xEA


[Frontend]

BLANK_CHAR=.
COLOR_BGMARKED=0xDDDDDD
COLOR_BGNORMAL=0xFFFFFF
COLOR_FGVALID=0x000000
COLOR_FGINVALID=0x0000FF
COLOR_FGMONITOR=0x007777
LOGFILE=0
REFRESHSFR=-1
SCALEFACTOR=100

SFRSET(0)=
SFRSET(1)=
SFRSET(2)=
SFRSET(3)=
SFRSET(4)=
SFRSET(5)=
SFRSET(6)=
SFRSET(7)=

)";
    expected.replace("@", MMisc::ProgramFolder().toLatin1());
    EXPECT_EQ(ReadFile("default.ini"), Crlf(expected));
}

TEST_F(PreferencesFile, DefaultsWrittenReadAndWrittenAgainGiveTheSameFile) {
    ASSERT_TRUE(MPreferences::WritePreferences("a.ini"));
    MPreferences::ReadPreferences("a.ini");
    ASSERT_TRUE(MPreferences::WritePreferences("b.ini"));
    EXPECT_EQ(ReadFile("a.ini"), ReadFile("b.ini"));
    EXPECT_EQ(TerminalBesidesPortOpens(), "");
}

// Every table at its limit and every setting away from its default.
void FillEverything() {
    MPreferences::IdLength = 3;
    MPreferences::TransferBufferStartAddress = 0xE000;
    MPreferences::Port = 4;
    MPreferences::Baudrate = 57600;
    MPreferences::Parity = 2;
    MPreferences::DataBits = 7;
    MPreferences::StopBits = 2;
    MPreferences::Timeout = 1500;
    MPreferences::KLine = 1;
    MPreferences::TMode = 1;
    MPreferences::ConnectTimeout = 250;
    MPreferences::ConnectRetry = 3;
    MPreferences::CheckConnection = 0;
    MPreferences::InitChar = 0x55;
    MPreferences::ComPorts = 9;
    MPreferences::McType = QStringLiteral("Kardu_EX");
    MPreferences::Clk = 40000000;
    MPreferences::EInit = 1;
    MPreferences::SaveAsSettings = {1, 0x1000, 0x7FFF, 37, 16, "D", "D:\\images", 2, "my image.s37"};
    for (int s = 0; s < 6; ++s) {
        MPreferences::LoadSlot[s].LoadFolder = QStringLiteral("E:\\load %1").arg(s);
        MPreferences::LoadSlot[s].LoadDrive = QStringLiteral("E");
        MPreferences::LoadSlot[s].LoadFileName = QStringLiteral("f%1.x").arg(s);
        MPreferences::LoadSlot[s].LoadTypeIndex = int16_t(s + 1);
    }
    MPreferences::SaveSlot[MPreferences::SaveConfig] = {"F", "F:\\cfg", 1, "mine.ini"};
    for (int n = 0; n < MPreferences::RecentScriptCount; ++n)
        MPreferences::LastScriptFile[n] = QStringLiteral("C:\\scripts\\run %1.scm").arg(n);
    for (int n = 0; n < MPreferences::UserScriptCount; ++n) {
        MPreferences::UserScriptFile[n] = QStringLiteral("C:\\user\\u%1.scm").arg(n);
        MPreferences::UserScriptAssigned[n] = -1;
        MPreferences::UserScriptName[n] = QStringLiteral("Button %1").arg(n);
    }
    MPreferences::PathLoad = "C:\\in";
    MPreferences::PathSave = "C:\\out dir";
    MPreferences::PathScript = "C:\\scm";
    MPreferences::PathLog = "C:\\log";
    MPreferences::MessageBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xFF};
    MPreferences::BlankChar = "-";
    MPreferences::ColorBgMarked = 0x010203;
    MPreferences::ColorBgNormal = 0x040506;
    MPreferences::ColorFgValid = 0x070809;
    MPreferences::ColorFgInvalid = 0x0A0B0C;
    MPreferences::ColorFgMonitor = 0x0D0E0F;
    MPreferences::LogFile = 1;
    MPreferences::RefreshSfr = 0;
    MPreferences::ScaleFactor = 125;

    MPreferences::SfrTable[0].Name = "SYSCON";
    MPreferences::SfrTable[0].Address = 0xFF12;
    MPreferences::SfrCount = 1;
    MInitRegs::ClearInitRegs();
    for (int i = 0; i < MInitRegs::MaxInitRegisters; ++i)
        MInitRegs::AddInitReg(i % 2 ? "GENERIC2" : "SYSCON", i % 2 ? 0xE000 + 2 * i : 0, 0xF000 + i);

    MPreferences::MemUnitCount = MPreferences::MaxMemUnits;
    for (int u = 0; u < MPreferences::MaxMemUnits; ++u) {
        MPreferences::MemUnit &m = MPreferences::MemUnits[u];
        m = MPreferences::MemUnit{};
        m.Name = QStringLiteral("UNIT%1").arg(u);
        m.Type = u == 5 ? QStringLiteral("IFLASH") : QStringLiteral("RAM");
        m.Blank = uint8_t(u == 0 ? 0xFF : u);
        m.BurstSize = 0xFFFF;
        m.EraseSize = 0x10000;
        m.Activated = u % 2 == 0;
        m.ActivateCount = MPreferences::MaxActivations;
        for (int a = 0; a < MPreferences::MaxActivations; ++a) {
            m.ActivateRegister[a] = QStringLiteral("SYSCON%1").arg(a);
            m.ActivateMask[a] = 1 << a;
        }
        m.SectionCount = MPreferences::MaxSections;
        for (int s = 0; s < MPreferences::MaxSections; ++s) {
            m.Sections[s].RegionCount = MPreferences::MaxRegions;
            for (int r = 0; r < MPreferences::MaxRegions; ++r) {
                MPreferences::MemRegion &g = m.Sections[s].Regions[r];
                g.StartAddress = s * 0x1000 + r * 0x100;
                g.Length = 0x100;
                g.MapDefined = r > 0;
                g.Mapped = r > 2;
                g.MapAddress = g.MapDefined ? 0x800000 + g.StartAddress : 0;
                g.MapRegister = g.MapDefined ? QStringLiteral("ADDRSEL%1").arg(r) : QString();
                g.MapMask = g.MapDefined ? 0x00F0 : 0;
            }
        }
        m.DriverPath = QStringLiteral("C:\\MY DRIVERS\\FLASH%1.HEX").arg(u);
        m.DriverMode = MPreferences::DriverModePravok;
        m.DriverBufferAddress = 0xF000;
        m.FeatureCount = MPreferences::MaxDriverFeatures;
        for (int f = 0; f < MPreferences::MaxDriverFeatures; ++f)
            m.Features[f] = QStringLiteral("FEATURE%1").arg(f);
        m.StatusCount = MPreferences::MaxStatusWords;
        for (int st = 0; st < MPreferences::MaxStatusWords; ++st) {
            m.StatusWords[st].Name = QStringLiteral("FSR%1").arg(st);
            // Widths 0 (no field), 1 and 2; a field of width 0 has no name.
            for (int b = 0; b < MPreferences::StatusWordBits; ++b)
                if (b % 3 > 0)
                    m.StatusWords[st].Bits[b] = {QStringLiteral("BIT%1").arg(b), int16_t(b % 3)};
        }
    }
}

TEST_F(PreferencesFile, EveryTableAtItsLimitReadsBackToTheSameSettings) {
    AddKernel("VELA_DEFAULT", "VELA\\MON.HEX", 0xF600);
    AddKernel("VELA_KLINE", "VELA\\MONK.HEX", 0xF800);
    MKernel::CurrentKernel = 1;
    FillEverything();
    const auto units = std::make_unique<std::array<MPreferences::MemUnit, MPreferences::MaxMemUnits>>(MPreferences::MemUnits);
    const auto registers = MInitRegs::InitRegisters;
    ASSERT_EQ(MInitRegs::InitRegisterCount, MInitRegs::MaxInitRegisters);
    ASSERT_TRUE(MPreferences::WritePreferences("a.ini"));

    MPreferences::SetDefaultPreferences();
    MPreferences::MemUnitCount = 0;
    for (MPreferences::MemUnit &m : MPreferences::MemUnits)
        m = MPreferences::MemUnit{};
    MKernel::CurrentKernel = 0;
    MPreferences::ReadPreferences("a.ini");
    EXPECT_EQ(TerminalBesidesPortOpens(), "");
    EXPECT_EQ(dialogs.shown.size(), 1);   // the type is not in the catalogue

    EXPECT_EQ(MKernel::CurrentKernel, 1);
    EXPECT_EQ(MRunState::KernelAreaStart, 0xF800);
    EXPECT_EQ(MPreferences::MemUnitCount, MPreferences::MaxMemUnits);
    ASSERT_EQ(MInitRegs::InitRegisterCount, MInitRegs::MaxInitRegisters);
    for (int i = 0; i < MInitRegs::MaxInitRegisters; ++i) {
        EXPECT_EQ(MInitRegs::InitRegisters[i].Name, registers[i].Name) << i;
        EXPECT_EQ(MInitRegs::InitRegisters[i].Address, registers[i].Address) << i;
        EXPECT_EQ(MInitRegs::InitRegisters[i].Value, registers[i].Value) << i;
    }
    for (int u = 0; u < MPreferences::MaxMemUnits; ++u)
        EXPECT_TRUE(MPreferences::MemUnits[u] == (*units)[u]) << "unit " << u;
    EXPECT_EQ(MPreferences::SaveAsSettings.FileName, "my image.s37");
    EXPECT_EQ(MPreferences::SaveAsSettings.Mode, 1);
    EXPECT_EQ(MPreferences::LoadSlot[MPreferences::LoadBinary].LoadFolder, "E:\\load 5");
    EXPECT_EQ(MPreferences::LastScriptFile[15], "C:\\scripts\\run 15.scm");
    EXPECT_EQ(MPreferences::UserScriptName[7], "Button 7");
    EXPECT_EQ(MPreferences::UserScriptAssigned[7], -1);
    EXPECT_EQ(MPreferences::MessageBytes.A_APPLICATION_STARTED, 0xFF);
    EXPECT_EQ(MPreferences::McType, "Kardu_EX");
    EXPECT_EQ(MPreferences::EInit, 1);

    ASSERT_TRUE(MPreferences::WritePreferences("b.ini"));
    EXPECT_EQ(ReadFile("a.ini"), ReadFile("b.ini"));
}

struct LineCase {
    const char *what;
    QByteArray file;
    std::function<QString()> actual;
    QString expected;
};

TEST_F(PreferencesFile, LineRulesOfTheSections) {
    const QString program = MMisc::ProgramFolder();
    const std::vector<LineCase> cases = {
        {"key in any case, blanks around =", "[Communication]\nbaudrate = 19200", [] { return Str(MPreferences::Baudrate); }, " 19200"},
        {"key of another section", "[Frontend]\nBAUDRATE=19200", [] { return Str(MPreferences::Baudrate); }, " 9600"},
        {"line before the first header", "BAUDRATE=19200\n[Communication]", [] { return Str(MPreferences::Baudrate); }, " 9600"},
        {"number followed by letters", "[Communication]\nTIMEOUT=150ms", [] { return Str(MPreferences::Timeout); }, " 150"},
        {"no number gives 0", "[Tamrik]\nIDLENGTH=7\nIDLENGTH=", [] { return Str(MPreferences::IdLength); }, " 0"},
        {"half rounds to even", "[Communication]\nTIMEOUT=2.5\nCONNECTRETRY=3.5",
         [] { return Str(MPreferences::Timeout) + Str(MPreferences::ConnectRetry); }, " 2 4"},
        {"port after COM", "[Communication]\nPORT=COM3", [] { return Str(MPreferences::Port); }, " 3"},
        {"hex without 0x", "[Tamrik]\nTRANSFERBUFFERSTARTADDRESS=00f000",
         [] { return MMisc::HexPad(MPreferences::TransferBufferStartAddress, 6); }, "00F000"},
        {"controller type keeps its case", "[Controller]\nMCTYPE=Kardu_EX\nCLK=16000000",
         [] { return MPreferences::McType + Str(MPreferences::Clk); }, "Kardu_EX 16000000"},
        {"EINIT without value", "[Commands]\neinit", [] { return Str(MPreferences::EInit); }, " 1"},
        {"block start alone", "[Files]\nSAVESTARTADDR=0x001000",
         [] { return Str(MPreferences::SaveAsSettings.Mode) + Str(MPreferences::SaveAsSettings.StartAddress) + Str(MPreferences::SaveAsSettings.EndAddress); },
         " 1 4096 65535"},
        {"load path split", "[Files]\nLOADFILE=C:\\work\\prog.hex\nLOADFILETYPE=1",
         [] {
             const auto &s = MPreferences::LoadSlot[MPreferences::LoadProgram];
             return s.LoadDrive + "|" + s.LoadFolder + "|" + s.LoadFileName + Str(s.LoadTypeIndex);
         },
         "C|C:\\work|prog.hex 1"},
        {"empty load path is the program folder", "[Files]\nSCRIPTFILE=",
         [] {
             const auto &s = MPreferences::LoadSlot[MPreferences::LoadScript];
             return s.LoadFolder.isEmpty() ? s.LoadFileName : s.LoadFolder + "\\" + s.LoadFileName;
         },
         program},
        {"quoted save path", "[Files]\nCONFIGSAVEFILE=\"C:\\my cfg\\a.ini\"",
         [] { return MPreferences::SaveSlot[MPreferences::SaveConfig].SaveFolder + "|" + MPreferences::SaveSlot[MPreferences::SaveConfig].SaveFileName; }, "C:\\my cfg|a.ini"},
        {"indexed recent script, quoted", "[Files]\nLASTSCRIPTFILE(3)=\"C:\\my scripts\\a.scm\"",
         [] { return MPreferences::LastScriptFile[3]; }, "C:\\my scripts\\a.scm"},
        {"old recent-script key", "[Files]\nLASTSCRIPTFILE1=b.scm", [] { return MPreferences::LastScriptFile[1]; }, "b.scm"},
        {"one-character recent script", "[Files]\nLASTSCRIPTFILE(0)=a", [] { return MPreferences::LastScriptFile[0]; }, "a"},
        {"user script names its button", "[Files]\nUSERSCRIPT(2)=b.scm",
         [] { return MPreferences::UserScriptFile[2] + "|" + MPreferences::UserScriptName[2] + Str(MPreferences::UserScriptAssigned[2]); }, "b.scm|b.scm-1"},
        {"old user-script key, then its name", "[Files]\nUSERSCRIPT0=c.scm\nUSERSCRIPTNAME(0)=\"Flash all\"",
         [] { return MPreferences::UserScriptFile[0] + "|" + MPreferences::UserScriptName[0]; }, "c.scm|Flash all"},
        {"folder setting", "[Files]\nPATH_LOG=\"C:\\my logs\"", [] { return MPreferences::PathLog; }, "C:\\my logs"},
        {"empty folder setting keeps the default", "[Files]\nPATH_LOG=", [] { return MPreferences::PathLog; }, program},
        {"protocol byte", "[Messages]\nc_go=0x42", [] { return MMisc::HexPad(MPreferences::MessageBytes.C_GO, 2); }, "42"},
        {"old marked colour is the invalid colour", "[Frontend]\nCOLOR_FGMARKED=0X123456",
         [] { return MMisc::HexPad(MPreferences::ColorFgInvalid, 6); }, "123456"},
        {"blank char and switches", "[Frontend]\nBLANK_CHAR=#\nLOGFILE=1\nREFRESHSFR=0\nSCALEFACTOR=150",
         [] { return MPreferences::BlankChar + Str(MPreferences::LogFile) + Str(MPreferences::RefreshSfr) + Str(MPreferences::ScaleFactor); }, "# 1 0 150"},
    };
    for (const LineCase &c : cases) {
        MPreferences::SetDefaultPreferences();
        TerminalLog::instance().ClearTerminal();
        ReadText(c.file);
        EXPECT_EQ(c.actual(), c.expected) << c.what;
        EXPECT_EQ(TerminalBesidesPortOpens(), "") << c.what;
    }
}

TEST_F(PreferencesFile, ARecentScriptShowsItsMenuEntryAndTheReadEndsWithTheRedraws) {
    ReadText("[Files]\nLASTSCRIPTFILE(2)=x.scm\nLASTSCRIPTFILE(3)=\n[Controller]\nMCTYPE=Kardu");
    EXPECT_EQ(view.calls, QStringList({"ClearSfrPane", "ShowRecentScriptItem 2 x.scm", "RefreshSfrWindow", "RefreshFeatureButtons",
                                       "RefreshStatus", "SetControllerType Kardu"}));
}

TEST_F(PreferencesFile, AUserScriptShowsItsButtonWithItsNameAsToolTip) {
    ReadText("[Files]\nUSERSCRIPT(2)=flash.scm\nUSERSCRIPTNAME(2)=\"Flash it\"\nUSERSCRIPT1=old.scm\n"
             "USERSCRIPTNAME(5)=unassigned\nUSERSCRIPT(6)=\n");
    EXPECT_EQ(view.calls.filter("ShowUserScriptButton"),
              QStringList({"ShowUserScriptButton 2 flash.scm", "ShowUserScriptButton 2 Flash it",
                           "ShowUserScriptButton 1 old.scm"}));
}

TEST_F(PreferencesFile, EveryReadStartsFromTheDefaultsButKeepsNamesAndTerminalMode) {
    MPreferences::EInit = 1;
    MPreferences::Baudrate = 19200;
    MPreferences::TMode = 1;
    MPreferences::UserScriptName[4] = "Erase";
    MPreferences::LoadSlot[MPreferences::LoadProgram].LoadFileName = "keep.hex";
    ReadText("[Tamrik]\n");
    EXPECT_EQ(MPreferences::EInit, 0);
    EXPECT_EQ(MPreferences::Baudrate, 9600);
    EXPECT_EQ(MPreferences::TMode, 1);
    EXPECT_EQ(MPreferences::UserScriptName[4], "Erase");
    EXPECT_EQ(MPreferences::LoadSlot[MPreferences::LoadProgram].LoadFileName, "keep.hex");
}

struct FaultCase {
    QByteArray file;
    std::function<QString()> actual;
    QString expected;   // the default or the earlier value, kept
    QString warning;    // the warning line without its line end
};

TEST_F(PreferencesFile, ValuesThatDoNotFitAreRefusedAndTheDefaultKept) {
    const std::vector<FaultCase> cases = {
        {"[Messages]\nC_GO=0x1FF", [] { return MMisc::HexPad(MPreferences::MessageBytes.C_GO, 2); }, "41",
         "*WARNING: t.ini line 2: value 1FF is not a byte - line ignored"},
        {"[Messages]\nA_ACK1=0x-1", [] { return MMisc::HexPad(MPreferences::MessageBytes.A_ACK1, 2); }, "AA",
         "*WARNING: t.ini line 2: value -1 is not a byte - line ignored"},
        {"[Communication]\nPARITY=40000", [] { return Str(MPreferences::Parity); }, " 0",
         "*WARNING: t.ini line 2: value 40000 out of range 0 to 2 - line ignored"},
        {"[Communication]\nBAUDRATE=99999999999", [] { return Str(MPreferences::Baudrate); }, " 9600",
         "*WARNING: t.ini line 2: value 99999999999 out of range 50 to 4000000 - line ignored"},
        // Values the program cannot work with: no window of 100 times its
        // size, no time limit of nothing, no launch without a try.
        {"[Frontend]\nSCALEFACTOR=10000", [] { return Str(MPreferences::ScaleFactor); }, " 100",
         "*WARNING: t.ini line 2: value 10000 out of range 25 to 400 - line ignored"},
        {"[Frontend]\nSCALEFACTOR=0", [] { return Str(MPreferences::ScaleFactor); }, " 100",
         "*WARNING: t.ini line 2: value 0 out of range 25 to 400 - line ignored"},
        {"[Frontend]\nSCALEFACTOR=150\nSCALEFACTOR=32767", [] { return Str(MPreferences::ScaleFactor); }, " 150",
         "*WARNING: t.ini line 3: value 32767 out of range 25 to 400 - line ignored"},
        // A blank mark that could pass for data, or none at all.
        {"[Frontend]\nBLANK_CHAR=F", [] { return MPreferences::BlankChar; }, ".",
         "*WARNING: t.ini line 2: value F is empty or holds a hexadecimal digit - line ignored"},
        {"[Frontend]\nBLANK_CHAR=", [] { return MPreferences::BlankChar; }, ".",
         "*WARNING: t.ini line 2: value  is empty or holds a hexadecimal digit - line ignored"},
        {"[Communication]\nTIMEOUT=0", [] { return Str(MPreferences::Timeout); }, " 2000",
         "*WARNING: t.ini line 2: value 0 out of range 1 to 600000 - line ignored"},
        {"[Communication]\nCONNECTTIMEOUT=-5", [] { return Str(MPreferences::ConnectTimeout); }, " 100",
         "*WARNING: t.ini line 2: value -5 out of range 1 to 600000 - line ignored"},
        {"[Communication]\nPOLLTIMEOUT=0", [] { return Str(MPreferences::PollTimeout); }, " 60000",
         "*WARNING: t.ini line 2: value 0 out of range 1 to 600000 - line ignored"},
        {"[Communication]\nCONNECTRETRY=-1", [] { return Str(MPreferences::ConnectRetry); }, " 10",
         "*WARNING: t.ini line 2: value -1 out of range 1 to 10000 - line ignored"},
        {"[Communication]\nKLINE=2", [] { return Str(MPreferences::KLine); }, " 0",
         "*WARNING: t.ini line 2: value 2 out of range 0 to 1 - line ignored"},
        {"[Communication]\nPORT=COM0", [] { return Str(MPreferences::Port); }, " 1",
         "*WARNING: t.ini line 2: value 0 out of range 1 to 255 - line ignored"},
        {"[Communication]\nCOMPORTS=0", [] { return Str(MPreferences::ComPorts); }, " 16",
         "*WARNING: t.ini line 2: value 0 out of range 2 to 256 - line ignored"},
        {"[Communication]\nINITCHAR=256", [] { return Str(MPreferences::InitChar); }, " 0",
         "*WARNING: t.ini line 2: value 256 out of range 0 to 255 - line ignored"},
        {"[Controller]\nCLK=0", [] { return Str(MPreferences::Clk); }, " 20000000",
         "*WARNING: t.ini line 2: value 0 out of range 1 to 2147483647 - line ignored"},
        {"[Files]\nSAVERECORDSIZE=0", [] { return Str(MPreferences::SaveAsSettings.RecordSize); }, " 32",
         "*WARNING: t.ini line 2: value 0 out of range 1 to 255 - line ignored"},
        {"[Files]\nSAVEFORMAT=21", [] { return Str(MPreferences::SaveAsSettings.Format); }, " 20",
         "*WARNING: t.ini line 2: value 21 is no save format (20, 32, 19, 28, 37) - line ignored"},
        {"[Frontend]\nCOLOR_FGVALID=0x1000000", [] { return MMisc::HexPad(MPreferences::ColorFgValid, 6); }, "000000",
         "*WARNING: t.ini line 2: value 1000000 is not a hexadecimal number - line ignored"},
        {"[Frontend]\nLOGFILE=on", [] { return Str(MPreferences::LogFile); }, " 0",
         "*WARNING: t.ini line 2: value on is not a number - line ignored"},
        {"[Frontend]\nCOLOR_BGNORMAL=0xWHITE", [] { return MMisc::HexPad(MPreferences::ColorBgNormal, 6); }, "FFFFFF",
         "*WARNING: t.ini line 2: value WHITE is not a hexadecimal number - line ignored"},
        {"[Tamrik]\nTRANSFERBUFFERSTARTADDRESS=0xFC00", [] { return MMisc::HexPad(MPreferences::TransferBufferStartAddress, 6); },
         "00FC80", "*WARNING: t.ini line 2: value 0xFC00 is not a hexadecimal number - line ignored"},
        {"[Files]\n\nUSERSCRIPT(9)=x.scm", [] { return MPreferences::UserScriptFile[0] + Str(MPreferences::UserScriptAssigned[0]); }, " 0",
         "*WARNING: t.ini line 3: index outside 0 to 7 - line ignored"},
        {"[Files]\nLASTSCRIPTFILE(16)=x.scm", [] { return MPreferences::LastScriptFile[16]; }, "",
         "*WARNING: t.ini line 2: index outside 0 to 15 - line ignored"},
        {"[Files]\nUSERSCRIPTNAME(-1)=x", [] { return MPreferences::UserScriptName[0]; }, "",
         "*WARNING: t.ini line 2: index outside 0 to 7 - line ignored"},
        {"[Files]\nSAVEENDADDR=0x", [] { return Str(MPreferences::SaveAsSettings.Mode); }, " 1", ""},
        {"[Register]\nGENERIC1=0x12345,0x00FF00", [] { return Str(MInitRegs::InitRegisterCount); }, " 0",
         "*WARNING: t.ini line 2: value 12345 is not a 16-bit value - line ignored"},
        {"[Register]\nGENERIC1=0x0001", [] { return Str(MInitRegs::InitRegisterCount); }, " 0",
         "*WARNING: t.ini line 2: GENERIC1 has no address - line ignored"},
        {"[Frontend]\nSFRSET(8)=Extra", [] { return QString(); }, "",
         "*WARNING: t.ini line 2: index outside 0 to 7 - line ignored"},
    };
    for (const FaultCase &c : cases) {
        MPreferences::SetDefaultPreferences();
        TerminalLog::instance().ClearTerminal();
        ReadText(c.file);
        EXPECT_EQ(c.actual(), c.expected) << c.file.constData();
        EXPECT_EQ(TerminalBesidesPortOpens(), c.warning.isEmpty() ? QString() : c.warning + "\r\n") << c.file.constData();
    }
}

TEST_F(PreferencesFile, TheControllerTypeBringsItsSfrsWhichTheRegisterLinesNeed) {
    MPreferences::ControllerTypes[0].Name = "MKARDU_QZ";
    MPreferences::ControllerTypes[0].Family = "qz";
    MPreferences::ControllerTypes[0].SfrFile = "SFRDEF\\T.SFR";
    MPreferences::McTypeCount = 1;
    WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SYSCON\n");
    ReadText("[Controller]\nMCTYPE=mkardu_qz\n[Register]\nsyscon = 0x0604\nP2=0x0001\nGENERIC1=0x1234,0x00FF00\n");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(MRunState::ControllerFamily, 1);
    ASSERT_EQ(MInitRegs::InitRegisterCount, 2);
    EXPECT_EQ(MInitRegs::InitRegisters[0].Name, "SYSCON");
    EXPECT_EQ(MInitRegs::InitRegisters[0].Address, QString::number(0xFF12));
    EXPECT_EQ(MInitRegs::InitRegisters[1].Address, QString::number(0xFF00));
    ASSERT_TRUE(MPreferences::WritePreferences("w.ini"));
    // P2, which this table lacks, is kept for the file.
    EXPECT_TRUE(ReadFile("w.ini").contains(
        "[Register]\r\n\r\nSYSCON=0x0604\r\nP2=0x0001\r\nGENERIC1=0x1234,0x00FF00\r\n\r\n[Commands]"));
}

TEST_F(PreferencesFile, RegisterLinesOfSfrsTheTableLacksAreKeptInTheirPlaceAndNotUsed) {
    // This start's SFR file names SYSCON only; P2 and BUSCON0 are the user's
    // entries of a fuller one.
    MPreferences::ControllerTypes[0].Name = "MKARDU_QZ";
    MPreferences::ControllerTypes[0].Family = "qz";
    MPreferences::ControllerTypes[0].SfrFile = "SFRDEF\\T.SFR";
    MPreferences::McTypeCount = 1;
    WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SYSCON\n");
    ReadText("[Controller]\nMCTYPE=mkardu_qz\n[Register]\nP2 = 0x0001\nSYSCON=0x0604\nbuscon0=0x04AE\n"
             "GENERIC1=0x1234,0x00FF00\n");
    EXPECT_EQ(Terminal().count("*WARNING: "), 2) << Terminal().toStdString();
    EXPECT_TRUE(Terminal().contains("*WARNING: t.ini line 4: SFR P2 is not in the SFR table - kept in the file, "
                                    "not written to the target\r\n"));
    EXPECT_TRUE(Terminal().contains("*WARNING: t.ini line 6: SFR BUSCON0 "));
    ASSERT_EQ(MInitRegs::InitRegisterCount, 2);
    EXPECT_EQ(MInitRegs::InitRegisters[0].Name, "SYSCON");
    EXPECT_EQ(MInitRegs::InitRegisters[1].Name, "GENERIC1");

    ASSERT_TRUE(MPreferences::WritePreferences("w.ini"));
    EXPECT_TRUE(ReadFile("w.ini").contains(
        "[Register]\r\n\r\nP2=0x0001\r\nSYSCON=0x0604\r\nbuscon0=0x04AE\r\nGENERIC1=0x1234,0x00FF00\r\n\r\n"
        "[Commands]"));

    // With the full SFR file back, the next read takes them in their order.
    WriteFile("SFRDEF/T.SFR", "SFR 0xFF12 SYSCON\nSFR 0xFFC0 P2\nSFR 0xFF0C BUSCON0\n");
    TerminalLog::instance().ClearTerminal();
    MPreferences::ReadPreferences("w.ini");
    EXPECT_FALSE(Terminal().contains("*WARNING: ")) << Terminal().toStdString();
    EXPECT_TRUE(MInitRegs::KeptRegisterLines.empty());
    ASSERT_EQ(MInitRegs::InitRegisterCount, 4);
    const QStringList names{"P2", "SYSCON", "BUSCON0", "GENERIC1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MInitRegs::InitRegisters[i].Name, names[i]) << i;
    EXPECT_EQ(MInitRegs::InitRegisters[0].Address, QString::number(0xFFC0));
}

TEST_F(PreferencesFile, AnUnknownControllerTypeIsShownOnceAndTheRestIsRead) {
    MRunState::ControllerFamily = 2;
    ReadText("[Controller]\nMCTYPE=GONE\nCLK=16000000\n[Register]\nSYSCON=0x0604\n");
    EXPECT_EQ(dialogs.shown, QStringList({"The Controller Type in the preference file is not (no longer) supported. "
                                          "Please select a different one in the target-configuration dialog "}));
    EXPECT_EQ(MPreferences::McType, "GONE");
    EXPECT_EQ(MPreferences::Clk, 16000000);
    EXPECT_EQ(MRunState::ControllerFamily, 0);
    EXPECT_EQ(MInitRegs::InitRegisterCount, 0);
}

TEST_F(PreferencesFile, AMissingFileIsReportedAndChangesNothing) {
    MPreferences::Baudrate = 19200;
    MPreferences::MemUnitCount = 2;
    MPreferences::MemUnits[1].Name = "XRAM";
    MInitRegs::AddInitReg("GENERIC1", 0xFF00, 1);
    int applied = 0;
    MPreferences::SetPreferencesApplied([&applied] { ++applied; });
    MPreferences::ReadPreferences("none.ini");
    MPreferences::SetPreferencesApplied(nullptr);
    EXPECT_EQ(Terminal(), "*ERROR: File none.ini not found\r\n");
    EXPECT_EQ(MPreferences::Baudrate, 19200);
    EXPECT_EQ(MPreferences::MemUnitCount, 2);
    EXPECT_EQ(MPreferences::MemUnits[1].Name, "XRAM");
    EXPECT_EQ(MInitRegs::InitRegisterCount, 1);
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(applied, 0);   // the port is left as it was
}

TEST_F(PreferencesFile, AFailedWriteIsReportedAndLeavesTheOldFile) {
    WriteFile("a.ini", "old");
    WriteFile("blocked", "a file where a folder is needed");
    EXPECT_FALSE(MPreferences::WritePreferences("blocked\\p.ini"));
    EXPECT_EQ(Terminal(), "*ERROR: File blocked\\p.ini could not be written\r\n");
    EXPECT_EQ(ReadFile("a.ini"), "old");
}

TEST_F(PreferencesFile, TheKernelIsChosenByNameOrByTheOldMonitorPaths) {
    struct Case {
        const char *what;
        bool catalogue;
        QByteArray file;
        int kernel;
    };
    const std::vector<Case> cases = {
        {"by name, kept by KLINE", true, "[Tamrik]\nKERNEL=mine\n[Communication]\nKLINE=0", 2},
        {"no kernel key: KLINE makes kernel 0 active", true, "[Communication]\nKLINE=1", 0},
        {"old monitor paths with K-line", true,
         "[Tamrik]\nTAMRIK=vela\\mon.hex\nTAMRIKKLINE=vela\\monk.hex\n[Communication]\nKLINE=1", 1},
        {"unknown name: none active", true, "[Tamrik]\nKERNEL=GONE\n[Communication]\nKLINE=0", -1},
        {"unknown name: the controller type activates the default", true,
         "[Tamrik]\nKERNEL=GONE\n[Communication]\nKLINE=0\n[Controller]\nMCTYPE=X", 0},
        {"empty catalogue: none active", false, "[Communication]\nKLINE=0", -1},
    };
    for (const Case &c : cases) {
        MKernel::KernelCount = 0;
        MKernel::CurrentKernel = 0;
        if (c.catalogue) {
            AddKernel("VELA_DEFAULT", "VELA\\MON.HEX", 0xF600);
            AddKernel("VELA_KLINE", "VELA\\MONK.HEX", 0xF800);
            AddKernel("MINE", "MINE\\MON.HEX", 0xFA00);
        }
        MRunState::KernelAreaStart = 0;
        ReadText(c.file);
        EXPECT_EQ(MKernel::CurrentKernel, c.kernel) << c.what;
        if (c.kernel >= 0) {
            EXPECT_EQ(MRunState::KernelAreaStart, MKernel::Kernels[c.kernel].StartAddress) << c.what;
        }
    }
}

} // namespace
