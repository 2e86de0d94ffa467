#pragma once
// Tests that run start-up and exit as the program does: no shipped defaults
// to copy, no command-line scripts, and an exit that ends the test's event
// loop instead of the program.
#include "app/MMain.h"
#include "core/MExit.h"
#include "core/MMisc.h"
#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace testing_support {

class StartAndExitTest : public TamrikTest {
protected:
    void SetUp() override {
        TamrikTest::SetUp();
        ASSERT_TRUE(noDefaults.isValid());
        MMain::SetDefaultsFolder(noDefaults.path());
        MMisc::SetCommandLine(QString());
        MMain::SetEndProgram([this](int) { loop.quit(); });
    }
    void TearDown() override {
        MMain::SetEndProgram(nullptr);
        MMain::SetDefaultsFolder(QString());
        TamrikTest::TearDown();
    }
    void Exit() {
        MCommands::ExitProgram();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);   // only if the exit never ends
        loop.exec();
    }
    QTemporaryDir noDefaults;
    QEventLoop loop;
};

} // namespace testing_support
