#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace till::framework::plugins::store::testing {

// What a shell command wrote to its standard output.
inline std::string output_of(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    std::array<char, 4096> chunk{};
    while (pipe && std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()) != nullptr) {
        text += chunk.data();
    }
    return text;
}

// A test beside the real Secret Service that store_with_secret_service.sh started for
// the program.
class SecretServiceTest : public StoreFixture {
protected:
    void SetUp() override
    {
        const char* bus = std::getenv("TILL_TEST_SESSION_BUS");
        ASSERT_NE(bus, nullptr) << "run this program through store_with_secret_service.sh";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
    }

    // Every test keeps its key under an application of its own in the one keyring.
    std::string application() const
    {
        return std::string("test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // The items the keyring holds for the test's application, as secret-tool lists them.
    std::string keyring_items() const
    {
        return output_of("secret-tool search --all application " + application() + " 2>&1");
    }
};

} // namespace till::framework::plugins::store::testing
