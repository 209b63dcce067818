// Shared main of the test executables without Qt: every test process gets a
// private runtime folder, inherited by the helpers and programs it starts.
#include <gtest/gtest.h>

#include "test_env.h"

int main(int argc, char** argv)
{
    kivtest::prepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    kivtest::cleanEnvironment();
    return rc;
}
