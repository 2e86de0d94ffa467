// Settings survive a restart: start-up reads "default.ini" from the program
// folder and exit writes it back there.
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "tests/app/StartAndExit.h"

#include <gtest/gtest.h>

namespace {

class PreferencesAtStartAndExit : public testing_support::StartAndExitTest {
protected:
    void SetUp() override {
        StartAndExitTest::SetUp();
        // An empty catalogue is enough for these tests: the file is found, so start-up does not
        // report it as missing.
        WriteFile("mctypes.dat", "");
    }
};

TEST_F(PreferencesAtStartAndExit, StartUpReadsDefaultIniAndExitWritesItBack) {
    WriteFile("default.ini", "[Communication]\r\nBAUDRATE=19200\r\n[Memory]\r\nNAME=XRAM\r\nTYPE=RAM\r\n");
    MMain::Main();
    EXPECT_EQ(MPreferences::Baudrate, 19200);
    ASSERT_EQ(MPreferences::MemUnitCount, 1);
    EXPECT_EQ(MPreferences::MemUnits[0].Name, "XRAM");

    // Changed after start-up has read 19200, so 38400 in the file proves that exit writes the
    // current value and not the one it read.
    MPreferences::Baudrate = 38400;
    Exit();
    const QByteArray written = ReadFile("default.ini");
    EXPECT_TRUE(written.contains("\r\nBAUDRATE= 38400\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("\r\nNAME=XRAM\r\nTYPE=RAM\r\n")) << written.constData();
}

TEST_F(PreferencesAtStartAndExit, WithoutDefaultIniStartUpGoesOnWithTheDefaults) {
    // Both settings get values other than their defaults, so that the checks below can tell a
    // reset from a value left alone.
    MPreferences::PathLoad.clear();
    MPreferences::Baudrate = 19200;
    MMain::Main();
    EXPECT_TRUE(Terminal().contains("*ERROR: File " + ProgramDir() + "/default.ini not found\r\n"))
        << Terminal().toStdString();
    EXPECT_EQ(MPreferences::Baudrate, 9600);
    EXPECT_EQ(MPreferences::PathLoad, MMisc::ProgramFolder());
    Exit();
    // Exit creates the file even though start-up did not find one.
    EXPECT_TRUE(ReadFile("default.ini").startsWith("[Tamrik]\r\n"));
}

} // namespace
