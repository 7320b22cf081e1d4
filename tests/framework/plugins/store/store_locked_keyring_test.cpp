// The store key beside a real Secret Service whose login collection is locked, as a
// desktop that logs in by itself leaves it: a GNOME keyring on a private session bus,
// started for this program by store_with_secret_service.sh and locked by the test.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/store/secret_keyring.hpp"
#include "framework/plugins/store/store_registry.hpp"
#include "secret_service_fixture.hpp"

namespace till::framework::plugins::store {
namespace {

using json = nlohmann::json;

const std::string token = "eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi1vZi1jYWphMQ.sig";
// Object path of the login collection, which lock_login locks and then checks.
const std::string login = "/org/freedesktop/secrets/collection/login";

class LockedKeyringTest : public testing::SecretServiceTest {
protected:
    void SetUp() override
    {
        SecretServiceTest::SetUp();
        // Every call that shows a keyring prompt, from here on.
        prompts_ = root / "prompts.log";
        // Starts dbus-monitor in the background on the test's bus, filtered to the Prompt
        // interface and writing to prompts_. "echo $!" prints its process id, which stoi turns
        // into watch_ so TearDown can stop it.
        watch_ = std::stoi(testing::output_of("dbus-monitor --address \"$DBUS_SESSION_BUS_ADDRESS\""
                                              " \"interface='org.freedesktop.Secret.Prompt'\" >"
            + prompts_.string() + " 2>/dev/null & echo $!"));
        // Waits up to 100 × 100 ms, about ten seconds, for the monitor to write its first lines,
        // so that it is listening before the test makes any keyring call.
        for (int waited = 0; waited < 100 && std::filesystem::file_size(prompts_) == 0; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void TearDown() override { ::kill(watch_, SIGTERM); }

    static void lock_login()
    {
        // Asks the Secret Service to lock the login collection; dbus-send must exit 0.
        ASSERT_EQ(std::system(("dbus-send --session --print-reply --dest=org.freedesktop.secrets"
                               " /org/freedesktop/secrets org.freedesktop.Secret.Service.Lock array:objpath:"
                      + login + " >/dev/null")
                                  .c_str()),
            0);
        // Reads the collection's Locked property back and requires "boolean true", so the test
        // goes on only against a collection that really is locked.
        ASSERT_NE(testing::output_of("dbus-send --session --print-reply --dest=org.freedesktop.secrets " + login
                      + " org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked")
                      .find("boolean true"),
            std::string::npos);
    }

    std::string prompt_calls() const
    {
        const auto log = read_text(prompts_);
        // The monitor's own startup lines are not a prompt; only a logged Prompt call makes this
        // non-empty, so "" means no prompt was shown.
        return log.find("member=Prompt") == std::string::npos ? "" : log;
    }

    std::filesystem::path prompts_;
    int watch_ = 0;
};

TEST_F(LockedKeyringTest, AKeyKeptBeforeTheLockIsNeitherReadNorReplacedAndTheKeyFileServes)
{
    const auto before = SecretKey::random();
    // The key is kept while the collection is still unlocked, and only then locked.
    ASSERT_TRUE(make_secret_service_keyring(application())->keep_key(before));
    lock_login();

    const auto keyring = make_secret_service_keyring(application());
    // Once locked, find_key sees no key and keep_key refuses, both without a prompt, as the final
    // check confirms.
    EXPECT_EQ(keyring->find_key(), std::nullopt);
    EXPECT_FALSE(keyring->keep_key(SecretKey::random()));
    {
        StoreRegistry registry(data_dir, make_secret_service_keyring(application()));
        const auto store = registry.store(registry.load("store.bin", {}));
        store->set("access_token", token);
        store->save();
    }
    // With the keyring refusing, the key went to store.key, and the next run opens the token with
    // it.
    EXPECT_TRUE(std::filesystem::exists(data_dir / "store.key"));
    StoreRegistry next_run(data_dir, make_secret_service_keyring(application()));
    EXPECT_EQ(next_run.store(next_run.load("store.bin", {}))->get("access_token"), json(token));
    EXPECT_EQ(prompt_calls(), "");
}

} // namespace
} // namespace till::framework::plugins::store
