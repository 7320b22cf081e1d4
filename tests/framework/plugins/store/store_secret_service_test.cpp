// The store key in a real Secret Service: a GNOME keyring on a private session bus,
// started for this program by store_with_secret_service.sh.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store_registry.hpp"
#include "secret_service_fixture.hpp"

namespace till::framework::plugins::store {
namespace {

using json = nlohmann::json;

const std::string token = "eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi1vZi1jYWphMQ.sig";

using testing::SecretServiceTest;

TEST_F(SecretServiceTest, TheKeyIsKeptInTheKeyringAndInNoFile)
{
    {
        StoreRegistry registry(data_dir, make_secret_service_keyring(application()));
        const auto store = registry.store(registry.load("store.bin", {}));
        store->set("access_token", token);
        store->save();
    }
    // The token is not in clear text in store.bin. No store.key exists, so the key can only be in
    // the keyring, whose item label names the test's application.
    EXPECT_EQ(read_text(data_dir / "store.bin").find(token), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.key"));
    // The full listing is printed on failure to show what the keyring held.
    EXPECT_NE(keyring_items().find("label = Store key of " + application()), std::string::npos) << keyring_items();

    StoreRegistry next_run(data_dir, make_secret_service_keyring(application()));
    EXPECT_EQ(next_run.store(next_run.load("store.bin", {}))->get("access_token"), json(token));
}

TEST_F(SecretServiceTest, AKeyKeptAgainTakesThePlaceOfTheOneBefore)
{
    const auto keyring = make_secret_service_keyring(application());
    // Each test has its own application name, so it starts with no item and find_key answers
    // nullopt.
    EXPECT_EQ(keyring->find_key(), std::nullopt);
    const auto first = SecretKey::random();
    const auto second = SecretKey::random();
    ASSERT_TRUE(keyring->keep_key(first));
    ASSERT_TRUE(keyring->keep_key(second));
    // A fresh keyring object reads back the second key byte for byte.
    const auto found = make_secret_service_keyring(application())->find_key();
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(std::ranges::equal(found->bytes(), second.bytes()));
    const auto items = keyring_items();
    // secret-tool begins each item's listing with "[/". The first and last places being the same
    // means only one item is left, so the second keep replaced the first.
    EXPECT_EQ(items.find("[/"), items.rfind("[/")) << "one item, not two: " << items;
}

TEST_F(SecretServiceTest, AnItemThatIsNoKeyCountsAsNoneAndIsReplaced)
{
    // Puts an item whose secret is the text "not a key" under the test's application, for find_key
    // to come across.
    ASSERT_EQ(std::system(("printf 'not a key' | secret-tool store --label=other application " + application()
                  + " xdg:schema " + application() + ".StoreKey")
                              .c_str()),
        0);
    // find_key treats the item as no key at all rather than failing.
    EXPECT_EQ(make_secret_service_keyring(application())->find_key(), std::nullopt);
    {
        StoreRegistry registry(data_dir, make_secret_service_keyring(application()));
        const auto store = registry.store(registry.load("store.bin", {}));
        store->set("access_token", token);
        store->save();
    }
    // The save still keeps its key in the keyring and writes no store.key, and the next run opens
    // the token.
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.key"));
    StoreRegistry next_run(data_dir, make_secret_service_keyring(application()));
    EXPECT_EQ(next_run.store(next_run.load("store.bin", {}))->get("access_token"), json(token));
}

} // namespace
} // namespace till::framework::plugins::store
