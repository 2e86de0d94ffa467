/*
 * Checks the kernel catalogue: reading and writing its text file, looking up kernels and features,
 * and choosing the current kernel. Lines of the form KEY(index)=value fill the global Kernels
 * array, and KernelCount follows the highest index used. CurrentKernel is an index into that
 * array, so removing an entry has to adjust it. Activating a kernel also sets the kernel area in
 * MRunState. Since the tests share these globals, some set CurrentKernel themselves before they
 * check it.
 */
#include "core/MKernel.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "tests/support/TestSupport.h"

using namespace MKernel;

class KernelCatalogue : public testing_support::TamrikTest {
protected:
    void Read(const QByteArray &text) {
        WriteFile("kernel.dat", text);
        ReadKernelFile("kernel.dat");
    }
};

TEST_F(KernelCatalogue, MissingFileLogsTheNameAsPassedAndLeavesItEmpty) {
    ReadKernelFile("kernel.dat");
    EXPECT_EQ(KernelCount, 0);
    EXPECT_EQ(Terminal(), "*ERROR: File kernel.dat not found\r\n");
    // With no current kernel a feature query answers false.
    EXPECT_FALSE(HasFeature("READBLOCK"));
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(KernelCatalogue, LineRules) {
    Read("KERNELNAME(3)=X\r\n"
         "kernelname(0)=vela_default\n"
         "LOADERACK(0)=no\n"
         "LOADERACK(1)=false\n"
         "LOADERACK(2)=NOTFALSE\n"
         "FEATURES(0)=READBLOCK, WRITEBLOCK\n"
         "FEATURES(1)=\n"
         "FEATURES(2)=A,,B\n"
         "TAMRIKPATH(0)=C:\\My Kernels\\mon.hex\n"
         "STARTADDRESS(0)=00f600\n"
         "PATCHSTARTADDRESS(0)=\n"
         "ENDADDRESS(0)=0x12\n");
    // The first line names index 3, which makes four entries at once. Entry 1 gets no name and
    // stays in the catalogue with an empty one.
    ASSERT_EQ(KernelCount, 4);
    EXPECT_EQ(Kernels[0].Name, "VELA_DEFAULT");
    // Only a value containing FALSE, in either case, switches the flag off. So "no" leaves it on,
    // while "NOTFALSE" turns it off.
    EXPECT_TRUE(Kernels[0].LoaderAck);
    EXPECT_FALSE(Kernels[1].LoaderAck);
    EXPECT_FALSE(Kernels[2].LoaderAck);
    EXPECT_EQ(Kernels[0].FeatureCount, 2);
    EXPECT_EQ(Kernels[0].Features[1].Name, "WRITEBLOCK");
    EXPECT_EQ(Kernels[1].FeatureCount, 0);
    // An empty part between commas is a feature with an empty name, but a wholly empty value gives
    // no features.
    ASSERT_EQ(Kernels[2].FeatureCount, 3);
    EXPECT_EQ(Kernels[2].Features[1].Name, "");
    EXPECT_EQ(Kernels[0].MonitorPath, "C:\\MY KERNELS\\MON.HEX"); // blanks of a path stay
    // Addresses are hexadecimal without a prefix. An empty value gives 0, and 0x12 cannot be read
    // and gives -1.
    EXPECT_EQ(Kernels[0].StartAddress, 0xF600);
    EXPECT_EQ(Kernels[0].PatchStartAddress, 0);
    EXPECT_EQ(Kernels[0].EndAddress, -1);
    EXPECT_EQ(Kernels[3].Name, "X");
    EXPECT_TRUE(Kernels[1].Name.isEmpty());
}

TEST_F(KernelCatalogue, IndexOutsideTheCatalogueIsRefused) {
    Read("KERNELNAME(16)=BAD\nKERNELNAME(-1)=BAD\nKERNELNAME(x)=BAD\nKERNELNAME(1)=OK\n");
    // Index 1 alone is accepted and brings an unnamed entry 0 with it, hence two.
    EXPECT_EQ(KernelCount, 2);
    EXPECT_EQ(Kernels[1].Name, "OK");
    EXPECT_EQ(Terminal().count("*WARNING: "), 3);
}

TEST_F(KernelCatalogue, WriteReadsBackTheSameCatalogue) {
    const int16_t a = AddKernel();
    Kernels[a].Name = "VELA_DEFAULT";
    Kernels[a].LoaderPath = "VELA\\LOAD.HEX";
    Kernels[a].MonitorPath = "VELA\\MON.HEX";
    Kernels[a].StartAddress = 0x1234;
    Kernels[a].EndAddress = 0x12FFFF;
    AddFeature("READBLOCK", a);
    AddFeature("WRITEBLOCK", a);
    const int16_t b = AddKernel();
    Kernels[b].Name = "OWN";
    Kernels[b].LoaderAck = false;
    Kernels[b].PatchStartAddress = 0xE000;
    ASSERT_TRUE(WriteKernelFile("kernel.dat"));
    const QByteArray first = ReadFile("kernel.dat");
    // Addresses are written with six digits, so 0x1234 becomes 001234. A patch address that was
    // not set is written as an empty value, which reads back as 0.
    EXPECT_TRUE(first.startsWith("KERNELNAME(0)=VELA_DEFAULT\r\nLOADERPATH(0)=VELA\\LOAD.HEX\r\nLOADERACK(0)=TRUE\r\n"
                                 "TAMRIKPATH(0)=VELA\\MON.HEX\r\nFEATURES(0)=READBLOCK,WRITEBLOCK\r\n"
                                 "STARTADDRESS(0)=001234\r\nENDADDRESS(0)=12FFFF\r\nPATCHSTARTADDRESS(0)=\r\n\r\n"));
    ReadKernelFile("kernel.dat");
    EXPECT_EQ(KernelCount, 2);
    EXPECT_EQ(Kernels[1].PatchStartAddress, 0xE000);
    EXPECT_FALSE(Kernels[1].LoaderAck);
    ASSERT_TRUE(WriteKernelFile("kernel.dat"));
    // Writing the catalogue just read must give the same bytes, so nothing is lost or changed on
    // the way through the file.
    EXPECT_EQ(ReadFile("kernel.dat"), first);
}

TEST_F(KernelCatalogue, FailedWriteKeepsTheOldFile) {
    WriteFile("kernel.dat", "old");
    AddKernel();
    // The folder does not exist, so the write returns false and logs an error.
    EXPECT_FALSE(WriteKernelFile("no\\such\\folder\\kernel.dat"));
    EXPECT_TRUE(Terminal().startsWith("*ERROR: "));
    EXPECT_EQ(ReadFile("kernel.dat"), "old");
}

TEST_F(KernelCatalogue, FeaturesAreExactAndLookupsIgnoreCase) {
    Read("KERNELNAME(0)=VELA_DEFAULT\nFEATURES(0)=READBLOCK\nSTARTADDRESS(0)=F600\nENDADDRESS(0)=F7FF\n"
         "KERNELNAME(1)=VELA_KLINE\nTAMRIKPATH(1)=K\\MON.HEX\n");
    // Feature names must match in case, unlike the kernel names and monitor paths looked up below.
    EXPECT_FALSE(HasFeature("readblock", 0));
    EXPECT_TRUE(HasFeature("READBLOCK", 0));
    EXPECT_EQ(FindKernel("vela_default"), 0);
    EXPECT_EQ(FindKernelByMonitorPath("k\\mon.hex"), 1);
    EXPECT_EQ(FindKernel("nothing"), -1);
    EXPECT_TRUE(IsDefaultKernel(1));
    ActivateKernel("VELA_DEFAULT");
    EXPECT_EQ(MRunState::KernelAreaStart, 0xF600);
    EXPECT_EQ(MRunState::KernelAreaEnd, 0xF7FF);
    // Without an index the query goes to the kernel just activated.
    EXPECT_TRUE(HasFeature("READBLOCK"));
    EXPECT_FALSE(HasFeature("WRITEBLOCK"));
}

TEST_F(KernelCatalogue, DefaultKernelByFamilyAndKLine) {
    Read("KERNELNAME(0)=VELA_DEFAULT\nKERNELNAME(1)=VELA_KLINE\nKERNELNAME(2)=ZADIZ_DEFAULT\n"
         "KERNELNAME(3)=ZADIZ_KLINE\nKERNELNAME(4)=TESKAR_DEFAULT\nKERNELNAME(5)=TESKAR_KLINE\n");
    struct Case { int16_t family, kline, expected; };
    // The file lists the kernels so that the expected index is family * 2 + kline; family 2 with
    // K-line gives 5.
    for (const Case c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{1, 0, 2}, Case{1, 1, 3}, Case{2, 0, 4}, Case{2, 1, 5}}) {
        MRunState::ControllerFamily = c.family;
        MPreferences::KLine = c.kline;
        // Cleared so that the result of the case before cannot pass for this one.
        CurrentKernel = -1;
        ActivateDefaultKernel();
        EXPECT_EQ(CurrentKernel, c.expected) << c.family << "/" << c.kline;
    }
}

TEST_F(KernelCatalogue, RemovingKeepsTheSameKernelCurrent) {
    Read("KERNELNAME(0)=A\nKERNELNAME(1)=B\nKERNELNAME(2)=C\nKERNELNAME(3)=D\nFEATURES(3)=X,Y,Z\n");
    CurrentKernel = 3;
    RemoveKernel(1);
    // Removing entry 1 moves C and D down by one, so the index of D goes from 3 to 2.
    EXPECT_EQ(CurrentKernel, 2);
    EXPECT_EQ(Current()->Name, "D");
    // Index -1 stands for the current kernel. Z moves into the slot that Y leaves.
    RemoveFeature("Y", -1);
    ASSERT_EQ(Current()->FeatureCount, 2);
    EXPECT_EQ(Current()->Features[0].Name, "X");
    EXPECT_EQ(Current()->Features[1].Name, "Z");
    RemoveFeature("nothing", -1);
    EXPECT_EQ(Current()->FeatureCount, 2);
    // Fills the remaining slots; the next kernel after that is refused with -1.
    for (int i = KernelCount; i < MaxKernels; ++i)
        EXPECT_GE(AddKernel(), 0);
    EXPECT_EQ(AddKernel(), -1);
}

TEST(KernelFeatureNames, FourteenInOrder) {
    // A plain test without the fixture, so it has to build the name list itself.
    InitFeatureNames();
    ASSERT_EQ(KernelFeatureNameCount, 14);
    EXPECT_EQ(KernelFeatureNames[0].Name, "RELOCATABLE");
    EXPECT_EQ(KernelFeatureNames[13].Name, "SETPROTECTION");
}

TEST_F(KernelCatalogue, AFreshStartForgetsTheCatalogueRead) {
    Read("KERNELNAME(0)=VELA_DEFAULT\nFEATURES(0)=READBLOCK\n");
    ASSERT_EQ(KernelCount, 1);
    ResetKernels();
    EXPECT_EQ(KernelCount, 0);
    EXPECT_EQ(Current(), nullptr);
    // The records are cleared as well as the count, or an old name could come back when the slot
    // is used again. The list of known feature names stays.
    EXPECT_TRUE(Kernels[0].Name.isEmpty());
    EXPECT_EQ(Kernels[0].FeatureCount, 0);
    EXPECT_EQ(KernelFeatureNameCount, 14);
}
