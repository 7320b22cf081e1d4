/*
 * Drives the store through run_store_command, the string-named entry the page script uses, with
 * JSON arguments and JSON answers over a StoreRegistry in the fixture's data folder. A load
 * answers an integer rid that later commands pass back, and the same path always answers the same
 * rid. Refused arguments and unknown names throw StoreError. read_store_options is also tested on
 * its own for how it reads autoSave and defaults.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/store/store_commands.hpp"
#include "framework/plugins/store/store_error.hpp"
#include "framework/plugins/store/store_options.hpp"
#include "framework/plugins/store/store_registry.hpp"
#include "store_fixture.hpp"

namespace till::framework::plugins::store {
namespace {

using json = nlohmann::json;

class StoreCommandsTest : public testing::StoreFixture {
protected:
    // Forwards to run_store_command with this fixture's registry and returns its raw JSON answer.
    json run(std::string_view command, const json& args) { return run_store_command(registry, command, args); }

    // Declared after the base class, so it is built only once StoreFixture has set data_dir.
    StoreRegistry registry{data_dir, keyring()};
};

TEST_F(StoreCommandsTest, SpeakThePageScriptProtocol)
{
    const auto rid = run("load", {{"path", "store.bin"}});
    ASSERT_TRUE(rid.is_number_integer());
    // A later load with other options returns the rid already given and makes no second store.
    EXPECT_EQ(run("load", {{"path", "store.bin"}, {"options", {{"autoSave", false}}}}), rid);
    EXPECT_EQ(run("get_store", {{"path", "store.bin"}}), rid);
    // get_store answers null for a path no load has opened, rather than throwing.
    EXPECT_EQ(run("get_store", {{"path", "other.bin"}}), nullptr);

    EXPECT_EQ(run("set", {{"rid", rid}, {"key", "user"}, {"value", {{"isActive", true}}}}), nullptr);
    EXPECT_EQ(run("set", {{"rid", rid}, {"key", "access_token"}, {"value", "tok"}}), nullptr);
    // get answers a pair [value, found]; a missing key gives [null, false], so a stored null stays
    // distinguishable.
    EXPECT_EQ(run("get", {{"rid", rid}, {"key", "user"}}), json::parse(R"([{"isActive": true}, true])"));
    EXPECT_EQ(run("get", {{"rid", rid}, {"key", "settings"}}), json::parse("[null, false]"));
    EXPECT_EQ(run("has", {{"rid", rid}, {"key", "user"}}), true);
    // Keys come back sorted: access_token was set after user but is listed first.
    EXPECT_EQ(run("keys", {{"rid", rid}}), json::parse(R"(["access_token", "user"])"));
    EXPECT_EQ(run("values", {{"rid", rid}}), json::parse(R"(["tok", {"isActive": true}])"));
    EXPECT_EQ(
        run("entries", {{"rid", rid}}), json::parse(R"([["access_token", "tok"], ["user", {"isActive": true}]])"));
    EXPECT_EQ(run("length", {{"rid", rid}}), 2);
    EXPECT_EQ(run("save", {{"rid", rid}}), nullptr);
    EXPECT_TRUE(std::filesystem::exists(data_dir / "store.bin"));

    // delete answers whether the key was there, so the same delete a second time answers false.
    EXPECT_EQ(run("delete", {{"rid", rid}, {"key", "access_token"}}), true);
    EXPECT_EQ(run("delete", {{"rid", rid}, {"key", "access_token"}}), false);
    // reload drops the unsaved delete and reads the file written by the save above, which brings
    // access_token back.
    EXPECT_EQ(run("reload", {{"rid", rid}}), nullptr);
    EXPECT_EQ(run("has", {{"rid", rid}, {"key", "access_token"}}), true); // as last saved
    EXPECT_EQ(run("clear", {{"rid", rid}}), nullptr);
    EXPECT_EQ(run("length", {{"rid", rid}}), 0);
}

TEST_F(StoreCommandsTest, ResetGoesBackToTheLoadDefaults)
{
    // After reset the store holds only options.defaults: the settings value 2 gives way to {"a":
    // 1}.
    const auto rid = run("load", {{"path", "tv.bin"}, {"options", {{"defaults", {{"settings", {{"a", 1}}}}}}}});
    run("set", {{"rid", rid}, {"key", "settings"}, {"value", 2}});
    run("reset", {{"rid", rid}});
    EXPECT_EQ(run("entries", {{"rid", rid}}), json::parse(R"([["settings", {"a": 1}]])"));
}

TEST_F(StoreCommandsTest, RefuseBadArguments)
{
    const auto rid = run("load", {{"path", "store.bin"}});
    struct Case {
        const char* command;
        json args;
    };
    // Every case must throw StoreError. They are a missing, non-string or escaping path; options
    // that are not an object or defaults that are not one; autoSave true, negative, a string or
    // fractional; a rid that is missing, a string, negative or unknown; a key that is not a
    // string; a set without value; and arguments given as an array.
    for (const auto& [command, args] : {
             Case{"drop", {{"rid", rid}}},
             Case{"load", json::object()},
             Case{"load", {{"path", 7}}},
             Case{"load", {{"path", "../store.bin"}}},
             Case{"load", {{"path", "a.bin"}, {"options", "fast"}}},
             Case{"load", {{"path", "a.bin"}, {"options", {{"defaults", json::array()}}}}},
             Case{"load", {{"path", "a.bin"}, {"options", {{"autoSave", true}}}}},
             Case{"load", {{"path", "a.bin"}, {"options", {{"autoSave", -1}}}}},
             Case{"load", {{"path", "a.bin"}, {"options", {{"autoSave", "100"}}}}},
             Case{"load", {{"path", "a.bin"}, {"options", {{"autoSave", 1.5}}}}},
             Case{"get", {{"key", "user"}}},
             Case{"get", {{"rid", "1"}, {"key", "user"}}},
             Case{"get", {{"rid", -1}, {"key", "user"}}},
             Case{"get", {{"rid", 99}, {"key", "user"}}},
             Case{"get", {{"rid", rid}, {"key", 1}}},
             Case{"set", {{"rid", rid}, {"key", "user"}}},
             Case{"keys", json::array({rid})},
         }) {
        EXPECT_THROW(run(command, args), StoreError) << command << " " << args.dump();
    }
    // The unknown command is also checked for its exact message, beyond the exception type.
    try {
        run("drop", {{"rid", rid}});
        ADD_FAILURE() << "a command that is not there was answered";
    } catch (const StoreError& error) {
        EXPECT_STREQ(error.what(), "command drop not found");
    }
    // No refused command changed anything: the store is still empty and a.bin was never written.
    EXPECT_EQ(run("length", {{"rid", rid}}), 0);
    EXPECT_FALSE(std::filesystem::exists(data_dir / "a.bin"));
}

TEST(StoreOptionsReader, ReadsAutoSaveAndDefaults)
{
    // Null or empty options keep default_auto_save_delay. false turns automatic saving off
    // (nullopt), and an integer is read as milliseconds.
    EXPECT_EQ(read_store_options(nullptr).auto_save, default_auto_save_delay);
    EXPECT_EQ(read_store_options(json::object()).auto_save, default_auto_save_delay);
    EXPECT_EQ(read_store_options({{"autoSave", false}}).auto_save, std::nullopt);
    EXPECT_EQ(read_store_options({{"autoSave", 250}}).auto_save, std::chrono::milliseconds(250));
    EXPECT_EQ(read_store_options({{"defaults", {{"a", 1}}}}).defaults, json({{"a", 1}}));
}

} // namespace
} // namespace till::framework::plugins::store
