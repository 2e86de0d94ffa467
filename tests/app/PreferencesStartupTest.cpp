// Settings survive a restart: start-up reads "default.ini" from the program
// folder and exit writes it back there.
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MMemUnits.h"
#include "core/MMisc.h"
#include "core/MPreferences.h"
#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PreferencesAtStartAndExit : public testing_support::TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        ASSERT_TRUE(noDefaults.isValid());
        MMain::SetDefaultsFolder(noDefaults.path());
        MMisc::SetCommandLine(QString());
        MMain::SetEndProgram([this](int) { loop.quit(); });
        WriteFile("mctypes.dat", "");
    }
    void TearDown() override {
        MMain::SetEndProgram(nullptr);
        MMain::SetDefaultsFolder(QString());
        TamrikTest::TearDown();
    }
    void Exit() {
        MCommands::ExitProgram();
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);   // only if the exit never ends
        loop.exec();
    }
    QTemporaryDir noDefaults;
    QEventLoop loop;
};

TEST_F(PreferencesAtStartAndExit, StartUpReadsDefaultIniAndExitWritesItBack) {
    WriteFile("default.ini", "[Communication]\r\nBAUDRATE=19200\r\n[Memory]\r\nNAME=XRAM\r\nTYPE=RAM\r\n");
    MMain::Main();
    EXPECT_EQ(MPreferences::Baudrate, 19200);
    ASSERT_EQ(MPreferences::MemUnitCount, 1);
    EXPECT_EQ(MPreferences::MemUnits[0].Name, "XRAM");

    MPreferences::Baudrate = 38400;
    Exit();
    const QByteArray written = ReadFile("default.ini");
    EXPECT_TRUE(written.contains("\r\nBAUDRATE= 38400\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("\r\nNAME=XRAM\r\nTYPE=RAM\r\n")) << written.constData();
}

TEST_F(PreferencesAtStartAndExit, WithoutDefaultIniStartUpGoesOnWithTheDefaults) {
    MPreferences::PathLoad.clear();
    MPreferences::Baudrate = 19200;
    MMain::Main();
    EXPECT_TRUE(Terminal().contains("*ERROR: File " + ProgramDir() + "/default.ini not found\r\n"))
        << Terminal().toStdString();
    EXPECT_EQ(MPreferences::Baudrate, 9600);
    EXPECT_EQ(MPreferences::PathLoad, MMisc::ProgramFolder());
    Exit();
    EXPECT_TRUE(ReadFile("default.ini").startsWith("[Tamrik]\r\n"));
}

} // namespace
