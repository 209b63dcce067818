// Shared main of the test executables that need Qt: a private runtime folder
// as in test_main.cpp, and one QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "test_env.h"

int main(int argc, char** argv)
{
    kivtest::prepareEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    kivtest::cleanEnvironment();
    return rc;
}
