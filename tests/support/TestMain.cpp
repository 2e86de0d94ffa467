#include <gtest/gtest.h>

#ifdef TAMRIK_TEST_WINDOWS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#ifdef TAMRIK_TEST_FIXTURE
#include "tests/support/AppFixture.h"
#include "tests/support/DebugFixture.h"
#include "tests/support/LinkFixture.h"
#include "tests/support/ShellFixture.h"
#endif

// The main of every test program. Window tests need a QApplication; the
// offscreen platform is set by ctest.
int main(int argc, char **argv) {
#ifdef TAMRIK_TEST_WINDOWS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
#ifdef TAMRIK_TEST_FIXTURE
    testing_support::TAMRIK_TEST_FIXTURE();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
