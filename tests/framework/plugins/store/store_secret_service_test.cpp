// The store key in a real Secret Service: a GNOME keyring on a private session bus,
// started for this program by store_with_secret_service.sh.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store_registry.hpp"
#include "store_fixture.hpp"

namespace till::framework::plugins::store {
namespace {

using json = nlohmann::json;

const std::string token = "eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi1vZi1jYWphMQ.sig";

// What a shell command wrote to its standard output.
std::string output_of(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    std::array<char, 4096> chunk{};
    while (pipe && std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()) != nullptr) {
        text += chunk.data();
    }
    return text;
}

class SecretServiceTest : public testing::StoreFixture {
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

TEST_F(SecretServiceTest, TheKeyIsKeptInTheKeyringAndInNoFile)
{
    {
        StoreRegistry registry(data_dir, make_secret_service_keyring(application()));
        const auto store = registry.store(registry.load("store.bin", {}));
        store->set("access_token", token);
        store->save();
    }
    EXPECT_EQ(read_text(data_dir / "store.bin").find(token), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.key"));
    EXPECT_NE(keyring_items().find("label = Store key of " + application()), std::string::npos) << keyring_items();

    StoreRegistry next_run(data_dir, make_secret_service_keyring(application()));
    EXPECT_EQ(next_run.store(next_run.load("store.bin", {}))->get("access_token"), json(token));
}

TEST_F(SecretServiceTest, AKeyKeptAgainTakesThePlaceOfTheOneBefore)
{
    const auto keyring = make_secret_service_keyring(application());
    EXPECT_EQ(keyring->find_key(), std::nullopt);
    const auto first = SecretKey::random();
    const auto second = SecretKey::random();
    ASSERT_TRUE(keyring->keep_key(first));
    ASSERT_TRUE(keyring->keep_key(second));
    const auto found = make_secret_service_keyring(application())->find_key();
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(std::ranges::equal(found->bytes(), second.bytes()));
    const auto items = keyring_items();
    EXPECT_EQ(items.find("[/"), items.rfind("[/")) << "one item, not two: " << items;
}

TEST_F(SecretServiceTest, AnItemThatIsNoKeyCountsAsNoneAndIsReplaced)
{
    ASSERT_EQ(std::system(("printf 'not a key' | secret-tool store --label=other application " + application()
                  + " xdg:schema " + application() + ".StoreKey")
                              .c_str()),
        0);
    EXPECT_EQ(make_secret_service_keyring(application())->find_key(), std::nullopt);
    {
        StoreRegistry registry(data_dir, make_secret_service_keyring(application()));
        const auto store = registry.store(registry.load("store.bin", {}));
        store->set("access_token", token);
        store->save();
    }
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.key"));
    StoreRegistry next_run(data_dir, make_secret_service_keyring(application()));
    EXPECT_EQ(next_run.store(next_run.load("store.bin", {}))->get("access_token"), json(token));
}

} // namespace
} // namespace till::framework::plugins::store
