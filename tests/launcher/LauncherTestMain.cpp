// The launcher tests serve their windows from the Qt event loop, as the
// program does, and keep the outside logging library's lines in the test's
// runtime folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <platform/qt.h>

#include "test_env.h"

namespace {

class LauncherEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        platform::qt::install();
        const std::string dir = kivtest::runtimeDir().empty() ? std::string("/tmp") : kivtest::runtimeDir();
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("KIV_TESSMAR_LOG", (dir + "/tessmar.log").c_str(), 1);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LauncherEnvironment);

} // namespace
