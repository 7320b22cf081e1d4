// Where the store key is kept across runs that have a Secret Service and runs that
// have none. A real Secret Service cannot come and go within one process, so a
// keyring of the test's own stands in for it here; the real one is tested in
// store_secret_service_test.cpp.
#include <filesystem>
#include <memory>
#include <optional>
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

// What the user's keyring holds, across the runs of a test.
struct KeyringState {
    bool answers = true; // false: no Secret Service on the bus
    bool keeps = true;   // false: it answers but will not keep a key (a locked collection)
    std::optional<SecretKey> key;
};

class TestKeyring final : public SecretKeyring {
public:
    explicit TestKeyring(std::shared_ptr<KeyringState> state) : state_(std::move(state)) { }

    std::optional<SecretKey> find_key() override { return state_->answers ? state_->key : std::nullopt; }
    bool keep_key(const SecretKey& key) override
    {
        if (!state_->answers || !state_->keeps) {
            return false;
        }
        state_->key = key;
        return true;
    }

private:
    std::shared_ptr<KeyringState> state_;
};

class StoreKeyTest : public testing::StoreFixture {
protected:
    // One run of the till: seals the token when given one, and answers what it read.
    std::optional<json> run(
        const std::optional<std::string>& new_token = std::nullopt, const std::string& path = "store.bin")
    {
        StoreRegistry registry(data_dir, std::make_unique<TestKeyring>(keyring_state));
        StoreOptions options;
        options.auto_save.reset();
        const auto store = registry.store(registry.load(path, options));
        auto read = store->get("access_token");
        if (new_token) {
            store->set("access_token", *new_token);
            store->save();
            EXPECT_EQ(read_text(data_dir / path).find(*new_token), std::string::npos);
        }
        return read;
    }

    std::shared_ptr<KeyringState> keyring_state = std::make_shared<KeyringState>();
};

TEST_F(StoreKeyTest, WhereAKeyringAnswersTheKeyIsKeptThereAndInNoFile)
{
    run(token);
    EXPECT_TRUE(keyring_state->key.has_value());
    EXPECT_FALSE(std::filesystem::exists(data_dir / "store.key"));
    EXPECT_EQ(run(), json(token));
}

TEST_F(StoreKeyTest, AKeyringThatWillNotKeepTheKeyLeavesItToTheKeyFile)
{
    keyring_state->keeps = false;
    run(token);
    EXPECT_FALSE(keyring_state->key.has_value());
    EXPECT_EQ(read_text(data_dir / "store.key").size(), SecretKey::size);
    EXPECT_EQ(mode_of(data_dir / "store.key"), 0600u);
    EXPECT_EQ(run(), json(token));
}

TEST_F(StoreKeyTest, AKeyFileFromRunsWithoutAKeyringStillServesOnceOneAnswers)
{
    keyring_state->answers = false;
    run(token);
    keyring_state->answers = true;
    EXPECT_EQ(run(token + ".2"), json(token));
    keyring_state->answers = false; // and the session after that has none again
    EXPECT_EQ(run(), json(token + ".2"));
}

TEST_F(StoreKeyTest, TokensOfBothKeysOpenWhenTheUserHasBoth)
{
    keyring_state->answers = false;
    run(token, "from_the_key_file.bin");
    keyring_state->answers = true;
    keyring_state->key = SecretKey::random(); // kept by an earlier run with the keyring
    run(token + ".2", "from_the_keyring.bin");
    EXPECT_EQ(run(std::nullopt, "from_the_key_file.bin"), json(token));
    EXPECT_EQ(run(std::nullopt, "from_the_keyring.bin"), json(token + ".2"));
}

TEST_F(StoreKeyTest, ARunWithoutTheKeyringOfTheKeyDropsOnlyTheTokenAndKeepsTheStoreInPlace)
{
    run(token);
    keyring_state->answers = false;
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_TRUE(kept_aside(data_dir / "store.bin").empty());
    // Nothing was written meanwhile: once the keyring answers again the token opens.
    keyring_state->answers = true;
    EXPECT_EQ(run(), json(token));
}

TEST_F(StoreKeyTest, ASignInWhileTheKeyringIsLockedLastsIntoTheRunsAfterIt)
{
    run(token);
    // A locked login keyring finds no key and keeps none: the key file serves.
    keyring_state->answers = false;
    EXPECT_EQ(run(token + ".2"), std::nullopt);
    EXPECT_EQ(run(), json(token + ".2"));
    keyring_state->answers = true;
    EXPECT_EQ(run(), json(token + ".2"));
}

} // namespace
} // namespace till::framework::plugins::store
