// The registry stand-in of the client tests lives in the test's private
// runtime folder, never in the user's own configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_env.h"

namespace {

class ClientEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string dir = kivtest::runtimeDir().empty() ? std::string("/tmp") : kivtest::runtimeDir();
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ClientEnvironment);

} // namespace
